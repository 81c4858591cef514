#include "emulation.h"
#include "entrytestutils.h"

#include "nginxfixture.h"
#include "testhttpserver.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

using namespace EntryTest;

namespace {

// The files an installation of the sample consists of, with their bytes
// (links as their targets); the registry, the log and the maintenance
// tool's data name the target and the time, so they are only listed.
QMap<QString, QByteArray> tree(const QString &root)
{
    static const QStringList namesTheTarget{ "components.xml", "InstallationLog.txt", "maintenancetool.dat",
                                             "maintenancetool.ini", "network.xml" };
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = base.relativeFilePath(path);
        if (info.isSymLink())
            files.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget().remove(root)));
        else if (info.isDir() || namesTheTarget.contains(relative))
            files.insert(relative, QByteArray());
        else
            files.insert(relative, fileBytes(path));
    }
    return files;
}

QString sampleRepository(int version)
{
    return QStringLiteral(TAVLO_SAMPLE_DIR) + (version == 1 ? QLatin1String("/repository")
                                                             : QLatin1String("/repository-v2"));
}

// Serves a repository; with semaphores its description is held: requested
// is released when it is asked for, and the answer waits for released.
void serveHeld(TestHttpServer *server, const QString &directory, QSemaphore *requested, QSemaphore *released)
{
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray urlPath = '/' + QDir(directory).relativeFilePath(path).toUtf8();
        const QByteArray body = fileBytes(path);
        const bool hold = requested && urlPath == "/Updates.xml";
        server->route(urlPath, [requested, released, body, hold](const TestHttpServer::Request &request) {
            if (hold) {
                requested->release();
                released->tryAcquire(1, 30000);
            }
            return TestHttpServer::file(request, body);
        });
    }
}

// Two servers of one repository: one holds its description (and with it
// every other request it gets), the other answers at once.
struct HeldAndFreeServers
{
    // Before the servers, whose handlers use them until the servers are gone.
    QSemaphore requested;
    QSemaphore released;
    TestHttpServer held;
    TestHttpServer free;

    bool start(const QString &directory, QString *error)
    {
        serveHeld(&held, directory, &requested, &released);
        serveHeld(&free, directory, nullptr, nullptr);
        if (!held.start())
            *error = held.errorString();
        else if (!free.start())
            *error = free.errorString();
        return error->isEmpty();
    }
};

} // namespace

// Runs at the same time: many installs from one web server, and two
// maintenance runs on one installation, the second of which must be
// refused before it touches anything.
class tst_ConcurrentRuns : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(resetDirectory()); }
    void manyInstalls();
    void twoMaintenanceRuns_data();
    void twoMaintenanceRuns();
    void twoInstallsFromOneTemporaryFolder_data();
    void twoInstallsFromOneTemporaryFolder();
    void readOnlyCommandsBesideARun();

private:
    QProcessEnvironment environmentWithTemp(const QString &name) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString temp = m_dir->filePath(name);
        QDir().mkpath(temp);
        environment.insert(QStringLiteral("TMPDIR"), temp);
        return environment;
    }
};

// Twenty installs of the sample from one nginx at once, each with its own
// temporary folder and cache: all complete, and all trees are the same.
void tst_ConcurrentRuns::manyInstalls()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    NginxFixture nginx;
    QVERIFY2(nginx.start(sampleRepository(1)), qPrintable(nginx.errorString()));

    constexpr int Installs = 20;
    std::vector<std::unique_ptr<QProcess>> installs;
    for (int n = 0; n < Installs; ++n) {
        auto install = std::make_unique<QProcess>();
        install->setProcessEnvironment(environmentWithTemp(QStringLiteral("tmp%1").arg(n)));
        install->setProcessChannelMode(QProcess::MergedChannels);
        install->start(InstallerUnderTest::sampleInstaller(),
                       { QStringLiteral("install"), QStringLiteral("--root"), m_dir->filePath(QStringLiteral("SDK%1").arg(n)),
                         QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache%1").arg(n)),
                         QStringLiteral("--set-temp-repository"), nginx.url(QStringLiteral("/")).toString(),
                         QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        installs.push_back(std::move(install));
    }
    for (int n = 0; n < Installs; ++n) {
        QProcess &install = *installs[size_t(n)];
        QVERIFY(waitUntilFinished(&install, 50000));
        const QString log = QString::fromLocal8Bit(install.readAll());
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 qPrintable(QStringLiteral("install %1: ").arg(n) + log.right(3000)));
    }

    const QMap<QString, QByteArray> first = tree(m_dir->filePath(QStringLiteral("SDK0")));
    QVERIFY(first.contains(QStringLiteral("bin/hello")));
    QVERIFY(first.contains(QStringLiteral("lib/libsample.so.1")));
    QVERIFY(first.contains(QStringLiteral("maintenancetool")));
    for (int n = 1; n < Installs; ++n) {
        const QMap<QString, QByteArray> other = tree(m_dir->filePath(QStringLiteral("SDK%1").arg(n)));
        QCOMPARE(other.keys(), first.keys());
        QVERIFY2(other == first, qPrintable(QStringLiteral("SDK%1 differs").arg(n)));
    }
}

