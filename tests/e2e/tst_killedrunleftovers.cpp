#include "samplesite.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

// What a run killed with SIGKILL leaves in the temporary folder, the folder
// of a repository's description and the cache of a read-only command, goes
// at the start of the next run; the folders of a run still going stay.
class tst_KilledRunLeftovers : public QObject
{
    Q_OBJECT

private:
    SampleSite m_site;
    // Takes every request and never answers: a run waits there with its
    // temporary folders made.
    QTcpServer m_silent;
    QList<QTcpSocket *> m_held;

    QString tmp() const { return m_site.environment().value(QStringLiteral("TMPDIR")); }

    // The folders of the temporary folder that carry the process's id.
    QStringList foldersOf(const QProcess &process) const
    {
        const QString id = QString::number(process.processId());
        QStringList found;
        const QStringList names = QDir(tmp()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (name.contains(QLatin1Char('-') + id + QLatin1Char('.')))
                found.append(name);
        }
        return found;
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &program = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_site.environment());
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program.isEmpty() ? m_site.installer() : program, arguments);
        return process;
    }

    // The installer's single-instance lock in the temporary folder.
    QString installerLock() const { return tmp() + QStringLiteral("/sample-installer1234865.lock"); }

    // An install that waits for the repository, killed: it leaves its lock.
    bool killWaitingInstall(const QString &target)
    {
        std::unique_ptr<QProcess> run = start(QStringList { QStringLiteral("install"), QStringLiteral("sample.base"),
                                                            QStringLiteral("--root"), target,
                                                            QStringLiteral("--accept-licenses"),
                                                            QStringLiteral("--confirm-command") }
                                              + silentRepository());
        if (!run->waitForStarted() || !QTest::qWaitFor([&] { return foldersOf(*run).size() == 1; }, 20000))
            return false;
        ::kill(pid_t(run->processId()), SIGKILL);
        return run->waitForFinished() && QFileInfo::exists(installerLock());
    }

    QStringList silentRepository() const
    {
        return { QStringLiteral("--set-temp-repository"),
                 QStringLiteral("http://127.0.0.1:%1/repository").arg(m_silent.serverPort()),
                 QStringLiteral("--cache-path"), m_site.cache() };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
        QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
        QVERIFY(QDir().mkpath(tmp()));
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        connect(&m_silent, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_silent.nextPendingConnection())
                m_held.append(socket);
        });
    }

    void killedRunsLeaveNothing()
    {
        // A run that changes the machine, waiting for the repository: it
        // holds the cache, and its description's folder must stay.
        std::unique_ptr<QProcess> live = start(QStringList { QStringLiteral("install"), QStringLiteral("sample.base"),
                                                             QStringLiteral("--root"), m_site.target(),
                                                             QStringLiteral("--accept-licenses"),
                                                             QStringLiteral("--confirm-command") }
                                               + silentRepository());
        QVERIFY(live->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(foldersOf(*live).size() == 1, 20000);
        const QStringList liveFolders = foldersOf(*live);

        // A read-only command beside it reads into a cache of its own; it is
        // killed while it waits, with both folders made.
        std::unique_ptr<QProcess> killed = start(QStringList { QStringLiteral("search"), QStringLiteral("--type"),
                                                               QStringLiteral("package"), QStringLiteral("sample") }
                                                 + silentRepository());
        QVERIFY(killed->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(foldersOf(*killed).size() == 2, 20000);
        const QStringList killedFolders = foldersOf(*killed);
        QVERIFY2(killedFolders.filter(QStringLiteral("remoterepo-")).size() == 1, qPrintable(killedFolders.join(' ')));
        QVERIFY2(killedFolders.filter(QStringLiteral("-cache-")).size() == 1, qPrintable(killedFolders.join(' ')));
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished());
        for (const QString &name : killedFolders)
            QVERIFY2(QFileInfo::exists(tmp() + QLatin1Char('/') + name), qPrintable(name));

        // The next run, whatever it does, starts with tidying.
        std::unique_ptr<QProcess> next = start({ QStringLiteral("check-updates") });
        QVERIFY(next->waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(next->readAll());
        for (const QString &name : killedFolders)
            QVERIFY2(!QFileInfo::exists(tmp() + QLatin1Char('/') + name), qPrintable(name + '\n' + output));
        for (const QString &name : liveFolders)
            QVERIFY2(QFileInfo::exists(tmp() + QLatin1Char('/') + name), qPrintable(name + '\n' + output));
        QVERIFY(live->state() == QProcess::Running);

        // Held by the run still going, its lock stays too.
        QVERIFY(QFileInfo::exists(installerLock()));

        // Killed as well, the first run's folder and lock go with the next start.
        ::kill(pid_t(live->processId()), SIGKILL);
        QVERIFY(live->waitForFinished());
        QVERIFY(QFileInfo::exists(installerLock()));
        std::unique_ptr<QProcess> last = start({ QStringLiteral("check-updates") });
        QVERIFY(last->waitForFinished(60000));
        for (const QString &name : liveFolders)
            QVERIFY2(!QFileInfo::exists(tmp() + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(!QFileInfo::exists(installerLock()));
    }

    // The maintenance tool, of another name, takes no lock of the
    // installer's; it removes the one a killed install left.
    void maintenanceRunRemovesAKilledInstallsLock()
    {
        const QString target = m_site.target() + QStringLiteral("-maintained");
        std::unique_ptr<QProcess> install = start({ QStringLiteral("install"), QStringLiteral("sample.base"),
                                                    QStringLiteral("--root"), target,
                                                    QStringLiteral("--accept-licenses"),
                                                    QStringLiteral("--confirm-command") });
        QVERIFY(install->waitForFinished(60000));
        QVERIFY2(install->exitCode() == 0, install->readAll().right(2000).constData());
        QVERIFY(killWaitingInstall(m_site.target() + QStringLiteral("-killed")));

        std::unique_ptr<QProcess> list = start({ QStringLiteral("list") },
                                               target + QStringLiteral("/maintenancetool"));
        QVERIFY(list->waitForFinished(60000));
        const QByteArray output = list->readAll();
        QVERIFY2(list->exitCode() == 0, output.right(2000).constData());
        QVERIFY2(!QFileInfo::exists(installerLock()), output.right(2000).constData());
        QDir(target).removeRecursively();
        QDir(m_site.target() + QStringLiteral("-killed")).removeRecursively();
    }

    void cleanupTestCase() { qDeleteAll(m_held); }
};

QTEST_GUILESS_MAIN(tst_KilledRunLeftovers)

#include "tst_killedrunleftovers.moc"
