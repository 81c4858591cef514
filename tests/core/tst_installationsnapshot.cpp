#include "installationsnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace Tavlo;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

ino_t inode(const QString &path)
{
    struct stat data;
    return ::lstat(QFile::encodeName(path).constData(), &data) == 0 ? data.st_ino : 0;
}

} // namespace

class tst_InstallationSnapshot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_target;

    QString at(const QString &relative) const { return m_target + QLatin1Char('/') + relative; }

private Q_SLOTS:
    void init()
    {
        m_target = m_dir.filePath(QStringLiteral("target"));
        QDir(m_target).removeRecursively();
        QVERIFY(QDir().mkpath(at(QStringLiteral("data/sub"))));
        QVERIFY(QDir().mkpath(at(QStringLiteral("empty"))));
        writeFile(at(QStringLiteral("data/removed.txt")), "removed");
        writeFile(at(QStringLiteral("data/sub/replaced.txt")), "old");
        writeFile(at(QStringLiteral("data/kept.txt")), "kept");
        writeFile(at(QStringLiteral("components.xml")), "old registry");
        QVERIFY(QFile::link(QStringLiteral("kept.txt"), at(QStringLiteral("data/link"))));
    }

    // What a stopped update did, undone: removed and replaced files, a
    // removed folder and link come back; what it added stays.
    void restorePutsBackWhatWasChanged()
    {
        InstallationSnapshot snapshot(m_target);
        QVERIFY(snapshot.take());
        const ino_t kept = inode(at(QStringLiteral("data/kept.txt")));

        QVERIFY(QFile::remove(at(QStringLiteral("data/removed.txt"))));
        QVERIFY(QFile::remove(at(QStringLiteral("data/sub/replaced.txt"))));
        writeFile(at(QStringLiteral("data/sub/replaced.txt")), "new");
        QVERIFY(QFile::remove(at(QStringLiteral("data/link"))));
        QVERIFY(QDir().rmdir(at(QStringLiteral("empty"))));
        writeFile(at(QStringLiteral("data/added.txt")), "added");
        QVERIFY(QFile::remove(at(QStringLiteral("components.xml"))));
        writeFile(at(QStringLiteral("components.xml")), "pending registry");

        QVERIFY(snapshot.restore({ QStringLiteral("components.xml") }));
        QVERIFY(!snapshot.isTaken());
        QVERIFY(!QFileInfo::exists(at(InstallationSnapshot::folderName())));
        QCOMPARE(readFile(at(QStringLiteral("data/removed.txt"))), QByteArray("removed"));
        QCOMPARE(readFile(at(QStringLiteral("data/sub/replaced.txt"))), QByteArray("old"));
        QCOMPARE(readFile(at(QStringLiteral("components.xml"))), QByteArray("old registry"));
        QCOMPARE(QFileInfo(at(QStringLiteral("data/link"))).symLinkTarget(), at(QStringLiteral("data/kept.txt")));
        QVERIFY(QFileInfo(at(QStringLiteral("empty"))).isDir());
        QCOMPARE(inode(at(QStringLiteral("data/kept.txt"))), kept);
        QCOMPARE(readFile(at(QStringLiteral("data/added.txt"))), QByteArray("added"));
    }

    // Where a link cannot be made there is no snapshot, and nothing is left.
    void noSnapshotWithoutLinks()
    {
        const InstallationSnapshot::Linker real = InstallationSnapshot::linker();
        InstallationSnapshot::linker() = [](const char *, const char *) { return -1; };
        InstallationSnapshot snapshot(m_target);
        const bool taken = snapshot.take();
        InstallationSnapshot::linker() = real;
        QVERIFY(!taken);
        QVERIFY(!snapshot.isTaken());
        QVERIFY(!QFileInfo::exists(at(InstallationSnapshot::folderName())));
        QVERIFY(!snapshot.restore({}));
        QCOMPARE(readFile(at(QStringLiteral("data/removed.txt"))), QByteArray("removed"));
    }

    // A link planted in the snapshot's place is removed, never followed.
    void plantedLinkIsNotFollowed()
    {
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        writeFile(outside + QStringLiteral("/precious.txt"), "precious");
        QVERIFY(QFile::link(outside, at(InstallationSnapshot::folderName())));
        {
            InstallationSnapshot snapshot(m_target);
            snapshot.discard();
        }
        QVERIFY(!QFileInfo(at(InstallationSnapshot::folderName())).isSymLink());
        QCOMPARE(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("precious"));
    }
};

QTEST_GUILESS_MAIN(tst_InstallationSnapshot)
#include "tst_installationsnapshot.moc"