void tst_ConcurrentRuns::twoMaintenanceRuns_data()
{
    QTest::addColumn<bool>("sameTemporaryFolder");
    QTest::newRow("one temporary folder") << true;
    QTest::newRow("a temporary folder each") << false;
}

// An update held in its fetch, and a removal started meanwhile: the removal
// is refused at once with the reason, the update then completes, and the
// installation is the updated one, whole.
void tst_ConcurrentRuns::twoMaintenanceRuns()
{
    QFETCH(bool, sameTemporaryFolder);

    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Outcome installed = runProgram(InstallerUnderTest::sampleInstaller(),
        { QStringLiteral("install"), QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
          m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--accept-licenses"),
          QStringLiteral("--confirm-command") }, 50000);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));

    // The updated repository, whose description waits until it is released.
    TestHttpServer server;
    QSemaphore requested;
    QSemaphore released;
    serveHeld(&server, sampleRepository(2), &requested, &released);
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    const QStringList common{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                              QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") };
    QProcess update;
    update.setProcessEnvironment(environmentWithTemp(QStringLiteral("first")));
    update.setProcessChannelMode(QProcess::MergedChannels);
    update.start(root + QLatin1String("/maintenancetool"),
                 QStringList{ QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                              server.url(QStringLiteral("/")).toString() } + common);
    QVERIFY(requested.tryAcquire(1, 30000));

    const QStringList before = entriesBelow(root);
    QProcess remove;
    remove.setProcessEnvironment(environmentWithTemp(sameTemporaryFolder ? QStringLiteral("first")
                                                                         : QStringLiteral("second")));
    remove.setProcessChannelMode(QProcess::MergedChannels);
    remove.start(root + QLatin1String("/maintenancetool"),
                 QStringList{ QStringLiteral("remove"), QStringLiteral("sample.tools") } + common);
    QVERIFY(waitUntilFinished(&remove, 30000));
    const QString refusal = QString::fromLocal8Bit(remove.readAll());
    QCOMPARE(remove.exitCode(), 1);
    // One reason, the right one: not the lock file's own words as well.
    QVERIFY2(!refusal.contains(QLatin1String("Cannot obtain the lock")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("Another run of maintenancetool is changing the installation in %1. "
                                             "Wait until it has finished, then try again.")
                                  .arg(root)),
             qPrintable(refusal));
    // Refused before it looked at anything: the first run's files are as they were.
    QCOMPARE(entriesBelow(root), before);

    released.release();
    QVERIFY(waitUntilFinished(&update, 50000));
    const QString log = QString::fromLocal8Bit(update.readAll());
    QVERIFY2(update.exitCode() == 0, qPrintable(log.right(3000)));
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.1.0")), QByteArray("sample library 1.1.0\n"));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1.0.0")));
    QVERIFY(QFileInfo(root + QLatin1String("/bin/sample-helper")).isExecutable());
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY2(registry.contains("<Version>1.1.0</Version>") && !registry.contains("<Pending>"), registry.constData());
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/maintenancetool.lock")));

    // With the first run gone, a removal goes ahead.
    const Outcome removed = runProgram(root + QLatin1String("/maintenancetool"),
                                       QStringList{ QStringLiteral("remove"), QStringLiteral("sample.tools") } + common,
                                       50000);
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.all()));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1.1.0")));
}

