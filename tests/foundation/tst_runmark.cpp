#include "runmark.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace Tavlo;

// Which folders of the temporary folder a run removes at its start: those of
// runs that are gone, told by the process id and start time in their names,
// and nothing of a run that still goes, of another user, or behind a link.
class tst_RunMark : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_live; // a second process that runs through the test
    pid_t m_zombie = 0;               // one that ended and was not waited for
    QString m_deadMark;               // of a process that was killed with SIGKILL

    static std::unique_ptr<QProcess> startSleeper()
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("sleep"), { QStringLiteral("300") });
        return process->waitForStarted() ? std::move(process) : nullptr;
    }

    QString markOfKind(const QString &kind) const
    {
        if (kind == QLatin1String("own"))
            return RunMark::current();
        if (kind == QLatin1String("live"))
            return RunMark::of(m_live->processId());
        if (kind == QLatin1String("reused")) {
            // The same number, a process started at another time.
            QStringList parts = RunMark::of(m_live->processId()).split(QLatin1Char('.'));
            parts[1] = QString::number(parts.at(1).toULongLong() + 1);
            return parts.join(QLatin1Char('.'));
        }
        if (kind == QLatin1String("elsewhere")) {
            // A gone run's numbers, seen in another process-id namespace.
            QStringList parts = m_deadMark.split(QLatin1Char('.'));
            parts.last() = QString::number(parts.last().toULongLong() + 1);
            return parts.join(QLatin1Char('.'));
        }
        if (kind == QLatin1String("zombie"))
            return RunMark::of(m_zombie);
        return m_deadMark;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_live = startSleeper();
        QVERIFY(m_live);
        std::unique_ptr<QProcess> killed = startSleeper();
        QVERIFY(killed);
        m_deadMark = RunMark::of(killed->processId());
        QVERIFY(!m_deadMark.isEmpty());
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished());
        m_zombie = ::fork();
        if (m_zombie == 0)
            ::_exit(0);
        QVERIFY(m_zombie > 0);
        // Ended, not waited for: a zombie until cleanupTestCase.
        QTRY_VERIFY(RunMark::of(m_zombie).isEmpty() || !RunMark::isLive(RunMark::of(m_zombie)));
    }

    void cleanupTestCase()
    {
        if (m_zombie > 0)
            ::waitpid(m_zombie, nullptr, 0);
        if (m_live) {
            m_live->kill();
            m_live->waitForFinished();
        }
    }

    void marks()
    {
        QVERIFY(RunMark::current().startsWith(QString::number(::getpid()) + QLatin1Char('.')));
        QVERIFY(RunMark::isLive(RunMark::current()));
        QVERIFY(RunMark::isLive(RunMark::of(m_live->processId())));
        QVERIFY(!RunMark::isLive(m_deadMark));
        QVERIFY(!RunMark::isLive(markOfKind(QStringLiteral("reused"))));
        QVERIFY(RunMark::isLive(QStringLiteral("not a mark")));
    }

    void removeLeftovers_data()
    {
        QTest::addColumn<QString>("name"); // %1: the owner's mark
        QTest::addColumn<QString>("owner"); // dead, live, reused, zombie, own
        QTest::addColumn<bool>("removed");

        QTest::newRow("a description of a killed run") << "remoterepo-%1-Xy3Qa1" << "dead" << true;
        QTest::newRow("a cache of a killed run") << "app-cache-%1-abcDEF" << "dead" << true;
        QTest::newRow("a number given to another process") << "remoterepo-%1-Xy3Qa1" << "reused" << true;
        QTest::newRow("of a run that ended, not waited for") << "remoterepo-%1-Xy3Qa1" << "zombie" << true;
        QTest::newRow("of a run still going") << "remoterepo-%1-Xy3Qa1" << "live" << false;
        QTest::newRow("of a run in another container") << "remoterepo-%1-Xy3Qa1" << "elsewhere" << false;
        QTest::newRow("its cache") << "app-cache-%1-abcDEF" << "live" << false;
        QTest::newRow("of this run") << "remoterepo-%1-Xy3Qa1" << "own" << false;
        QTest::newRow("another prefix") << "other-%1-Xy3Qa1" << "dead" << false;
        QTest::newRow("another program's cache") << "tool-cache-%1-abcDEF" << "dead" << false;
        QTest::newRow("without a mark") << "remoterepo-Xy3Qa1" << "dead" << false;
        QTest::newRow("a mark without its time") << "remoterepo-4711-Xy3Qa1" << "dead" << false;
    }

    void removeLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(QString, owner);
        QFETCH(bool, removed);

        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        const QString path = temp.filePath(name.arg(markOfKind(owner)));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        QFile file(path + QStringLiteral("/Updates.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A link inside goes with the folder; what it points at stays.
        const QString outside = temp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/kept")));
        QVERIFY(QFile::link(outside, path + QStringLiteral("/inner/out")));

        const QStringList gone = RunMark::removeLeftovers(temp.path(),
            { QStringLiteral("remoterepo-"), QStringLiteral("app-cache-") });
        QCOMPARE(gone, removed ? QStringList { path } : QStringList());
        QCOMPARE(QFileInfo::exists(path), !removed);
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/kept")));
    }

    // A link in place of a folder stays whatever its name says; so does
    // what it points at.
    void linked()
    {
        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        const QString target = temp.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/kept")));
        const QString link = temp.filePath(QStringLiteral("remoterepo-%1-link").arg(m_deadMark));
        QVERIFY(QFile::link(target, link));

        const QStringList gone = RunMark::removeLeftovers(temp.path(), { QStringLiteral("remoterepo-") });
        QCOMPARE(gone, QStringList());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/kept")));
    }

    // A folder of another user (nobody) stays whatever its name says, with
    // what it holds, though root could remove it.
    void foreign()
    {
        if (::geteuid() != 0)
            QSKIP("Handing a folder to another user (chown) needs root; CI runs the tests as root.");
        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        const QString foreign = temp.filePath(QStringLiteral("remoterepo-%1-other").arg(m_deadMark));
        QVERIFY(QDir().mkpath(foreign));
        QFile file(foreign + QStringLiteral("/Updates.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        for (const QString &path : { foreign, file.fileName() })
            QVERIFY2(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0, strerror(errno));
        QCOMPARE(QFileInfo(foreign).ownerId(), 65534u);

        const QStringList gone = RunMark::removeLeftovers(temp.path(), { QStringLiteral("remoterepo-") });
        QCOMPARE(gone, QStringList());
        QVERIFY(QFileInfo::exists(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(tst_RunMark)

#include "tst_runmark.moc"
