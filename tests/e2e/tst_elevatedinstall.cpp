// User nobody installs the sample into a folder only root may write, the
// way the wizard does: the core gains its rights through the real
// authorization tool when it makes the target, and everything below the
// target is written by the root server.
#include "binarycontent.h"
#include "component.h"
#include "errors.h"
#include "init.h"
#include "installercontent.h"
#include "loggingutils.h"
#include "longwait.h"
#include "packagemanagercore.h"
#include "polkitfixture.h"
#include "progresscoordinator.h"
#include "remoteclient.h"
#include "samplesite.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

const char SubjectOption[] = "--install-subject";
const char MaintenanceOption[] = "--maintenance-subject";
const char CancelOption[] = "--cancel-subject";
const char OfflineOption[] = "--offline-subject";

void say(const QString &line)
{
    std::fprintf(stderr, "RESULT %s\n", qPrintable(line));
    std::fflush(stderr);
}

void startSubject()
{
    Tavlo::init();
    // The wizard's rules: the server's lines show how rights were gained.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.* = true\ntavlo.developer.build = false\n"));
    LoggingHandler::instance().setVerbose(true);
}

// The program a canceled run stops, found by an argument no other program has.
const char CanceledSleep[] = "2999.25";

// The root processes running the canceled program.
int canceledProgramsRunning()
{
    int count = 0;
    const QByteArray wanted = QByteArray("sleep") + '\0' + CanceledSleep + '\0';
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() > 0 && file.open(QIODevice::ReadOnly) && file.readAll().contains(wanted))
            ++count;
    }
    return count;
}

// A component script that runs a program from its installation hook, the
// way a script asks the installer, and keeps what the program said.
bool writeScript(const QString &path)
{
    QFile script(path);
    return script.open(QIODevice::WriteOnly)
        && script.write(
               "function Component() {}\n"
               "Component.prototype.beginInstallation = function() {\n"
               "    var result = installer.execute(\"/bin/sh\", [\"-c\",\n"
               "        \"id -u > @TargetDir@/script-execute.txt; id -u; exit 5\"]);\n"
               "    installer.setValue(\"ScriptExecute\", result[0].trim() + \" \" + result[1]);\n"
               "}\n")
            > 0;
}

// What the installing subjects give their core besides its content: the
// server program, the base binary, the answers and nobody's cache.
void prepareInstallingCore(PackageManagerCore &core, const QStringList &a)
{
    RemoteClient::instance().setServerCommand(QLatin1String(TAVLO_INSTALLER));
    core.setTavloBaseBinary(a.at(0));
    core.autoAcceptMessageBoxes();
    core.settings().setLocalCachePath(a.at(2));
    core.resetLocalCache(true);
}