void tst_ConcurrentRuns::twoInstallsFromOneTemporaryFolder_data()
{
    QTest::addColumn<bool>("sameExecutable");
    QTest::newRow("a copy of the installer") << false;
    QTest::newRow("the same installer") << true;
}

// Two installs of one installer into two folders, from one temporary folder,
// the second while the first runs: a copy of the installer elsewhere goes
// ahead without the single-instance lock and warns once, with the lock
// file's words; the same executable is refused with one message, the one
// that names what to do.
void tst_ConcurrentRuns::twoInstallsFromOneTemporaryFolder()
{
    QFETCH(bool, sameExecutable);

    // The first install's description waits; the second one's comes at once.
    HeldAndFreeServers servers;
    QString error;
    QVERIFY2(servers.start(sampleRepository(1), &error), qPrintable(error));
    QSemaphore &requested = servers.requested;
    QSemaphore &released = servers.released;

    const QString installer = InstallerUnderTest::sampleInstaller();
    const QString copy = m_dir->filePath(QStringLiteral("copy/sample-installer"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("copy"))) && QFile::copy(installer, copy));
    const auto install = [this](QProcess *process, const QString &program, const QString &root,
                                const QUrl &repository) {
        process->setProcessEnvironment(environmentWithTemp(QStringLiteral("tmp")));
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, { QStringLiteral("install"), QStringLiteral("--root"), m_dir->filePath(root),
                                  QStringLiteral("--cache-path"), m_dir->filePath(root + QLatin1String("-cache")),
                                  QStringLiteral("--set-temp-repository"), repository.toString(),
                                  QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
    };
    QProcess first;
    install(&first, installer, QStringLiteral("first"), servers.held.url(QStringLiteral("/")));
    QVERIFY(requested.tryAcquire(1, 30000));

    QProcess second;
    install(&second, sameExecutable ? installer : copy, QStringLiteral("second"),
            servers.free.url(QStringLiteral("/")));
    const bool secondDone = waitUntilFinished(&second, 50000);
    released.release();
    const QString secondLog = QString::fromLocal8Bit(second.readAll());
    QVERIFY2(secondDone, qPrintable(secondLog.right(3000)));
    if (sameExecutable) {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        if (InstallerUnderTest::isEmulated())
            QSKIP(TAVLO_EMULATED_EXE_REASON);
        QVERIFY2(second.exitCode() == 1, qPrintable(secondLog.right(3000)));
        QCOMPARE(secondLog.count(QLatin1String("Warning:")), 1);
        QVERIFY2(!secondLog.contains(QLatin1String("lock")), qPrintable(secondLog.right(3000)));
        QVERIFY2(secondLog.contains(QLatin1String("Another sample-installer instance is already running.")),
                 qPrintable(secondLog.right(3000)));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("second"))));
    } else {
        QVERIFY2(second.exitCode() == 0, qPrintable(secondLog.right(3000)));
        QCOMPARE(secondLog.count(QLatin1String("Warning:")), 1);
        const QString lockFile = m_dir->filePath(QStringLiteral("tmp/sample-installer1234865.lock"));
        QVERIFY2(secondLog.contains(QStringLiteral("Warning: Cannot obtain the lock for \"%1\": ").arg(lockFile)),
                 qPrintable(secondLog.left(3000)));
        QVERIFY2(!secondLog.contains(QLatin1String("\\\"")), qPrintable(secondLog.left(3000)));
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("second/bin/hello"))));
    }

    QVERIFY(waitUntilFinished(&first, 50000));
    const QString firstLog = QString::fromLocal8Bit(first.readAll());
    QVERIFY2(first.exitCode() == 0, qPrintable(firstLog.right(3000)));
}

