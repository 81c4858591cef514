/*
 * Tests PackageManagerCore from its construction to its end: run modes, variables, paths, status,
 * stored operations, administrator rights, the log and the services for scripts. The executable
 * plays two parts: main() runs the tests, or, when started with --helper, a single mode of
 * runHelper(). Tests use that second process where the outcome depends on the user it runs as, on
 * its temporary folder, or on how a core ends, and compare what it prints and leaves on disk. A
 * maintenance tool's core looks for its registry while it is being constructed, so a test has to
 * write components.xml and announce expected messages before it calls makeCore().
 */
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarycontent.h"
#include "errors.h"
#include "globals.h"
#include "licenseoperation.h"
#include "localpackagehub.h"
#include "protocol.h"
#include "metadatajob.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"
#include "sysinfo.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"
#include "verbosewriter.h"

#include "nobodyaccess.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

// Typed as qint64 because QTest wants the type of a row value to match the type of its column; the
// tables below stream these straight into qint64 columns.
const qint64 Installer = BinaryMarker::Installer;
const qint64 Uninstaller = BinaryMarker::Uninstaller;
const qint64 Updater = BinaryMarker::Updater;
const qint64 PackageManager = BinaryMarker::PackageManager;

// Takes the arguments in another order than the constructor does, so that the marker and the
// parameters come first and the rest can be left to their defaults.
std::unique_ptr<PackageManagerCore> makeCore(qint64 marker,
                                             const QHash<QString, QString> &params = {},
                                             const QList<OperationBlob> &operations = {},
                                             bool commandLine = false,
                                             Protocol::Mode mode = Protocol::Mode::Production)
{
    return std::make_unique<PackageManagerCore>(marker, operations, QString(), QString(),
                                                QString(), mode, params, commandLine);
}

// For an installer started as root this value loses against the admin target, as
// targetDirectoryFromAdminRights() shows. Such a test has to call setValue() on the finished core
// instead.
QHash<QString, QString> targetIn(const QString &dir)
{
    return { { QStringLiteral("TargetDir"), dir } };
}

// Writes the registry that a maintenance tool's core reads at its start. A failed QVERIFY in here
// marks the test as failed but returns from this function only, so the caller goes on.
void writeComponentsXml(const QString &path, const QStringList &packages)
{
    if (packages.isEmpty()) {
        // The registry writes no file for no packages; a tool that removed
        // its last package still has one.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Packages><ApplicationName>Core SDK</ApplicationName>"
                   "<ApplicationVersion>1.0.0</ApplicationVersion></Packages>\n");
        return;
    }
    LumoUpdater::LocalPackageHub hub;
    hub.setFileName(path);
    hub.setApplicationName(QStringLiteral("Core SDK"));
    hub.setApplicationVersion(QStringLiteral("1.0.0"));
    for (const QString &name : packages) {
        hub.addPackage(name, QStringLiteral("1.0"), name, { QString(), false }, QString(), 0, {}, {},
                       false, false, 0, QString(), true, false, QString());
    }
    QVERIFY(hub.writeToDisk());
}

// Serializes an operation that is not performed, so the folder need not exist. The component value
// travels inside the XML, and the start-up check later compares it with the registry. No core is
// needed to create the operation, hence the null argument.
OperationBlob mkdirBlob(const QString &dir, const QString &component)
{
    std::unique_ptr<LumoUpdater::UpdateOperation> operation(
        LumoUpdater::UpdateOperationFactory::instance().create(QStringLiteral("Mkdir"), nullptr));
    operation->setArguments({ dir });
    operation->setValue(QStringLiteral("component"), component);
    return OperationBlob(QStringLiteral("Mkdir"), operation->toXml().toString());
}

// Writes the operations into a maintenance tool data file and reads them back
// the way the application does at start.
QList<OperationBlob> throughDataFile(const QString &path, const QList<OperationBlob> &operations)
{
    {
        // The inner block closes the file, and with that flushes it, before the same path is
        // opened again for reading.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        BinaryContent::writeBinaryContent(&out, operations, ResourceCollectionManager(),
                                          Uninstaller, BinaryContent::DataFileCookie);
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QList<OperationBlob> read;
    qint64 marker = 0;
    // The cookie has to be the one used for writing. The marker is read because the function hands
    // it out, but it plays no part in the result; no resources are collected.
    BinaryContent::readBinaryContent(&in, &read, nullptr, &marker, BinaryContent::DataFileCookie);
    return read;
}

