// A file written whole beside its target and put in place on commit, by
// Qt's save file or, while a route is active, through the route.
#include "committedfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>

using Tavlo::CommittedFile;

namespace {

// Records each replacement and does it with rename(2), or refuses it.
class RecordingRoute : public CommittedFile::Route
{
public:
    RecordingRoute(bool active, bool refuse)
        : m_active(active)
        , m_refuse(refuse)
    {}
    bool isActive() const override { return m_active; }
    bool replace(const QString &from, const QString &to, QString *error) override
    {
        calls.append({ from, to });
        if (m_refuse) {
            *error = QStringLiteral("refused");
            return false;
        }
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
    QList<std::pair<QString, QString>> calls;

private:
    bool m_active;
    bool m_refuse;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_CommittedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CommittedFile::setRoute(nullptr); }

    void commitAndCancel_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("replacements");
        QTest::newRow("no route") << "none" << false << true << QByteArray("new") << 0;
        QTest::newRow("no route, canceled") << "none" << true << false << QByteArray("old") << 0;
        QTest::newRow("inactive route") << "inactive" << false << true << QByteArray("new") << 0;
        QTest::newRow("active route") << "active" << false << true << QByteArray("new") << 1;
        QTest::newRow("active route, canceled") << "active" << true << false << QByteArray("old") << 0;
        QTest::newRow("route refuses") << "refusing" << false << false << QByteArray("old") << 1;
    }
    void commitAndCancel()
    {
        QFETCH(QString, route);
        QFETCH(bool, cancel);
        QFETCH(bool, committed);
        QFETCH(QByteArray, content);
        QFETCH(int, replacements);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("components.xml"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        RecordingRoute recording(route != QLatin1String("inactive"),
                                 route == QLatin1String("refusing"));
        if (route != QLatin1String("none"))
            CommittedFile::setRoute(&recording);

        {
            CommittedFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.device()->write("new"), qint64(3));
            // Until the commit the old file stands.
            QCOMPARE(contentOf(target), QByteArray("old"));
            if (cancel)
                file.cancelWriting();
            QCOMPARE(file.commit(), committed);
            QCOMPARE(file.errorString().isEmpty(), committed);
        }

        QCOMPARE(contentOf(target), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "components.xml" });
        // Owner, group and others; not the bits for the current user.
        QCOMPARE(QFile::permissions(target) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(recording.calls.size(), replacements);
        if (replacements) {
            QCOMPARE(recording.calls.first().second, target);
            QVERIFY(recording.calls.first().first.startsWith(target + QLatin1Char('.')));
        }
    }

    // Dropped uncommitted, the temporary goes and the target stays.
    void droppedWithoutCommit_data()
    {
        QTest::addColumn<bool>("routed");
        QTest::newRow("save file") << false;
        QTest::newRow("routed") << true;
    }
    void droppedWithoutCommit()
    {
        QFETCH(bool, routed);
        RecordingRoute recording(true, false);
        if (routed)
            CommittedFile::setRoute(&recording);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("tool.dat"));
        {
            CommittedFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.device()->write("partial");
        }
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(recording.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CommittedFile)

#include "tst_committedfile.moc"