// Subject, as nobody: a copy of this program that carries the sample
// installer's content. Arguments: base binary, target, cache, socket, key.
// A canceled run stops its elevated program once it runs.
int runSubject(const QStringList &a, bool cancel)
{
    startSubject();
    const TestSupport::InstallerContent content = TestSupport::registerInstallerContent(
        QCoreApplication::applicationFilePath(), BinaryContent::BinaryCookie);
    bool installed = false;
    {
        PackageManagerCore core(content.marker, content.operations, QString(), a.at(3), a.at(4),
                                Protocol::Mode::Production,
                                { { QStringLiteral("TargetDir"), a.at(1) } }, false);
        prepareInstallingCore(core, a);
        say(QStringLiteral("fetch %1").arg(core.fetchRemotePackagesTree() ? "true" : "false"));
        core.selectComponent(QStringLiteral("sample.tools"));
        core.calculateComponentsToInstall();
        // A program the component runs with the server's rights, before
        // the operations made once its archives are there: its exit code is
        // allowed, its output logged, and its undo goes with the component.
        Component *tools = core.componentByName(QStringLiteral("sample.tools"));
        if (tools && cancel) {
            // A program that would run for long: the cancel stops it in the
            // server, and the run goes back.
            tools->addElevatedOperation(QStringLiteral("Execute"),
                { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("echo canceled program ready; exec sleep %1").arg(QLatin1String(CanceledSleep)) });
            QObject::connect(ProgressCoordinator::instance(), &ProgressCoordinator::detailTextChanged,
                             &core, [&core](const QString &text) {
                if (text.contains(QLatin1String("canceled program ready"))
                    && core.status() == PackageManagerCore::Running) {
                    // The shell gives way to the program right after it spoke.
                    QDeadlineTimer deadline(10000);
                    while (canceledProgramsRunning() == 0 && !deadline.hasExpired())
                        QThread::msleep(10);
                    say(QStringLiteral("running %1").arg(canceledProgramsRunning()));
                    core.interrupt();
                }
            });
        } else if (tools) {
            const QString script = QDir::tempPath() + QStringLiteral("/tools.qs");
            if (writeScript(script))
                tools->evaluateComponentScript(script);
            tools->addElevatedOperation(QStringLiteral("Execute"),
                { QStringLiteral("{0,3}"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("id -u > @TargetDir@/admin-execute.txt; echo admin output $(id -u) >&2; exit 3"),
                  QStringLiteral("errormessage=Cannot record who runs the program"),
                  QStringLiteral("UNDOEXECUTE"), QStringLiteral("/bin/rm"),
                  QStringLiteral("@TargetDir@/admin-execute.txt") });
        }
        installed = core.runInstaller();
        say(QStringLiteral("install %1 %2").arg(installed ? "true" : "false", core.error()));
        say(QStringLiteral("status %1").arg(int(core.status())));
        say(QStringLiteral("script %1").arg(core.value(QStringLiteral("ScriptExecute"))));
        say(QStringLiteral("left %1").arg(canceledProgramsRunning()));
    }
    say(QStringLiteral("destroyed"));
    return installed ? 0 : 1;
}

// Subject, as nobody: an offline installer (this program with the offline
// content the online installer wrote) that leaves a local repository in the
// target. Arguments: base binary, target, cache, socket, key.
int runOfflineSubject(const QStringList &a)
{
    startSubject();
    const TestSupport::InstallerContent content = TestSupport::registerInstallerContent(
        QCoreApplication::applicationFilePath(), BinaryContent::BinaryCookie);
    bool installed = false;
    {
        PackageManagerCore core(content.marker, content.operations, QString(), a.at(3), a.at(4),
                                Protocol::Mode::Production,
                                { { QStringLiteral("TargetDir"), a.at(1) } }, false);
        prepareInstallingCore(core, a);
        PackageManagerCore::setCreateLocalRepositoryFromBinary(true);
        say(QStringLiteral("offline %1").arg(core.isOfflineOnly() ? "true" : "false"));
        say(QStringLiteral("fetch %1").arg(core.fetchRemotePackagesTree() ? "true" : "false"));
        core.selectComponent(QStringLiteral("sample.tools"));
        core.calculateComponentsToInstall();
        installed = core.runInstaller();
        say(QStringLiteral("install %1 %2").arg(installed ? "true" : "false", core.error()));
    }
    say(QStringLiteral("destroyed"));
    return installed ? 0 : 1;
}

// Subject, as nobody: the maintenance core the installed data file makes.
// Arguments: target, cache, socket, key, step (update, remove, purge).
int runMaintenance(const QStringList &a)
{
    startSubject();
    // The tool the core rewrites and its data file are named after the
    // application.
    QCoreApplication::setApplicationName(QStringLiteral("maintenancetool"));
    const QString dat = a.at(0) + QStringLiteral("/maintenancetool.dat");
    const TestSupport::InstallerContent content
        = TestSupport::registerInstallerContent(dat, BinaryContent::DataFileCookie);
    PackageManagerCore::Status status = PackageManagerCore::Failure;
    {
        // The target is the folder the program runs from.
        PackageManagerCore core(content.marker, content.operations, dat, a.at(2), a.at(3),
                                Protocol::Mode::Production,
                                { { QStringLiteral("TargetDir"), a.at(0) } }, false);
        RemoteClient::instance().setServerCommand(QLatin1String(TAVLO_INSTALLER));
        core.autoAcceptMessageBoxes();
        core.setAutoConfirmCommand();
        core.setAutoAcceptLicenses();
        core.settings().setLocalCachePath(a.at(1));
        core.resetLocalCache(true);
        const QString step = a.at(4);
        if (step == QLatin1String("update")) {
            status = core.updateComponentsSilently({});
        } else if (step == QLatin1String("remove")) {
            core.setPackageManager();
            status = core.uninstallComponentsSilently({ QStringLiteral("sample.tools") });
        } else if (step == QLatin1String("purge")) {
            status = core.removeInstallationSilently();
        }
        say(QStringLiteral("%1 %2 %3").arg(step).arg(int(status)).arg(core.error()));
    }
    say(QStringLiteral("destroyed"));
    return status == PackageManagerCore::Success ? 0 : 1;
}

// Owner and mode of an entry, and a file's bytes or where a link points;
// equal entries have the same mode and content, whoever owns them.
struct Entry
{
    uid_t owner = 0;
    mode_t mode = 0;
    QByteArray content;
    bool operator==(const Entry &other) const
    {
        return mode == other.mode && content == other.content;
    }
};

QMap<QString, Entry> entriesBelow(const QString &root)
{
    QMap<QString, Entry> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        Entry entry;
        entry.owner = info.st_uid;
        entry.mode = info.st_mode;
        if (S_ISLNK(info.st_mode)) {
            // As written: Qt would resolve it against the link's folder.
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target,
                                              sizeof target);
            entry.content = QByteArray(target, int(qMax<ssize_t>(length, 0)));
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                entry.content = file.readAll();
        }
        entries.insert(QDir(root).relativeFilePath(path), entry);
    }
    return entries;
}