// Helper modes, run in a second process of this binary.
int runHelper(const QStringList &args)
{
    // An absent argument reads as an empty string through value(), so a call without a mode falls
    // through to the return value 2 at the end, as an unknown mode does.
    const QString mode = args.value(0);
    if (mode == QLatin1String("gain")) {
        // gain <commandline 0|1> <protocol mode>
        auto core = makeCore(Installer, {}, {}, args.value(1) == QLatin1String("1"),
                             Protocol::Mode(args.value(2).toInt()));
        // Both outcomes are printed and both end with exit code 0, so the caller tells them apart
        // by the text. A nonzero code is left to mean that the helper itself went wrong.
        try {
            const bool gained = core->gainAdminRights();
            // Two numbers: what the call returned, and whether the core then says it holds the
            // rights. Success therefore reads "gained 1 1".
            std::printf("gained %d %d\n", int(gained), int(core->hasAdminRights()));
            core->dropAdminRights();
        } catch (const Error &error) {
            std::printf("error %s\n", qPrintable(error.message()));
        }
        return 0;
    }
    if (mode == QLatin1String("log")) {
        // log <marker> <cancel 0|1> <target> <logged 0|1> <named 0|1>: named
        // asks for the kept log's name before the end, as the finished page
        // does, and prints it.
        auto core = makeCore(args.value(1).toLongLong(), targetIn(args.value(3)));
        // Beats the admin target of an installer started as root.
        core->setValue(QStringLiteral("TargetDir"), args.value(3));
        // Logged before the cancellation and before the name is asked for, so the three switches
        // can be combined freely while the order of the steps stays the same.
        if (args.value(4) == QLatin1String("1"))
            VerboseWriter::instance()->appendLine(QStringLiteral("a line for the log"));
        if (args.value(2) == QLatin1String("1"))
            core->setCanceled();
        if (args.value(5) == QLatin1String("1"))
            std::printf("named %s\n", qPrintable(core->keptLogFileName()));
        // The end of the core is the step under test: the log is written or kept while it is
        // destroyed, so it has to be gone before the helper returns.
        core.reset();
        return 0;
    }
    if (mode == QLatin1String("log-unwritable")) {
        // An installer run by a user who cannot write the target: the plain
        // write fails and the elevated retry cannot gain rights headless.
        auto core = makeCore(Installer, targetIn(args.value(1)), {}, true);
        qCDebug(lcInstallerInstallLog) << "a line for the log";
        // The failing write happens inside this call. The line printed after it appears only if
        // neither an exception nor an abort ended the process here.
        core.reset();
        std::printf("survived\n");
        return 0;
    }
    return 2;
}