// An update held in its fetch holds the metadata cache; list, search and
// check-updates on the same cache meanwhile read the repositories without
// it and give their answers, with one line at most about the busy cache and
// none of the lock file's words. The update then completes.
void tst_ConcurrentRuns::readOnlyCommandsBesideARun()
{
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString cache = m_dir->filePath(QStringLiteral("cache"));
    const Outcome installed = runProgram(InstallerUnderTest::sampleInstaller(),
        { QStringLiteral("install"), QStringLiteral("--root"), root, QStringLiteral("--cache-path"), cache,
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") }, 50000);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));

    HeldAndFreeServers servers;
    QString error;
    QVERIFY2(servers.start(sampleRepository(2), &error), qPrintable(error));
    QSemaphore &requested = servers.requested;
    QSemaphore &released = servers.released;

    const QString tool = root + QLatin1String("/maintenancetool");
    QProcess update;
    update.setProcessEnvironment(environmentWithTemp(QStringLiteral("updating")));
    update.setProcessChannelMode(QProcess::MergedChannels);
    update.start(tool, { QStringLiteral("update"), QStringLiteral("--set-temp-repository"),
                         servers.held.url(QStringLiteral("/")).toString(), QStringLiteral("--cache-path"), cache,
                         QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
    const bool held = requested.tryAcquire(1, 30000);
    const auto releaseUpdate = qScopeGuard([&released] { released.release(); });
    QVERIFY(held);
    QVERIFY(QFileInfo::exists(cache + QLatin1String("/cache.lock")));

    struct Case
    {
        QStringList arguments;
        QString answer; // a text standard output holds
        bool logOff; // with -g 'tavlo.*=false': the answer alone
    };
    const QString packages = QStringLiteral("<package name=\"sample.docs\" displayname=\"Sample documentation\" "
                                            "version=\"1.0.0\"/>");
    const QList<Case> cases{
        { { QStringLiteral("search"), QStringLiteral("sample"), QStringLiteral("--type"), QStringLiteral("package") },
          packages, false },
        { { QStringLiteral("search"), QStringLiteral("sample"), QStringLiteral("--type"), QStringLiteral("package") },
          packages, true },
        { { QStringLiteral("search"), QStringLiteral("sample") }, QStringLiteral("Name: sample.all\n"), false },
        { { QStringLiteral("check-updates"), QStringLiteral("--set-temp-repository"),
            servers.free.url(QStringLiteral("/")).toString() },
          QStringLiteral("<update name=\"Sample tools\" version=\"1.1.0\""), false },
        { { QStringLiteral("check-updates"), QStringLiteral("--set-temp-repository"),
            servers.free.url(QStringLiteral("/")).toString() },
          QStringLiteral("<update name=\"Sample tools\" version=\"1.1.0\""), true },
        { { QStringLiteral("list") }, QStringLiteral("<package name=\"sample.tools\""), false },
    };
    const QString readersTemp = m_dir->filePath(QStringLiteral("readers"));
    for (const Case &c : cases) {
        QStringList arguments = c.arguments + QStringList{ QStringLiteral("--cache-path"), cache };
        if (c.logOff)
            arguments += QStringList{ QStringLiteral("-g"), QStringLiteral("tavlo.*=false") };
        QProcess reader;
        reader.setProcessEnvironment(environmentWithTemp(QStringLiteral("readers")));
        reader.start(tool, arguments);
        QVERIFY(waitUntilFinished(&reader, 50000));
        const QString out = QString::fromLocal8Bit(reader.readAllStandardOutput());
        const QString all = out + QString::fromLocal8Bit(reader.readAllStandardError());
        const QString what = arguments.join(QLatin1Char(' ')) + QLatin1String(":\n") + all;
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0, qPrintable(what));
        QVERIFY2(out.contains(c.answer), qPrintable(what));
        if (c.logOff)
            QVERIFY2(out.startsWith(QLatin1String("<?xml")), qPrintable(what));
        QVERIFY2(all.count(QLatin1String("in use by another run")) == (c.logOff ? 0 : 1), qPrintable(what));
        for (const char *absent : { "Cannot initialize cache", "Cannot obtain the lock", "\\\"", "\\n" })
            QVERIFY2(!all.contains(QLatin1String(absent)), qPrintable(what));
        // The run's own cache went with it.
        QCOMPARE(entriesBelow(readersTemp), QStringList());
    }

    released.release();
    QVERIFY(waitUntilFinished(&update, 50000));
    const QString log = QString::fromLocal8Bit(update.readAll());
    QVERIFY2(update.exitCode() == 0, qPrintable(log.right(3000)));
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.1.0")), QByteArray("sample library 1.1.0\n"));
}

QTEST_GUILESS_MAIN(tst_ConcurrentRuns)

#include "tst_concurrentruns.moc"