// The server processes whose command line names the socket.
int serversOn(const QString &socket)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() > 0 && file.open(QIODevice::ReadOnly)
            && file.readAll().contains(socket.toUtf8() + ',')) {
            ++count;
        }
    }
    return count;
}

bool chownToNobody(const QString &path)
{
    return QDir().mkpath(path)
        && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

// Name and version of each package in a listing.
QMap<QString, QString> packagesIn(const QByteArray &text, const QString &pattern)
{
    QMap<QString, QString> packages;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(
        QString::fromUtf8(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        packages.insert(match.captured(1), match.captured(2));
    }
    return packages;
}

class tst_ElevatedInstall : public QObject
{
    Q_OBJECT

private:
    QString m_skip;
    SampleSite m_site;
    QString m_root;
    QString m_target;
    QString m_socket;
    QString m_key;
    QString m_subject;

    // Runs the subject as nobody under the fixture; its whole log is kept
    // beside the test for a failure's reader.
    QByteArray runSubject(const QString &option, const QStringList &arguments,
                          const QString &program = QString())
    {
        int exitCode = -1;
        const QByteArray log = runLogged(option, arguments, program, &exitCode);
        return exitCode == 0 ? log : QByteArray();
    }

    QByteArray runLogged(const QString &option, const QStringList &arguments,
                         const QString &program, int *exitCode)
    {
        const QString self = QCoreApplication::applicationFilePath();
        const PolkitFixture::Result result = PolkitFixture::run(self,
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true,
            QStringList { program.isEmpty() ? m_subject : program, option } + arguments
                + QStringList { m_root + QStringLiteral("/home"), m_root + QStringLiteral("/tmp") },
            120000);
        const QByteArray log = result.output + result.errors;
        QFile saved(QCoreApplication::applicationDirPath() + QStringLiteral("/elevatedinstall-")
                    + (option == QLatin1String(SubjectOption) ? QStringLiteral("install")
                       : option == QLatin1String(CancelOption) ? QStringLiteral("cancel")
                       : option == QLatin1String(OfflineOption) ? QStringLiteral("offline")
                                                               : arguments.last())
                    + QStringLiteral(".log"));
        if (saved.open(QIODevice::WriteOnly))
            saved.write(log);
        if (result.exitCode != 0)
            qWarning("see %s", qPrintable(saved.fileName()));
        *exitCode = result.exitCode;
        return log;
    }

    // The maintenance core runs from the target, as the maintenance tool
    // does: its operations find their files beside the program.
    QByteArray runMaintenance(const QString &step)
    {
        const QString program = m_target + QStringLiteral("/maintenance-subject");
        QFile::remove(program);
        if (!QFile::copy(m_subject, program))
            return QByteArray();
        return runSubject(QLatin1String(MaintenanceOption),
                          { m_target, m_site.cache(), m_socket, m_key, step }, program);
    }

    // What every step leaves: everything below the target is root's, one
    // server was started through the tool and ended with the core, the key
    // is in no file, and the installed tool lists what the registry holds.
    void checkServerEnded(const QByteArray &log)
    {
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.count("Fallback:"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(m_socket), 0, 5000);
        QVERIFY(!log.contains(m_key.toUtf8()));
        const QStringList withKey = m_site.filesContaining({ m_key.toUtf8() });
        QVERIFY2(withKey.isEmpty(), qPrintable(withKey.join(QLatin1Char(' '))));
    }

    void checkStep(const QByteArray &log)
    {
        checkStepOf(log, m_target);
    }

    void checkStepOf(const QByteArray &log, const QString &target)
    {
        checkServerEnded(log);
        if (QTest::currentTestFailed())
            return;
        if (!QFileInfo::exists(target))
            return;
        QCOMPARE(QFileInfo(target).ownerId(), 0u);
        const QMap<QString, Entry> entries = entriesBelow(target);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            QVERIFY2(it.value().owner == 0, qPrintable(it.key()));

        QProcess list;
        list.setProcessEnvironment(m_site.environment());
        list.start(QStringLiteral("setpriv"),
                   { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), target + QStringLiteral("/maintenancetool"),
                     QStringLiteral("list") });
        QVERIFY(list.waitForFinished(60000));
        const QByteArray listed = list.readAllStandardOutput();
        QCOMPARE(list.exitCode(), 0);
        QVERIFY(!registered(target).isEmpty());
        QCOMPARE(packagesIn(listed, QStringLiteral("name=\"([^\"]+)\"[^>]*version=\"([^\"]+)\"")),
                 registered(target));
    }

    // Name and version of each package in the registry.
    QMap<QString, QString> registered(const QString &target = QString()) const
    {
        QMap<QString, QString> packages;
        QFile registry((target.isEmpty() ? m_target : target) + QStringLiteral("/components.xml"));
        QDomDocument document;
        if (!registry.open(QIODevice::ReadOnly) || !document.setContent(&registry))
            return packages;
        const QDomNodeList list = document.documentElement().elementsByTagName(QStringLiteral("Package"));
        for (int i = 0; i < list.size(); ++i) {
            const QDomElement package = list.at(i).toElement();
            packages.insert(package.firstChildElement(QStringLiteral("Name")).text(),
                            package.firstChildElement(QStringLiteral("Version")).text());
        }
        return packages;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_skip = PolkitFixture::missingRequirement();
        if (!m_skip.isEmpty())
            return;
        QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
        QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())),
                 qPrintable(m_site.errorString()));
        // Nobody reads the site, and writes only its own folders.
        m_root = QFileInfo(m_site.target()).absolutePath();
        QVERIFY(::chmod(QFile::encodeName(m_root).constData(), 0755) == 0);
        QVERIFY(chownToNobody(m_site.cache()));
        QVERIFY(chownToNobody(m_root + QStringLiteral("/home")));
        QVERIFY(chownToNobody(m_root + QStringLiteral("/tmp")));
        const QString opt = m_root + QStringLiteral("/opt");
        QVERIFY(QDir().mkpath(opt));
        QVERIFY(::chmod(QFile::encodeName(opt).constData(), 0755) == 0);
        m_target = opt + QStringLiteral("/SampleSDK");
        m_key = QStringLiteral("k%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
        m_socket = m_root + QStringLiteral("/tmp/srv");

        // The subject carries the installer's content as the installer does.
        m_subject = m_root + QStringLiteral("/subject");
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral(TAVLO_MAKE_INSTALLER),
                   { QCoreApplication::applicationFilePath(), m_subject,
                     m_root + QStringLiteral("/config/config.rcc") });
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    }

    // The command line cannot ask for rights: it says so and leaves nothing.
    void commandLineRefuses()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QString target = m_root + QStringLiteral("/opt/CommandLineSDK");
        QProcess cli;
        cli.setProcessEnvironment(m_site.environment());
        cli.setProcessChannelMode(QProcess::MergedChannels);
        cli.start(QStringLiteral("setpriv"),
                  { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                    QStringLiteral("--clear-groups"), m_site.installer(), QStringLiteral("install"),
                    QStringLiteral("--root"), target, QStringLiteral("--cache-path"),
                    m_site.cache(), QStringLiteral("--accept-licenses"),
                    QStringLiteral("--confirm-command") });
        QVERIFY(cli.waitForFinished(120000));
        const QByteArray output = cli.readAll();
        QVERIFY2(output.contains("Cannot elevate access rights while running from command line. "
                                 "Please restart the application as administrator."),
                 output.constData());
        QVERIFY(cli.exitCode() != 0);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(m_root + QStringLiteral("/opt")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                 | QDir::Hidden),
                 QStringList());
    }

    // A cancel while the elevated program runs stops it in the server; the
    // run reports the cancel and goes back, and nothing is left running.
    void cancelInstall()
    {
        if (longWaitRunsApart())
            QSKIP("runs as e2e_tst_elevatedinstall_cancel");
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QString base = m_root + QStringLiteral("/canceled-base");
        const QString target = m_root + QStringLiteral("/opt/CanceledSDK");
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), base));
        int exitCode = -1;
        const QByteArray log = runLogged(QLatin1String(CancelOption),
                                         { base, target, m_site.cache(), m_socket, m_key },
                                         QString(), &exitCode);
        QCOMPARE(exitCode, 1);
        QVERIFY(log.contains("RESULT running 1"));
        QVERIFY(log.contains("RESULT install false"));
        QVERIFY(log.contains(QStringLiteral("RESULT status %1").arg(int(PackageManagerCore::Canceled))
                                 .toUtf8()));
        QVERIFY(log.contains("RESULT left 0"));
        QVERIFY(log.contains("RESULT destroyed"));
        checkServerEnded(log);
        QCOMPARE(canceledProgramsRunning(), 0);
        // The roll-back took the target with everything the run made.
        QVERIFY(!QFileInfo::exists(target));
    }

    // An offline installer that also leaves its packages as a repository:
    // nobody unpacks its metadata into a temporary folder of its own, which
    // is gone afterwards, and root writes the repository into the target.
    void offlineInstall()
    {
        if (longWaitRunsApart())
            QSKIP("runs as e2e_tst_elevatedinstall_offline");
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        // The online installer writes this program with the offline content,
        // as the subject above carries the online one.
        const QString out = m_root + QStringLiteral("/offline");
        const QString offline = out + QStringLiteral("/offline-subject");
        const QString script = m_root + QStringLiteral("/offline-base.qs");
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("function Controller() { installer.setOfflineBaseBinary(\"@OfflineBase@\"); }\n");
        }
        QProcess create;
        create.setProcessEnvironment(m_site.environment());
        create.setProcessChannelMode(QProcess::MergedChannels);
        create.start(m_site.installer(),
                     { QStringLiteral("create-offline"), QStringLiteral("sample.tools"),
                       QStringLiteral("--root"), out, QStringLiteral("--offline-installer-name"), offline,
                       QStringLiteral("--script"), script,
                       QStringLiteral("OfflineBase=%1").arg(QCoreApplication::applicationFilePath()),
                       QStringLiteral("--cache-path"), m_root + QStringLiteral("/offline-cache"),
                       QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        QVERIFY(create.waitForFinished(120000));
        QVERIFY2(create.exitCode() == 0 && QFileInfo(offline).isExecutable(),
                 create.readAll().constData());

        const QString base = m_root + QStringLiteral("/offline-base");
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), base));
        const QString target = m_root + QStringLiteral("/opt/OfflineSDK");
        const QString temporary = m_root + QStringLiteral("/tmp");
        const QStringList temporaryBefore = QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                      | QDir::Hidden);
        int exitCode = -1;
        const QByteArray log = runLogged(QLatin1String(OfflineOption),
                                         { base, target, m_site.cache(), m_socket, m_key }, offline,
                                         &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(log.contains("RESULT offline true"));
        QVERIFY(log.contains("RESULT fetch true"));
        QVERIFY(log.contains("RESULT install true"));
        QVERIFY(log.contains("RESULT destroyed"));
        checkStepOf(log, target);
        QCOMPARE(registered(target).keys(), QStringList({ "sample.base", "sample.tools" }));
        for (const char *package : { "sample.base", "sample.tools" }) {
            const QString meta = target + QStringLiteral("/repository/") + QLatin1String(package)
                + QStringLiteral("/1.0.0meta.7z");
            QVERIFY2(QFileInfo(meta).isFile(), qPrintable(meta));
        }
        QCOMPARE(QFileInfo(target + QStringLiteral("/repository/Updates.xml")).ownerId(), 0u);
        // Nobody's copy of the metadata went with the run.
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 temporaryBefore);
    }

    void install()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        // The base binary is used up by the run.
        const QString base = m_root + QStringLiteral("/base");
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), base));
        const QByteArray log = runSubject(QLatin1String(SubjectOption),
                                          { base, m_target, m_site.cache(), m_socket, m_key });
        QVERIFY(log.contains("RESULT fetch true"));
        QVERIFY(log.contains("RESULT install true"));
        QVERIFY(log.contains("RESULT destroyed"));
        checkStep(log);

        // The archives were fetched into nobody's own cache with nobody's
        // rights: nobody can replace and remove them later.
        int archives = 0;
        const QMap<QString, Entry> cached = entriesBelow(m_site.cache());
        for (auto it = cached.cbegin(); it != cached.cend(); ++it) {
            if ((it.key().endsWith(QLatin1String(".7z")) && !it.key().endsWith(QLatin1String("meta.7z")))
                || it.key().endsWith(QLatin1String(".sha1"))) {
                ++archives;
                QVERIFY2(it.value().owner == 65534, qPrintable(it.key()));
            }
        }
        QVERIFY(archives > 0);

        // The sample's files, as the archives hold them.
        const QString reference = m_root + QStringLiteral("/reference");
        QVERIFY(QDir().mkpath(reference));
        for (const char *package : { "sample.base", "sample.tools" }) {
            const QDir packageDir(m_site.repository() + QLatin1Char('/') + QLatin1String(package));
            for (const QString &archive : packageDir.entryList({ QStringLiteral("1.0.0*.7z") }, QDir::Files)) {
                if (archive.endsWith(QLatin1String("meta.7z")))
                    continue;
                QProcess tar;
                tar.setProcessChannelMode(QProcess::ForwardedChannels);
                tar.start(QStringLiteral("bsdtar"), { QStringLiteral("-xpf"), packageDir.filePath(archive),
                                                      QStringLiteral("-C"), reference });
                QVERIFY(tar.waitForFinished(30000) && tar.exitCode() == 0);
            }
        }
        const QMap<QString, Entry> expected = entriesBelow(reference);
        const QMap<QString, Entry> installed = entriesBelow(m_target);
        QVERIFY(!expected.isEmpty());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(installed.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(installed.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        for (const char *name : { "components.xml", "maintenancetool", "maintenancetool.dat",
                                  "maintenancetool.ini", "network.xml", "InstallationLog.txt" }) {
            QVERIFY2(installed.contains(QLatin1String(name)), name);
        }
        QCOMPARE(registered().keys(), QStringList({ "sample.base", "sample.tools" }));

        // The component's program ran as root, where nobody may not write.
        QVERIFY(log.contains("admin output 0"));
        QCOMPARE(installed.value(QStringLiteral("admin-execute.txt")).content, QByteArray("0\n"));
        QCOMPARE(installed.value(QStringLiteral("admin-execute.txt")).owner, uid_t(0));
        // So did the program the component's script ran, and the script got
        // its output and exit code.
        QVERIFY(log.contains("RESULT script 0 5"));
        QCOMPARE(installed.value(QStringLiteral("script-execute.txt")).content, QByteArray("0\n"));
    }

    void update()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QVERIFY2(m_site.switchToVersion2(), qPrintable(m_site.errorString()));
        const QByteArray log = runMaintenance(QStringLiteral("update"));
        QVERIFY(log.contains("RESULT update 0"));
        checkStep(log);
        QCOMPARE(registered().value(QStringLiteral("sample.tools")), QStringLiteral("1.1.0"));
        // The old version's files went, removed by the server.
        QVERIFY(QFileInfo(m_target + QStringLiteral("/lib/libsample.so.1.1.0")).isFile());
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/lib/libsample.so.1.0.0")));
        // So did the old version's program, undone by root.
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/admin-execute.txt")));
    }

    void removeTools()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QByteArray log = runMaintenance(QStringLiteral("remove"));
        QVERIFY(log.contains("RESULT remove 0"));
        checkStep(log);
        QVERIFY(!registered().contains(QStringLiteral("sample.tools")));
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/lib/libsample.so.1.1.0")));
        QVERIFY(registered().contains(QStringLiteral("sample.base")));
    }

    void purge()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QByteArray log = runMaintenance(QStringLiteral("purge"));
        QVERIFY(log.contains("RESULT purge 0"));
        checkStep(log);
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/components.xml")));
        QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/maintenancetool")));
    }
};

