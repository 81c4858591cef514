/*
 * Exercises LockFile on real files: what lock() writes, which error text a refused or impossible
 * lock leaves, and when unlock() deletes the file. The tests share one temporary directory but use
 * different file names, so none depends on what another left behind. Where another process has to
 * own the lock, LockHolder provides it, and main() gives lockHolderMain() the arguments before Qt
 * Test sees them.
 */
#include "lockfile.h"
#include "lockholder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>

#include <sys/stat.h>

using LumoUpdater::LockFile;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
    // with a pid fails visibly in both cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(content);
}

QByteArray ownPid()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

QString obtainText(const QString &path)
{
    // Both values go into a single arg() call, so a "%2" inside the path would not be replaced by
    // the error text. The reason comes from strerror() at run time because its wording depends on
    // the system and locale.
    return QStringLiteral("Cannot obtain the lock for \"%1\": %2.\nThis likely means another "
                          "instance of the installer is already running.\nPlease close any other "
                          "installer sessions and try again.")
        .arg(path, QString::fromLocal8Bit(strerror(EWOULDBLOCK)));
}

} // namespace

class tst_LockFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void lockWritesPidWithOwnerOnlyMode()
    {
        const QString path = m_dir.filePath(QStringLiteral("mode.lock"));
        // A longer stale content must not survive behind the new id.
        writeFile(path, "123456789012345678901234567890");

        LockFile lock(path);
        QVERIFY2(lock.lock(), qPrintable(lock.errorString()));
        QCOMPARE(readFile(path), ownPid());
        QVERIFY(lock.errorString().isEmpty());
        // Locking again while this object already holds the lock succeeds, and the single unlock()
        // below is enough to remove the file.
        QVERIFY(lock.lock());
        QVERIFY(lock.unlock());
        QVERIFY(!QFile::exists(path));

        // The first round reused a file made by writeFile(). Now the path is free, so the mode
        // checked below is the one lock() itself creates the file with.
        QVERIFY(lock.lock());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QVERIFY(lock.unlock());
        // Unlocking without holding the lock counts as success and leaves no error text.
        QVERIFY(lock.unlock());
        QVERIFY(lock.errorString().isEmpty());
    }

    void secondObjectInSameProcessFails()
    {
        const QString path = m_dir.filePath(QStringLiteral("same.lock"));
        LockFile first(path);
        LockFile second(path);
        QVERIFY(first.lock());
        // Both objects carry the same pid, so the refusal has to come from the lock itself and not
        // from comparing the id in the file.
        QVERIFY(!second.lock());
        QCOMPARE(second.errorString(), obtainText(path));
        QCOMPARE(readFile(path), ownPid());
        // Unlocking what it never held changes nothing, the file stays.
        QVERIFY(second.unlock());
        QVERIFY(QFile::exists(path));
        QVERIFY(first.unlock());
    }

    void lockHeldByAnotherProcess()
    {
        const QString path = m_dir.filePath(QStringLiteral("other.lock"));
        LockHolder holder;
        QVERIFY(holder.start(LockHolderMode::lockFile, path));

        LockFile lock(path);
        QVERIFY(!lock.lock());
        QCOMPARE(lock.errorString(), obtainText(path));
        QCOMPARE(readFile(path), QByteArray::number(holder.pid()));

        QVERIFY(holder.release());
        QVERIFY(!QFile::exists(path));
        // The object that was refused above is used again: an earlier failure must not stop a
        // later lock() once the holder is gone.
        QVERIFY2(lock.lock(), qPrintable(lock.errorString()));
        QCOMPARE(readFile(path), ownPid());
        QVERIFY(lock.unlock());
    }

    void lockFileCannotBeCreated_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::newRow("missing directory") << m_dir.filePath(QStringLiteral("missing/dir/x.lock")) << ENOENT;
        // On Linux, procfs answers an attempt to create a file with ENOENT even for root, so this
        // row does not depend on the user running the test.
        QTest::newRow("unwritable directory") << QStringLiteral("/proc/tavlo-test.lock") << ENOENT;
    }

    void lockFileCannotBeCreated()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        LockFile lock(path);
        QVERIFY(!lock.lock());
        QCOMPARE(lock.errorString(), QStringLiteral("Cannot create lock file \"%1\": %2")
                                         .arg(path, QString::fromLocal8Bit(strerror(error))));
        QVERIFY(lock.unlock());
    }

    void symbolicLinkIsNotFollowed()
    {
        const QString target = m_dir.filePath(QStringLiteral("precious.txt"));
        const QString path = m_dir.filePath(QStringLiteral("link.lock"));
        writeFile(target, "precious");
        QVERIFY(QFile::link(target, path));

        LockFile lock(path);
        QVERIFY(!lock.lock());
        // Just the start of the message is compared, which leaves the system's reason for refusing
        // the link open. The target's content is checked as well, since a followed link would have
        // put a pid there.
        QVERIFY2(lock.errorString().startsWith(QStringLiteral("Cannot create lock file \"%1\": ").arg(path)),
                 qPrintable(lock.errorString()));
        QCOMPARE(readFile(target), QByteArray("precious"));
    }

    void unlockLeavesReplacedFileAlone()
    {
        const QString path = m_dir.filePath(QStringLiteral("replaced.lock"));
        LockFile lock(path);
        QVERIFY(lock.lock());
        // Removing and rewriting the path puts a different file under the same name while the
        // object still holds the old one. unlock() must notice this and not delete by name alone.
        QVERIFY(QFile::remove(path));
        writeFile(path, "other");
        QVERIFY(lock.unlock());
        QCOMPARE(readFile(path), QByteArray("other"));
        QVERIFY(QFile::remove(path));
    }

    // Unlike unlock(), destruction leaves the file on disk. The second object can still lock it,
    // which shows that a file's mere existence does not mean it is locked.
    void destructorKeepsFileButReleasesLock()
    {
        const QString path = m_dir.filePath(QStringLiteral("dropped.lock"));
        {
            LockFile lock(path);
            QVERIFY(lock.lock());
        }
        QVERIFY(QFile::exists(path));
        LockFile again(path);
        QVERIFY2(again.lock(), qPrintable(again.errorString()));
        QVERIFY(again.unlock());
    }
};

int main(int argc, char *argv[])
{
    // A result of zero or more is the exit code of a helper run and ends the program before any
    // test starts; a negative one means a normal test run.
    const int helperResult = lockHolderMain(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    QCoreApplication app(argc, argv);
    tst_LockFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lockfile.moc"