QString runAsNobody(const QStringList &helperArgs, bool *ran)
{
    *ran = false;
    // There are three outcomes for the caller. An empty result with ran still false means the run
    // was not possible here and the test may skip; text with ran false is the failure to report;
    // ran true comes with the trimmed standard output.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Only root may switch to another user, so without it there is no point in starting setpriv.
    if (setpriv.isEmpty() || ::geteuid() != 0)
        return QString();
    QProcess process;
    // The group is switched and the supplementary groups are dropped as well; otherwise the helper
    // would keep root's groups and could reach files through them.
    process.start(setpriv, QStringList { QStringLiteral("--reuid=nobody"),
                                         QStringLiteral("--regid=nogroup"),
                                         QStringLiteral("--clear-groups"),
                                         QCoreApplication::applicationFilePath(),
                                         QStringLiteral("--helper") } + helperArgs);
    // Covers a failed start, a run of more than 30 seconds and a crash. The error output then says
    // more than the unfinished standard output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return QString::fromLocal8Bit(process.readAllStandardError());
    *ran = process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The helper's standard output goes to output when given; a temporary
// folder of its own, when given, keeps what it leaves there apart.
int runHelperProcess(const QStringList &helperArgs, QString *output = nullptr,
                     const QString &temporaryFolder = QString())
{
    QProcess process;
    if (!temporaryFolder.isEmpty()) {
        // Starts from the full environment and replaces one entry, because setProcessEnvironment()
        // replaces the whole set. On Unix, QDir::tempPath() follows TMPDIR, which sends the
        // helper's temporary files to the given folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList { QStringLiteral("--helper") } + helperArgs);
    // The value -1 stands for no start, a timeout or a crash and cannot be mistaken for the
    // helper's own codes 0 and 2.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
}

} // namespace

// Each test builds its own cores, so they share only the process: its environment, the logging
// rules set in initTestCase() and the operation factory, where a registered operation stays known
// to the tests that follow.
class tst_PackageManagerCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without this rule debug lines of the category could be filtered out. It holds for this
        // process only; a helper process does not run initTestCase().
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
        QVERIFY(m_home.isValid());
        // Set before the first core exists, so that settings and other files kept below the home
        // directory go to a folder that is removed at the end. Helper processes inherit the
        // variable.
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void runModes_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<bool>("installer");
        QTest::addColumn<bool>("uninstaller");
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("packageManager");
        // One flag is true in each row: the four modes exclude each other.
        QTest::newRow("installer") << Installer << true << false << false << false;
        QTest::newRow("uninstaller") << Uninstaller << false << true << false << false;
        QTest::newRow("updater") << Updater << false << false << true << false;
        QTest::newRow("package manager") << PackageManager << false << false << false << true;
    }
    void runModes()
    {
        QFETCH(qint64, marker);
        QFETCH(bool, installer);
        QFETCH(bool, uninstaller);
        QFETCH(bool, updater);
        QFETCH(bool, packageManager);

        QTemporaryDir target;
        // Gives the maintenance modes an empty but readable registry. Without the file their
        // start-up check would set the status to Failure, and the first comparison below would not
        // hold.
        writeComponentsXml(target.filePath(QStringLiteral("components.xml")), {});
        auto core = makeCore(marker, targetIn(target.path()));
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
        QCOMPARE(core->isInstaller(), installer);
        QCOMPARE(core->isUninstaller(), uninstaller);
        QCOMPARE(core->isUpdater(), updater);
        QCOMPARE(core->isPackageManager(), packageManager);
        // An uninstaller is not a maintainer in this sense; only the updater and the package
        // manager are.
        QCOMPARE(core->isMaintainer(), updater || packageManager);
        QVERIFY(!core->isOfflineGenerator());
        QVERIFY(!core->isUserSetBinaryMarker());

        QCOMPARE(core->value(QStringLiteral("FrameworkVersion")), QStringLiteral("4.11.0"));
        QCOMPARE(core->value(QStringLiteral("TAVLO_VERSION_STR")), QStringLiteral("4.11.0"));
        QCOMPARE(core->value(QStringLiteral("os")), QStringLiteral("x11"));
        QCOMPARE(core->value(QStringLiteral("ApplicationsDir")), QStringLiteral("/opt"));
        QCOMPARE(core->value(QStringLiteral("ProductName")), QStringLiteral("Core SDK"));
        QCOMPARE(core->value(QStringLiteral("Title")), QStringLiteral("Core SDK Setup"));
        // These two variables exist only in an installer, so for the other three modes the
        // expected answer is false.
        QCOMPARE(core->containsValue(QStringLiteral("StartMenuDir")), installer);
        QCOMPARE(core->containsValue(QStringLiteral("TargetConfigurationFile")), installer);
    }

    // Every switch of mode or supplement announces the marker in force.
    void switchingModes()
    {
        auto core = makeCore(Installer);
        // Created after the core, so it records the switches made below and nothing from the
        // construction.
        QSignalSpy markers(core.get(), &PackageManagerCore::installerBinaryMarkerChanged);

        core->setUpdater();
        QVERIFY(core->isUpdater() && core->isMaintainer());
        core->setPackageManager();
        QVERIFY(core->isPackageManager());
        // A supplement is laid over the marker and does not replace it: the core remains a package
        // manager and announces that marker again. The package viewer then takes the place of the
        // offline generator, as a core has one supplement at a time.
        core->setOfflineGenerator();
        QVERIFY(core->isOfflineGenerator() && core->isPackageManager());
        core->setPackageViewer();
        QVERIFY(core->isPackageViewer() && !core->isOfflineGenerator());
        core->resetBinaryMarkerSupplement();
        core->setUninstaller();
        core->setUserSetBinaryMarker(Updater);
        QVERIFY(core->isUserSetBinaryMarker() && core->isUpdater());
        core->setInstaller();

        // One entry for each of the eight calls. The package manager appears four times: for its
        // own switch, for the two supplements and for the reset of the supplement. A signal is
        // sent even though the marker stays the same.
        const QList<qint64> expected { Updater, PackageManager, PackageManager, PackageManager,
                                       PackageManager, Uninstaller, Updater, Installer };
        QCOMPARE(markers.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(markers.at(i).at(0).toLongLong(), expected.at(i));
    }

    // Tests run as root: an installer then installs to the admin target.
    void targetDirectoryFromAdminRights()
    {
        // Compares the effective user, the one that decides about rights; the expected paths below
        // are not given to an ordinary user.
        if (::geteuid() != 0)
            QSKIP("The admin target applies only to a process with administrator rights.");
        auto installer = makeCore(Installer);
        QCOMPARE(installer->value(QStringLiteral("TargetDir")), QStringLiteral("/opt/CoreSDK"));

        // Not even a name=value argument beats it for an installer ...
        auto given = makeCore(Installer, targetIn(QStringLiteral("/srv/given")));
        QCOMPARE(given->value(QStringLiteral("TargetDir")), QStringLiteral("/opt/CoreSDK"));

        // ... but it does for a maintenance tool.
        auto maintenance = makeCore(PackageManager, targetIn(QStringLiteral("/srv/given")));
        QCOMPARE(maintenance->value(QStringLiteral("TargetDir")), QStringLiteral("/srv/given"));
    }

    // Checks that a variable is expanded when read and announced: @TargetDir@/doc comes out as
    // /srv/sdk/doc in the signal, in value() and in replaceVariables(). key() goes the other way
    // and finds the name by the expanded text.
    void setValueReplacesAndSignalsOnce()
    {
        auto core = makeCore(PackageManager, targetIn(QStringLiteral("/srv/sdk")));
        QSignalSpy changes(core.get(), &PackageManagerCore::valueChanged);

        core->setValue(QStringLiteral("Docs"), QStringLiteral("@TargetDir@/doc"));
        core->setValue(QStringLiteral("Docs"), QStringLiteral("@TargetDir@/doc"));
        // The second call sets what is already there and stays silent. If it signalled too, a
        // listener that sets the same value again could go round in circles.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toString(), QStringLiteral("Docs"));
        QCOMPARE(changes.first().at(1).toString(), QStringLiteral("/srv/sdk/doc"));
        QCOMPARE(core->value(QStringLiteral("Docs")), QStringLiteral("/srv/sdk/doc"));
        QCOMPARE(core->key(QStringLiteral("/srv/sdk/doc")), QStringLiteral("Docs"));
        QCOMPARE(core->replaceVariables(QStringList { QStringLiteral("@Docs@"), QStringLiteral("x") }),
                 (QStringList { QStringLiteral("/srv/sdk/doc"), QStringLiteral("x") }));

        // A configuration key reads as a value but is no variable.
        QCOMPARE(core->value(QStringLiteral("MaintenanceToolName")), QStringLiteral("mt"));
        QVERIFY(!core->containsValue(QStringLiteral("MaintenanceToolName")));
        QVERIFY(core->containsValue(QStringLiteral("Docs")));
        QCOMPARE(core->value(QStringLiteral("Missing"), QStringLiteral("fallback")),
                 QStringLiteral("fallback"));
        QCOMPARE(core->values(QStringLiteral("Missing"), { QStringLiteral("a") }),
                 QStringList { QStringLiteral("a") });
    }

    void paths()
    {
        auto installer = makeCore(Installer);
        // Set after construction, because an installer running as root would not take it as a
        // parameter.
        installer->setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/sdk"));
        QCOMPARE(installer->maintenanceToolName(), QStringLiteral("/opt/sdk/mt"));
        // Without a name of its own the offline binary is called after the application and the
        // current day in ISO form, below the target directory.
        QCOMPARE(installer->offlineBinaryName(), QStringLiteral("/opt/sdk/%1_offline-%2")
                 .arg(QCoreApplication::applicationName(),
                      QDate::currentDate().toString(Qt::ISODate)));
        // A name without a path is expanded first and then placed below the target:
        // @ProductName@-offline becomes /opt/sdk/Core SDK-offline.
        installer->setOfflineBinaryName(QStringLiteral("@ProductName@-offline"));
        QCOMPARE(installer->offlineBinaryName(), QStringLiteral("/opt/sdk/Core SDK-offline"));
        // A full path stays as it is instead of landing below the target.
        installer->setOfflineBinaryName(QStringLiteral("/srv/out/../out/offline"));
        QCOMPARE(installer->offlineBinaryName(), QStringLiteral("/srv/out/offline"));
        QCOMPARE(installer->installerBinaryPath(), QCoreApplication::applicationFilePath());
        QVERIFY(installer->localInstallerBinaryUsed());

        // An installer names the tool it is going to write after the configuration, here mt. A
        // maintenance tool already is that file and answers with the name of the running
        // application.
        auto maintenance = makeCore(PackageManager, targetIn(QStringLiteral("/opt/sdk")));
        QCOMPARE(maintenance->maintenanceToolName(),
                 QStringLiteral("/opt/sdk/") + QCoreApplication::applicationName());
        QVERIFY(!maintenance->isOfflineOnly());
    }

    // The registry path shows in the failure of a maintenance tool whose
    // components.xml is missing.
    void componentsXmlPath_data()
    {
        QTest::addColumn<QString>("targetDir");
        QTest::addColumn<QString>("configurationFile");
        QTest::addColumn<QString>("expected");
        // The path is cleaned as text, so neither /opt/x nor /opt/y has to exist: x/.. cancels out
        // and leaves /opt/y/components.xml.
        QTest::newRow("cleaned") << "/opt/x/../y" << "" << "/opt/y/components.xml";
        QTest::newRow("trailing slash") << "/opt/y/" << "" << "/opt/y/components.xml";
        QTest::newRow("own name") << "/opt/y" << "reg.xml" << "/opt/y/reg.xml";
        // An absolute name takes the place of the whole path; the target directory is then not put
        // in front.
        QTest::newRow("absolute name") << "/opt/y" << "/var/reg.xml" << "/var/reg.xml";
    }
    void componentsXmlPath()
    {
        QFETCH(QString, targetDir);
        QFETCH(QString, configurationFile);
        QFETCH(QString, expected);

        QHash<QString, QString> params = targetIn(targetDir);
        // When the parameter is left out the core falls back to components.xml, which the first
        // two rows rely on.
        if (!configurationFile.isEmpty())
            params.insert(QStringLiteral("TargetConfigurationFile"), configurationFile);
        const QString text = QStringLiteral("Failure to read packages from %1.").arg(expected);
        // Once by the start-up check, once by the call here.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        auto core = makeCore(PackageManager, params);
        // A registry that cannot be read gives an empty result and not an exception; the reason is
        // found in status() and error().
        QVERIFY(core->localInstalledPackages().isEmpty());
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QCOMPARE(core->error(), text);
    }

    void statusSignalsOnChangeOnly()
    {
        QTemporaryDir target;
        const QString text = QStringLiteral("Failure to read packages from %1.")
            .arg(QDir(target.path()).absoluteFilePath(QStringLiteral("components.xml")));
        // The start-up check of a maintenance tool already meets the missing file.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        auto core = makeCore(PackageManager, targetIn(target.path()));
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        // Created after the start-up check has already failed, so that first change to Failure is
        // not among the counted signals.
        QSignalSpy statuses(core.get(), &PackageManagerCore::statusChanged);

        // reset() is silent and keeps the text.
        core->reset();
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
        QCOMPARE(core->error(), text);
        QCOMPARE(statuses.size(), 0);

        // The same failure twice: one signal, two warnings.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        core->localInstalledPackages();
        core->localInstalledPackages();
        // After reset() the first call goes from Unfinished to Failure and signals. The second
        // finds Failure already set and only warns again.
        QCOMPARE(statuses.size(), 1);
        QCOMPARE(statuses.first().at(0).value<PackageManagerCore::Status>(),
                 PackageManagerCore::Failure);
        QVERIFY(!core->finishedWithSuccess());

        QSignalSpy interrupted(core.get(), &PackageManagerCore::installationInterrupted);
        // Replaces the failure by Canceled and clears its text, which reset() had left alone. This
        // is the second change of status, so the spy ends at 2.
        core->interrupt();
        QCOMPARE(core->status(), PackageManagerCore::Canceled);
        QVERIFY(core->error().isEmpty());
        QCOMPARE(interrupted.size(), 1);
        QCOMPARE(statuses.size(), 2);
    }

    // An interrupt is not undone by what comes after it: no fetch or run
    // starts and sets the status running again, until reset().
    void interruptedCoreStartsNothing()
    {
        auto core = makeCore(Installer);
        // A folder that no step may create. Its absence is checked after the run, which shows that
        // the installer did not get as far as touching the disk.
        core->setValue(QStringLiteral("TargetDir"), QDir::tempPath() + QStringLiteral("/never-made"));
        core->interrupt();
        QVERIFY(core->isInterrupted());
        QSignalSpy started(core.get(), &PackageManagerCore::installationStarted);
        QVERIFY(!core->fetchRemotePackagesTree());
        QCOMPARE(core->status(), PackageManagerCore::Canceled);
        QVERIFY(!core->runInstaller());
        QCOMPARE(core->status(), PackageManagerCore::Canceled);
        QCOMPARE(started.size(), 0);
        // Tells that the refused run did not pass the point from which it counts as committed;
        // together with the missing start signal it shows that the run ended before any work.
        QVERIFY(!core->isRunCommitted());
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/never-made")));

        // Clears the interrupt along with the status; setting only the status back would leave the
        // core refusing every later fetch or run.
        core->reset();
        QVERIFY(!core->isInterrupted());
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
    }

    void installerHasNoRegistry()
    {
        // An announced message has to arrive or the test fails, so this line also checks that the
        // sanity check runs for an installer, where there is nothing to compare.
        QTest::ignoreMessage(QtDebugMsg, "Operations sanity check succeeded.");
        auto core = makeCore(Installer);
        // The same call makes a maintenance tool without components.xml fail. An installer has
        // nothing installed yet, so an empty result is the right answer and the status stays as it
        // was.
        QVERIFY(core->localInstalledPackages().isEmpty());
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
    }

    // Stored operations come back from a data file through the factory; the
    // start-up check compares their components with the registry.
    void storedOperations()
    {
        QTemporaryDir target;
        // The registry lists A and B, while the stored operations that can be loaded belong to A
        // and C. B is therefore reported as having no operations, and C as having operations but
        // no package.
        writeComponentsXml(target.filePath(QStringLiteral("components.xml")),
                           { QStringLiteral("A"), QStringLiteral("B") });
        const QList<OperationBlob> stored = throughDataFile(target.filePath(QStringLiteral("mt.dat")), {
            mkdirBlob(target.filePath(QStringLiteral("a")), QStringLiteral("A")),
            OperationBlob(QStringLiteral("NoSuchOperation"), QStringLiteral("<operation/>")),
            OperationBlob(QStringLiteral("Mkdir"), QStringLiteral("<not xml")),
            mkdirBlob(target.filePath(QStringLiteral("c")), QStringLiteral("C")),
        });
        // All four come back, the unusable two included: the data file carries names and XML as
        // plain text, and they are judged only when the core turns them into operations.
        QCOMPARE(stored.size(), 4);

        // An unknown name and unreadable XML each cost one operation and one warning; loading goes
        // on with the next blob.
        QTest::ignoreMessage(QtWarningMsg, "Failed to load unknown operation \"NoSuchOperation\"");
        QTest::ignoreMessage(QtWarningMsg, "Failed to load XML for operation \"Mkdir\"");
        QTest::ignoreMessage(QtCriticalMsg, "Operations missing for installed packages QList(\"B\")");
        QTest::ignoreMessage(QtCriticalMsg, "Orphaned operations QList(\"C\")");
        QTest::ignoreMessage(QtCriticalMsg, "Your installation seems to be corrupted. Please "
            "consider re-installing from scratch, remove the packages from components.xml which "
            "operations are missing, or reinstall the packages.");
        auto core = makeCore(Uninstaller, targetIn(target.path()), stored);
        // The core stays usable.
        QCOMPARE(core->localInstalledPackages().keys(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
    }

    void storedOperationsMatchingRegistry()
    {
        QTemporaryDir target;
        writeComponentsXml(target.filePath(QStringLiteral("components.xml")), { QStringLiteral("A") });
        // One operation for A and one registered package A: neither list has anything the other
        // lacks, so the check reports success and the status is untouched.
        const QList<OperationBlob> stored = throughDataFile(target.filePath(QStringLiteral("mt.dat")), {
            mkdirBlob(target.filePath(QStringLiteral("a")), QStringLiteral("A")),
        });
        QTest::ignoreMessage(QtDebugMsg, "Operations sanity check succeeded.");
        auto core = makeCore(PackageManager, targetIn(target.path()), stored);
        QCOMPARE(core->status(), PackageManagerCore::Unfinished);
    }

    // Installations made before each component had a licence folder of its
    // own keep them all in Licenses: removing a component there leaves a
    // file that another installed component still names.
    void licensesOfOlderInstallations_data()
    {
        QTest::addColumn<QString>("otherDirectory"); // where B's licence operation wrote
        QTest::addColumn<QString>("otherFile");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<bool>("kept");
        QTest::newRow("named by another installed component") << "Licenses" << "copyright.txt"
                                                              << QStringList { "A", "B" } << true;
        // B's file has the same name but lies in Licenses/B. The full path counts, so A's copy
        // goes.
        QTest::newRow("the other one keeps its own folder") << "Licenses/B" << "copyright.txt"
                                                            << QStringList { "A", "B" } << false;
        QTest::newRow("the other one names another file") << "Licenses" << "terms.txt"
                                                          << QStringList { "A", "B" } << false;
    }

    void licensesOfOlderInstallations()
    {
        QFETCH(QString, otherDirectory);
        QFETCH(QString, otherFile);
        QFETCH(QStringList, registered);
        QFETCH(bool, kept);
        // Has to come before makeCore(): the core creates its stored operations through the
        // factory, and an unregistered name would be dropped with a warning.
        LumoUpdater::UpdateOperationFactory::instance().registerProduct<LicenseOperation>(
            QStringLiteral("License"));

        QTemporaryDir target;
        const QString licenses = target.filePath(QStringLiteral("Licenses"));
        // Creates Licenses in every row, since the other directory is either that folder or one
        // below it. The files written next need it.
        QVERIFY(QDir().mkpath(target.filePath(otherDirectory)));
        for (const QString &file : { QStringLiteral("copyright.txt"), QStringLiteral("a-only.txt") }) {
            QFile licence(licenses + u'/' + file);
            QVERIFY(licence.open(QIODevice::WriteOnly));
        }
        writeComponentsXml(target.filePath(QStringLiteral("components.xml")), registered);
        // Builds a stored licence operation without performing it. The keys of the map are the
        // file names that an undo looks at; the folder comes from the argument.
        const auto blob = [](const QString &dir, const QString &component, const QStringList &files) {
            LicenseOperation operation;
            operation.setArguments({ dir });
            operation.setValue(QStringLiteral("component"), component);
            QVariantMap texts;
            for (const QString &file : files)
                texts.insert(file, QStringLiteral("text"));
            operation.setValue(QStringLiteral("licenses"), texts);
            return OperationBlob(QStringLiteral("License"), operation.toXml().toString());
        };
        QTest::ignoreMessage(QtDebugMsg, "Operations sanity check succeeded.");
        auto core = makeCore(PackageManager, targetIn(target.path()), {
            blob(licenses, QStringLiteral("A"), { QStringLiteral("copyright.txt"), QStringLiteral("a-only.txt") }),
            blob(target.filePath(otherDirectory), QStringLiteral("B"), { otherFile }),
        });
        // The operations keep the order of the blobs, so the first one belongs to A. They are the
        // core's own objects, not copies to be deleted.
        const QList<LumoUpdater::UpdateOperation *> stored = core->storedOperations();
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.first()->undoOperation());
        // No other component names this file, so it goes in each row. That shows the undo did its
        // work and did not simply leave everything in place.
        QVERIFY(!QFileInfo::exists(licenses + QLatin1String("/a-only.txt")));
        QCOMPARE(QFileInfo::exists(licenses + QLatin1String("/copyright.txt")), kept);
    }

    void gainAdminRights_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("protocolMode");
        QTest::addColumn<QString>("expected");
        // The first column is the helper's command line switch, the second its protocol mode. On
        // the command line the core refuses to elevate at all, whatever the protocol mode could
        // offer.
        QTest::newRow("headless") << "1" << 1
            << "error Cannot elevate access rights while running from command line. Please restart "
               "the application as administrator.";
        QTest::newRow("no server to start") << "0" << 1 << "error Error while elevating access rights.";
        QTest::newRow("server started by hand") << "0" << 0 << "gained 1 1";
    }
    void gainAdminRights()
    {
        QFETCH(QString, commandLine);
        QFETCH(int, protocolMode);
        QFETCH(QString, expected);
        bool ran = false;
        const QString output = runAsNobody({ QStringLiteral("gain"), commandLine,
                                             QString::number(protocolMode) }, &ran);
        // Empty output without a run means this machine cannot switch users. A helper that started
        // and failed with some output goes on to the check below, which shows that output.
        if (!ran && output.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        QVERIFY2(ran, qPrintable(output));
        // A failed start through the authorization tool prints the tool's
        // own error before the core's.
        QCOMPARE(output.section(QLatin1Char('\n'), -1), expected);
    }

    void gainAdminRightsWithAdministratorRights()
    {
        if (::geteuid() != 0)
            QSKIP("Needs administrator rights.");
        // The core is a command line one, the case that is refused for an ordinary user in the
        // "headless" row. With the rights already there, nothing has to be elevated and the call
        // succeeds.
        auto core = makeCore(Installer, {}, {}, true);
        QVERIFY(core->gainAdminRights());
        QVERIFY(core->hasAdminRights());
    }

    // The log is written into the target when the core ends, unless it
    // uninstalls or is a cancelled installer. A cancelled installer keeps
    // the log in the temporary folder instead, the user's alone, and only
    // when a line was logged: a name asked for earlier leaves no file then.
    void installationLog_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("named");
        // "written" is about InstallationLog.txt in the target, "kept" about the copy in the
        // temporary folder. No row expects both.
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("kept");
        QTest::newRow("installer") << Installer << false << true << false << true << false;
        QTest::newRow("cancelled installer") << Installer << true << true << false << false << true;
        QTest::newRow("cancelled installer, its log named first") << Installer << true << true << true << false
                                                                  << true;
        QTest::newRow("cancelled installer, nothing logged") << Installer << true << false << false << false
                                                             << false;
        // Asking for the name must not leave an empty file behind when no line follows.
        QTest::newRow("cancelled installer, nothing logged, its log named first")
            << Installer << true << false << true << false << false;
        QTest::newRow("uninstaller") << Uninstaller << false << true << false << false << false;
        // A cancellation moves the log only for an installer; a maintenance tool still writes to
        // its target.
        QTest::newRow("cancelled package manager") << PackageManager << true << true << false << true << false;
    }
    void installationLog()
    {
        QFETCH(qint64, marker);
        QFETCH(bool, cancel);
        QFETCH(bool, logged);
        QFETCH(bool, named);
        QFETCH(bool, written);
        QFETCH(bool, kept);
        QTemporaryDir target;
        // A folder for this one run, so that whatever is found in it afterwards came from the
        // helper.
        QTemporaryDir temporary;
        QString output;
        const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
        QCOMPARE(runHelperProcess({ QStringLiteral("log"), QString::number(marker), flag(cancel), target.path(),
                                    flag(logged), flag(named) },
                                  &output, temporary.path()),
                 0);
        const QString log = target.filePath(QStringLiteral("InstallationLog.txt"));
        QCOMPARE(QFile::exists(log), written);

        const QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Counts everything left over, not just logs: one entry when the log is kept, otherwise
        // none. A stray temporary file would fail the test and be named in the message.
        QVERIFY2(left.size() == (kept ? 1 : 0), qPrintable(left.join(QLatin1Char(' '))));
        if (!kept)
            return;
        const QString keptLog = temporary.filePath(left.first());
        QVERIFY2(left.first().startsWith(QLatin1String("InstallationLog-")) && left.first().endsWith(QLatin1String(".txt")),
                 qPrintable(left.first()));
        // The name printed before the core ended has to be the file that really exists afterwards,
        // so the finished page can show it early.
        if (named)
            QCOMPARE(output, QStringLiteral("named ") + keptLog);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(keptLog).constData(), &info), 0);
        // The mask keeps the special bits besides the nine permission bits, so the comparison
        // demands exactly read and write for the owner and nothing for anyone else.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QFile file(keptLog);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("a line for the log\n"));
    }

    // A log that cannot be written, with no way to gain rights, ends the
    // core quietly instead of ending the process.
    void unwritableLogEndsQuietly()
    {
        QTemporaryDir target;
        // Gives mode 0705: the owner may do everything, others may list and enter the folder but
        // not write to it. A temporary folder starts closed to others, which would keep the helper
        // from even reaching the target.
        QVERIFY(QFile::setPermissions(target.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
        bool ran = false;
        const QString output = runAsNobody({ QStringLiteral("log-unwritable"), target.path() }, &ran);
        if (!ran && output.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        QVERIFY2(ran, qPrintable(output));
        // Looks at the end only, as messages about the failed write may be printed before it.
        QVERIFY2(output.endsWith(QLatin1String("survived")), qPrintable(output));
        QVERIFY(!QFile::exists(target.filePath(QStringLiteral("InstallationLog.txt"))));
    }

    void proxyFactoryReadsCoreSettings()
    {
        auto core = makeCore(Installer, {}, {}, true);
        core->settings().setProxyType(Settings::ManualProxy);
        core->settings().setHttpProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
                                                    QStringLiteral("proxy.test"), 3128));
        // The caller owns the factory it gets, so it has to be held and freed here.
        std::unique_ptr<PackageManagerProxyFactory> factory(core->proxyFactory());
        const QList<QNetworkProxy> proxies
            = factory->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://repo.test/"))));
        QCOMPARE(proxies.size(), 1);
        QCOMPARE(proxies.first().hostName(), QStringLiteral("proxy.test"));

        // A factory handed over is cloned, with its credentials, from then on.
        factory->setProxyCredentials(proxies.first(), QStringLiteral("u"), QStringLiteral("p"));
        // release() gives the factory up to the core. The pointer is empty from here on, and
        // further checks have to go through a clone.
        core->setProxyFactory(factory.release());
        std::unique_ptr<PackageManagerProxyFactory> clone(core->proxyFactory());
        QCOMPARE(clone->proxyCredentials().size(), 1);

        // The clone was made before this change and still answers with the new setting: a factory
        // looks the proxy up in the core's settings at each query. It must therefore not outlive
        // the core, which holds here because it is declared later and destroyed first.
        core->settings().setProxyType(Settings::NoProxy);
        QCOMPARE(clone->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://repo.test/"))))
                     .first().type(), QNetworkProxy::NoProxy);
    }

    void isProcessRunning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        // The list holds tool and tool.bin, both in /usr/bin. A name matches with or without its
        // path, but in full and in the same case, so Tool and to find nothing.
        QTest::newRow("base name") << "tool" << true;
        QTest::newRow("full path") << "/usr/bin/tool" << true;
        QTest::newRow("file name with suffix") << "tool.bin" << true;
        QTest::newRow("other case") << "Tool" << false;
        QTest::newRow("prefix only") << "to" << false;
        // The list has a process without a name on purpose: an empty name must not match that one
        // either.
        QTest::newRow("empty") << "" << false;
    }
    void isProcessRunning()
    {
        QFETCH(QString, name);
        QFETCH(bool, running);
        // Fixed entries instead of the real process list, so the result does not depend on what
        // runs on the machine.
        const QList<LumoUpdater::ProcessInfo> processes {
            { 1, QString() }, { 2, QStringLiteral("/usr/bin/tool.bin") }, { 3, QStringLiteral("/usr/bin/tool") }
        };
        QCOMPARE(PackageManagerCorePrivate::isProcessRunning(name, processes), running);
    }

    void findPathAndLibrary()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        // A folder whose name fits the pattern libz.so*, placed in the directory that is searched
        // first. It would win if the search did not ask for files.
        QVERIFY(QDir(first.path()).mkdir(QStringLiteral("libz.so.dir")));
        // Creates an empty file and returns whether that worked; the file is closed when the
        // lambda returns.
        const auto touch = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        QVERIFY(touch(first.filePath(QStringLiteral("libz.a"))));
        QVERIFY(touch(second.filePath(QStringLiteral("libz.so.1"))));
        QVERIFY(touch(second.filePath(QStringLiteral(".hidden.conf"))));

        // Directories that match the filter do not count.
        QCOMPARE(PackageManagerCore::findPath(QStringLiteral("libz.so*"), { first.path() }), QString());
        QCOMPARE(PackageManagerCore::findPath(QStringLiteral("*.conf"), { first.path(), second.path() }),
                 second.filePath(QStringLiteral(".hidden.conf")));
        // A shared library anywhere wins over a static one found first.
        QCOMPARE(PackageManagerCore::findLibrary(QStringLiteral("z"), { first.path(), second.path() }),
                 second.filePath(QStringLiteral("libz.so.1")));
        // With only the first directory there is no shared library, since libz.so.dir is a folder,
        // and the static libz.a is taken.
        QCOMPARE(PackageManagerCore::findLibrary(QStringLiteral("z"), { first.path() }),
                 first.filePath(QStringLiteral("libz.a")));
        QCOMPARE(PackageManagerCore::findLibrary(QStringLiteral("no-such-library-here")), QString());
    }

    void scriptServices()
    {
        auto gui = makeCore(Installer);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("text.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("caf\xc3\xa9\n");
        // Closed before it is read back, because the bytes may still sit in the buffer of this
        // object.
        file.close();

        // The two bytes c3 a9 are one character in UTF-8, so the text has five characters with its
        // line end although the file has six bytes.
        QCOMPARE(gui->readFile(file.fileName(), QStringLiteral("UTF-8")), QStringLiteral("caf\u00e9\n"));
        // An unknown codec gives an empty string, the same answer as for a missing file, and not
        // text decoded in some other way.
        QCOMPARE(gui->readFile(file.fileName(), QStringLiteral("no-such-codec")), QString());
        QCOMPARE(gui->readFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("UTF-8")), QString());
        QVERIFY(gui->fileExists(file.fileName()));
        QVERIFY(!gui->fileExists(dir.filePath(QStringLiteral("missing"))));

        // The wizard never reads the console.
        QCOMPARE(gui->readConsoleLine(QStringLiteral("Answer:")), QString());

        qputenv("TAVLO_CORE_TEST_VARIABLE", "v\xc3\xa4lue");
        // The value is set as raw bytes and has to come back decoded: c3 a4 becomes one character.
        QCOMPARE(gui->environmentVariable(QStringLiteral("TAVLO_CORE_TEST_VARIABLE")),
                 QStringLiteral("v\u00e4lue"));
        QCOMPARE(gui->environmentVariable(QStringLiteral("TAVLO_CORE_TEST_UNSET")), QString());
        QCOMPARE(gui->environmentVariable(QString()), QString());

        // A process that does not run counts as killed, so a script can call this without checking
        // first.
        QVERIFY(gui->killProcess(dir.filePath(QStringLiteral("never-running"))));
        QVERIFY(gui->directoryWritable(dir.path()));
        QVERIFY(!gui->directoryWritable(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(PackageManagerCore::operationExists(QStringLiteral("Mkdir")));
        // Operation names are compared with their case, so mkdir is not Mkdir.
        QVERIFY(!PackageManagerCore::operationExists(QStringLiteral("mkdir")));
        QVERIFY(!gui->isFileExtensionRegistered(QStringLiteral("tavlo-test")));
    }

    void metadataJobFinishesWithoutMetadata()
    {
        auto core = makeCore(Installer);
        MetadataJob job;
        // The job lives on the stack and is started twice, so it must not delete itself when it
        // finishes.
        job.setAutoDelete(false);
        job.start();
        job.waitForFinished();
        // Without a core the job still finishes, with an error to read, so waitForFinished()
        // returns instead of hanging.
        QCOMPARE(job.error(), 1);
        QCOMPARE(job.errorString(), QStringLiteral("Missing package manager core engine."));

        job.setPackageManagerCore(core.get());
        job.start();
        job.waitForFinished();
        // The second run of the same object starts clean: the error of the first must not linger.
        // Having no metadata to fetch is not an error.
        QCOMPARE(job.error(), 0);
        QVERIFY(job.metadata().isEmpty());
    }

private:
    // Lives as long as the test object, so the folder that HOME points to exists for every test
    // and is removed when main() ends.
    QTemporaryDir m_home;
};

// Written out instead of using QTEST_MAIN, because the helper switch has to be seen before QTest
// reads the arguments. The application object is created first in both cases, as the helper modes
// need it too.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // mid(2) drops the program name and the switch itself, so the mode is the first entry that
    // runHelper() sees.
    if (args.value(1) == QLatin1String("--helper"))
        return runHelper(args.mid(2));
    tst_PackageManagerCore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packagemanagercore.moc"