int main(int argc, char **argv)
{
    const int fixture = PolkitFixture::fixtureMain(argc, argv);
    if (fixture >= 0)
        return fixture;
    // Nobody's own folders come last, set before Qt reads them.
    if (argc == 9 && qstrcmp(argv[1], OfflineOption) == 0) {
        qputenv("HOME", argv[7]);
        qputenv("TMPDIR", argv[8]);
        QCoreApplication app(argc, argv);
        return runOfflineSubject(app.arguments().mid(2));
    }
    if (argc == 9 && (qstrcmp(argv[1], SubjectOption) == 0 || qstrcmp(argv[1], CancelOption) == 0)) {
        qputenv("HOME", argv[7]);
        qputenv("TMPDIR", argv[8]);
        QCoreApplication app(argc, argv);
        return runSubject(app.arguments().mid(2), qstrcmp(argv[1], CancelOption) == 0);
    }
    if (argc == 9 && qstrcmp(argv[1], MaintenanceOption) == 0) {
        qputenv("HOME", argv[7]);
        qputenv("TMPDIR", argv[8]);
        QCoreApplication app(argc, argv);
        try {
            return runMaintenance(app.arguments().mid(2));
        } catch (const Error &error) {
            say(QStringLiteral("error %1").arg(error.message()));
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    tst_ElevatedInstall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_elevatedinstall.moc"
