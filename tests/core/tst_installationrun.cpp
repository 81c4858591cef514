/*
 * Runs whole installations, offline generations and maintenance tool writes against a small fake
 * installer binary, then checks the files, signals, status and log messages they leave behind.
 * Each test builds its core with makeCore, drives it through the public API or
 * PackageManagerCorePrivate, and reads the results back with readDataFile or fileBytes. Message
 * boxes get automatic answers, and their text is checked through g_messages, which a message
 * handler fills and init() clears. The same executable also acts as a separate writer process when
 * started with --writer-helper, so that a file size limit or a kill hits that process and not the
 * test run.
 */
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarycontent.h"
#include "binarymarker.h"
#include "component.h"
#include "errors.h"
#include "fileio.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercoredata.h"
#include "passwordprotector.h"
#include "progresscoordinator.h"
#include "repository.h"
#include "settings.h"
#include "updateoperation.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkProxy>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

// The literal is split after the escape because E is a hexadecimal digit and would otherwise be
// read as part of it. One unit is 1 + 15 = 16 bytes, so the code part is 300 * 16 = 4800 bytes
// long, which fullDiskKeepsOldDataFile relies on being below its limit.
const QByteArray CodePart = QByteArray("\x7f" "ELF-not-really-") .repeated(300);
// 20 bytes repeated 40 times, so 800 bytes that can be compared exactly when they are read back
// from the data file.
const QByteArray MetaResource = QByteArray("meta resource bytes ").repeated(40);

// Shared by the handler and the tests of one process. init() empties it before each test, so a
// match comes from the running test or data row alone.
QStringList g_messages;

// Qt takes a plain function pointer here, hence the global list. Type and context are dropped and
// nothing is printed, which is why the checks on messages pass the joined list to QVERIFY2.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Writes a file that looks like an installer: a code part followed by a
// content with one meta resource.
void writeInstallerBinary(const QString &path, const QString &resourcePath)
{
    // QVERIFY leaves only this function when it fails, and needs it to return void; the caller
    // goes on after it.
    QFile resource(resourcePath);
    QVERIFY(resource.open(QIODevice::WriteOnly));
    resource.write(MetaResource);
    // Closing flushes the bytes to disk, so that the resource, which is given only the path, finds
    // them there.
    resource.close();

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written first, so that the content begins at offset 4800 and the code part can later be
    // split off again.
    file.write(CodePart);
    ResourceCollection meta("QResources");
    meta.appendResource(QSharedPointer<Resource>::create(resourcePath));
    ResourceCollectionManager manager;
    manager.insertCollection(meta);
    // The empty braces are the operation list: an installer that has not run yet carries none.
    BinaryContent::writeBinaryContent(&file, {}, manager, BinaryMarker::Installer,
                                      BinaryContent::BinaryCookie);
}

// The core reads a configuration that names no target directory, so that
// nothing gives the run one.
bool withoutConfiguredTarget(PackageManagerCore *core)
{
    // Static, so that the directory outlives the call and the core can still use the prefix it was
    // given; it is removed when the process ends.
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.xml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("<Installer><Name>No Target</Name><Version>1.0.0</Version></Installer>") <= 0) {
        return false;
    }
    // The file has to be closed before it is parsed, or the text could still sit in the write
    // buffer.
    file.close();
    core->settings() = Settings::fromFileAndPrefix(config, dir.path(), Settings::Relaxed);
    // The return value confirms the precondition: a false result means the core still gets a
    // target from somewhere, and the test using it would not exercise the missing variable.
    return core->value(QStringLiteral("TargetDir")).isEmpty();
}

// Builds an installer core whose target comes in as a parameter, as if given by the user. An empty
// targetDir is passed on as an empty value; the tests for a missing target also replace the
// settings through withoutConfiguredTarget.
std::unique_ptr<PackageManagerCore> makeCore(const QString &targetDir,
                                             const QString &installerBinary)
{
    auto core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer,
        QList<OperationBlob>(), QString(), QString(), QString(), Protocol::Mode(1),
        QHash<QString, QString> { { QStringLiteral("TargetDir"), targetDir } });
    // The code part and content are taken from this path. It is replaced because the running
    // program is the test itself, which has no installer content.
    PackageManagerCorePrivate::get(core.get())->m_installerBinaryPath = installerBinary;
    // These are the error boxes a failing run raises. The process has only a QCoreApplication, so
    // a real box could not be shown; the answers sit in the shared handler and stay set for later
    // cores as well.
    for (const char *identifier : { "installationError", "WriteError" })
        MessageBoxHandler::instance()->setAutomaticAnswer(QLatin1String(identifier), QMessageBox::Ok);
    return core;
}

// What a data file yields in one read: the stored operations, the marker that tells the kind of
// binary, and the layout with the positions of its parts.
struct ReadBack
{
    QList<OperationBlob> operations;
    qint64 marker = 0;
    BinaryLayout layout;
};

// Reads the layout and then the content through the same open file, both with the data file
// cookie. The collections go into a local manager and are dropped; tests that need the meta
// resource cut it out of the raw bytes with the layout's ranges.
ReadBack readDataFile(const QString &path)
{
    ReadBack result;
    QFile file(path);
    openForRead(&file);
    result.layout = BinaryContent::binaryLayout(&file, BinaryContent::DataFileCookie);
    ResourceCollectionManager manager;
    BinaryContent::readBinaryContent(&file, &result.operations, &manager, &result.marker,
                                     BinaryContent::DataFileCookie);
    return result;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so tests comparing
// a file before and after first make sure that it was written.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lays the values out as they are in memory, eight bytes each in the byte order of the machine,
// with nothing between them. Six values thus give 48 bytes.
QByteArray int64Bytes(const QList<qint64> &values)
{
    QByteArray bytes;
    for (qint64 value : values)
        bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
    return bytes;
}

// Adds named operations that were "performed" in the current run.
void addSessionOperations(PackageManagerCore *core, const QList<std::pair<QString, QString>> &ops)
{
    PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core);
    for (const auto &[component, argument] : ops) {
        // The operation is taken back out of the core's ownership before it joins the session
        // list. It is never carried out, so its argument need not be a real path;
        // operationsSortedByDependencies uses plain numbers to tell operations apart.
        UpdateOperation *operation = d->takeOwnedOperation(
            d->createOwnedOperation(QStringLiteral("Mkdir")));
        operation->setArguments({ argument });
        // An empty name leaves the value unset, which is how an operation that belongs to no
        // component looks to the sorting.
        if (!component.isEmpty())
            operation->setValue(QStringLiteral("component"), component);
        // The pending list of the run: a successful write stores it and moves its entries to
        // m_performedOperationsOld.
        d->m_performedOperationsCurrentSession.append(operation);
    }
}

// The helper mode of this binary: writes a maintenance tool with the given
// number of operations into a target, optionally under a file size limit.
int runWriterHelper()
{
    // Index 0 is the program and 1 the --writer-helper switch, so target, count and limit follow
    // from 2 on. value() gives an empty string for a missing argument, which converts to 0: no
    // operations, no limit.
    const QStringList args = QCoreApplication::arguments();
    const QString target = args.value(2);
    const int count = args.value(3).toInt();
    const qint64 limit = args.value(4).toLongLong();
    // The target must exist before the installer path below is used, since that path steps through
    // it with "..". For <dir>/sdk it leads to <dir>/installer.bin, the file initTestCase wrote.
    QDir().mkpath(target);
    auto core = makeCore(target, target + QLatin1String("/../installer.bin"));
    QList<std::pair<QString, QString>> ops;
    for (int i = 0; i < count; ++i)
        ops.append({ QString(), target + QStringLiteral("/dir%1").arg(i) });
    addSessionOperations(core.get(), ops);
    if (limit > 0) {
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write call fails instead, so the core sees an ordinary write error and can
        // report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both lowered, and an ordinary user cannot raise the hard one
        // again. This is one reason for doing it in a process of its own.
        const rlimit rl { rlim_t(limit), rlim_t(limit) };
        setrlimit(RLIMIT_FSIZE, &rl);
    }
    // Without this flag writeMaintenanceTool() finds nothing pending and returns without writing.
    // It is normally set in the course of a run, which the helper skips.
    PackageManagerCorePrivate::get(core.get())->m_needToWriteMaintenanceTool = true;
    core->writeMaintenanceTool();
    // The status is all that crosses the process border: 1 for a failed write, 0 otherwise.
    // runHelper adds negative values for a helper that did not end normally.
    return core->status() == PackageManagerCore::Failure ? 1 : 0;
}

} // namespace

// The tests share one temporary directory and one fake installer. Below it, "sdk" and "deep"
// belong to a single test and are removed by init(), while installer.bin, meta.rcc and the copied
// blocker stay for the whole run.
class tst_InstallationRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_installer;

    // Three levels deep with none of them present at the start of a test, so the run has to create
    // the parents as well as the target.
    QString target() const { return m_dir.filePath(QStringLiteral("deep/er/sdk")); }

    // Runs the writer on the "sdk" directory and waits for it. Gives the helper's exit code, -1 if
    // it takes longer than 50 seconds and -2 if it crashed, so that neither case can be mistaken
    // for a reported failure of 1.
    int runHelper(int operations, qint64 limit = 0)
    {
        QProcess helper;
        helper.start(QCoreApplication::applicationFilePath(),
                     { QStringLiteral("--writer-helper"), m_dir.filePath(QStringLiteral("sdk")),
                       QString::number(operations), QString::number(limit) });
        if (!helper.waitForFinished(50000))
            return -1;
        return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -2;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_installer = m_dir.filePath(QStringLiteral("installer.bin"));
        writeInstallerBinary(m_installer, m_dir.filePath(QStringLiteral("meta.rcc")));
        // Debug output of this category is switched on so that its messages reach the handler too.
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
        // Installed from inside the test run, so it takes the place of the handler that QtTest
        // sets up for itself.
        qInstallMessageHandler(collectMessages);
    }

    // QtTest calls this before each test function and again before each data row, so rows cannot
    // see each other's files.
    void init()
    {
        g_messages.clear();
        // The coordinator is a singleton. Progress left over from an earlier run would distort the
        // 100 percent that fullInstallWritesMaintenanceTool expects.
        ProgressCoordinator::instance()->reset();
        QDir(m_dir.filePath(QStringLiteral("deep"))).removeRecursively();
        QDir(m_dir.filePath(QStringLiteral("sdk"))).removeRecursively();
    }

    void fullInstallWritesMaintenanceTool()
    {
        auto core = makeCore(target(), m_installer);
        // With this value set, the creation of the target is stored as an operation to undo, and
        // exactly one is expected below. targetDirectoryKeptUnlessAsked covers the opposite value,
        // where none is stored.
        core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
        QSignalSpy started(core.get(), &PackageManagerCore::installationStarted);
        QSignalSpy finished(core.get(), &PackageManagerCore::installationFinished);
        // Stands in for the installation step, which registers each package
        // before the maintenance tool is written.
        connect(core.get(), &PackageManagerCore::titleMessageChanged, core.get(),
                [&core](const QString &title) {
            // The title is the only hook into the middle of the run. Sender and receiver share a
            // thread, so the lambda finishes before the run goes on, and the package is registered
            // in time. Changing this title text would silently stop the registration.
            if (title == QLatin1String("Creating Maintenance Tool")) {
                PackageManagerCorePrivate::get(core.get())->m_localPackageHub->addPackage(
                    "a", "1.0", "A", { "a", false }, QString(), 0, {}, {}, false, false, 0,
                    QString(), true, false, QString());
            }
        });

        QVERIFY(core->runInstaller());
        QCOMPARE(core->status(), PackageManagerCore::Success);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(ProgressCoordinator::instance()->progressInPercentage(), 100);

        const QDir dir(target());
        for (const char *name : { "maintenancetool", "installer.dat", "maintenancetool.dat",
                                  "maintenancetool.ini", "network.xml", "components.xml" }) {
            QVERIFY2(dir.exists(QLatin1String(name)), name);
        }
        // The executable is the installer's code part; its content went to
        // the data file, and installer.dat marks the tool as such.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("maintenancetool"))), CodePart);
        // Six values, 48 bytes in all, with the marker and the cookie at the end. The cookie is
        // cast because its top bit is set and it would not fit a qint64 inside braces. It differs
        // from the data file's only in the last digit, 8 against 9.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("installer.dat"))),
                 int64Bytes({ 0, 0, 0, 32, 0x12023234, qint64(0xc2630a1c99d668f8ull) }));
        // Qt keeps one hexadecimal digit each for owner, current user, group and others. 0x7755 is
        // therefore mode 0755, with the user digit equal to the owner's because the test owns the
        // file; 0x6644 below is 0644.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("maintenancetool"))).permissions() & 0x7777,
                 QFileDevice::Permissions(0x7755));
        for (const char *name : { "maintenancetool.dat", "installer.dat" }) {
            QCOMPARE(QFileInfo(dir.filePath(QLatin1String(name))).permissions() & 0x7777,
                     QFileDevice::Permissions(0x6644));
        }

        const QString datPath = dir.filePath(QStringLiteral("maintenancetool.dat"));
        const QByteArray dat = fileBytes(datPath);
        // The cookie is the last thing in the file, eight bytes long.
        QCOMPARE(dat.right(8), int64Bytes({ qint64(0xc2630a1c99d668f9ull) }));
        const ReadBack back = readDataFile(datPath);
        QCOMPARE(back.marker, qint64(BinaryMarker::Uninstaller));
        QCOMPARE(back.layout.metaResourceRanges.size(), 1);
        // The ranges count from the start of the file, so they can be used directly on the raw
        // bytes.
        QCOMPARE(dat.mid(back.layout.metaResourceRanges.first().start(),
                         back.layout.metaResourceRanges.first().length()), MetaResource);
        // The content size reaches from the first meta resource to the cookie's end.
        QCOMPARE(back.layout.contentSize, qint64(dat.size()));

        // Only the target's own Mkdir is stored; the parent's is not.
        QCOMPARE(back.operations.size(), 1);
        QCOMPARE(back.operations.first().name, QStringLiteral("Mkdir"));
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        // After a successful write the operation has moved from the session list to the old one,
        // so a later write in the same process would not take it for a new one.
        QCOMPARE(d->m_performedOperationsOld.size(), 1);
        QVERIFY(d->m_performedOperationsCurrentSession.isEmpty());
        // The stored text is the operation's XML with an indentation of 1; any other indentation
        // would make the comparison fail.
        QCOMPARE(back.operations.first().xml, d->m_performedOperationsOld.first()->toXml().toString(1));

        // The stored operations come back through a maintenance tool's core.
        PackageManagerCore maintainer(BinaryMarker::Uninstaller, back.operations, QString(),
            QString(), QString(), Protocol::Mode(1),
            QHash<QString, QString> { { QStringLiteral("TargetDir"), target() } });
        // Loaded by the constructor from the blobs. The core is given target() as a parameter, yet
        // the stored relative path resolves to the directory of this test program.
        const QList<UpdateOperation *> rebuilt
            = PackageManagerCorePrivate::get(&maintainer)->m_performedOperationsOld;
        QCOMPARE(rebuilt.size(), 1);
        // Paths below the target are stored relative to it; a maintenance
        // tool's target is where it runs.
        QCOMPARE(rebuilt.first()->arguments(), QStringList { QCoreApplication::applicationDirPath() });
        QCOMPARE(rebuilt.first()->name(), QStringLiteral("Mkdir"));
        QVERIFY(rebuilt.first()->value(QStringLiteral("forceremoval")).toBool());
        QVERIFY(rebuilt.first()->value(QStringLiteral("uninstall-only")).toBool());

        // Nothing was written twice: a second call has nothing pending.
        const QDateTime written = QFileInfo(datPath).lastModified();
        // The flag was cleared by the run, so this call must leave the file's modification time
        // alone.
        core->writeMaintenanceTool();
        QCOMPARE(QFileInfo(datPath).lastModified(), written);
    }

    void targetDirectoryKeptUnlessAsked()
    {
        auto core = makeCore(target(), m_installer);
        core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("false"));
        QVERIFY(core->runInstaller());
        QVERIFY(readDataFile(QDir(target()).filePath(QStringLiteral("maintenancetool.dat")))
                    .operations.isEmpty());
    }

    // The offline generation run's own errors: each ends it with the error
    // box, Failure, the aborted label and no working file left, and none
    // leaves a maintenance tool to be written after it.
    void offlineGeneratorFailures_data()
    {
        QTest::addColumn<QString>("targetDir");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("message");
        // A target this user cannot make: root fails at once, any other user
        // asks for administrator rights through the real pkexec first.
        QTest::addColumn<bool>("needsRoot");
        // A path below a regular file cannot be created by any user, root included, because
        // installer.bin is not a directory.
        QTest::newRow("target below a file") << QStringLiteral("installer.bin/sdk")
            << QStringLiteral("installer.bin")
            << QStringLiteral("installationError : Error : Cannot create target directory for installer.") << true;
        // The message ends at the second colon because the checks look for a substring; the reason
        // that follows is left open.
        QTest::newRow("no running installer") << QStringLiteral("sdk") << QStringLiteral("missing.bin")
            << QStringLiteral("installationError : Error :") << false;
        QTest::newRow("no target") << QString() << QStringLiteral("installer.bin")
            << QStringLiteral("installationError : Error : Variable 'TargetDir' not set.") << false;
    }

    void offlineGeneratorFailures()
    {
        QFETCH(QString, targetDir);
        QFETCH(QString, installer);
        QFETCH(QString, message);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs root: as another user the installer asks for administrator rights first");
        auto core = makeCore(targetDir.isEmpty() ? QString() : m_dir.filePath(targetDir),
                             m_dir.filePath(installer));
        // An empty target alone is not enough, since the configuration could supply one; the
        // settings are replaced and the result is checked.
        if (targetDir.isEmpty())
            QVERIFY(withoutConfiguredTarget(core.get()));
        core->setOfflineBinaryName(m_dir.filePath(QStringLiteral("deep/offline")));
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        // Set beforehand so that the check after the run proves that the failing run cleared it.
        d->m_needToWriteMaintenanceTool = true;
        QSignalSpy started(core.get(), &PackageManagerCore::offlineGenerationStarted);
        QSignalSpy finished(core.get(), &PackageManagerCore::offlineGenerationFinished);

        // Both signals must come once even though the run fails, so that listeners see an end for
        // each start.
        QVERIFY(!core->runOfflineGenerator());
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!d->m_needToWriteMaintenanceTool);
        QVERIFY2(g_messages.filter(message).size() > 0, qPrintable(g_messages.join(u'\n')));
        QVERIFY2(g_messages.filter(QStringLiteral("Offline generation aborted!")).size() > 0,
                 qPrintable(g_messages.join(u'\n')));
        // The ".new" name is the working file. Neither it nor the finished name can be left from
        // another test, since init() removed "deep".
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("deep/offline.new"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("deep/offline"))));
    }

    void failingRunRollsBack_data()
    {
        QTest::addColumn<QString>("targetDir");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("needsRoot"); // as in offlineGeneratorFailures
        // The rows fail at different stages: creating the target, writing the maintenance tool at
        // the end, and reading the target variable at the start.
        QTest::newRow("target below a file") << QStringLiteral("installer.bin/sdk")
            << QStringLiteral("installationError : Error :") << true;
        QTest::newRow("no installer content") << QStringLiteral("sdk")
            << QStringLiteral("WriteError : Error writing Maintenance Tool :") << false;
        QTest::newRow("no target") << QString()
            << QStringLiteral("installationError : Error : Variable 'TargetDir' not set.") << false;
    }

    void failingRunRollsBack()
    {
        QFETCH(QString, targetDir);
        QFETCH(QString, message);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs root: as another user the installer asks for administrator rights first");
        const QString path = targetDir.isEmpty() ? QString() : m_dir.filePath(targetDir);
        // An installer binary without content fails the tool's writing.
        auto core = makeCore(path, QCoreApplication::applicationFilePath() + QLatin1String(".none"));
        if (targetDir.isEmpty())
            QVERIFY(withoutConfiguredTarget(core.get()));
        QSignalSpy finished(core.get(), &PackageManagerCore::installationFinished);

        QVERIFY(!core->runInstaller());
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        QCOMPARE(finished.count(), 1);
        QVERIFY2(g_messages.filter(message).size() > 0, qPrintable(g_messages.join(u'\n')));
        // A tool that cannot be written fails the run like any other step:
        // it rolls back and does not say it finished.
        QVERIFY2(g_messages.filter(QStringLiteral("Installation aborted!")).size() > 0,
                 qPrintable(g_messages.join(u'\n')));
        QVERIFY2(g_messages.filter(QStringLiteral("Installation finished!")).isEmpty(),
                 qPrintable(g_messages.join(u'\n')));
        // What the run created is gone again, the target itself included. For the row without a
        // target the path is empty, which never exists, so the check holds there by itself.
        QVERIFY(!QFileInfo::exists(path));
    }

    void blockingProcesses_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("questions");
        // The blocker keeps running throughout, so each automatic Retry meets it again: five
        // questions, then the error, with the status still Running. Cancel and Ignore end after
        // one question; only Cancel changes the status, and Ignore throws nothing.
        QTest::newRow("retry") << int(QMessageBox::Retry) << QStringLiteral("Retry count exceeded")
                               << int(PackageManagerCore::Running) << 5;
        QTest::newRow("cancel") << int(QMessageBox::Cancel)
            << QStringLiteral("Installation canceled by user") << int(PackageManagerCore::Canceled) << 1;
        QTest::newRow("ignore") << int(QMessageBox::Ignore) << QString()
                                << int(PackageManagerCore::Running) << 1;
    }

    void blockingProcesses()
    {
        QFETCH(int, answer);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(int, questions);

        // A copy of sleep under its own name, so that an unrelated sleep process on the machine is
        // not taken for the blocker. The copy survives init() and is reused by the later rows.
        const QString blocker = m_dir.filePath(QStringLiteral("tavlo-blocker"));
        if (!QFile::exists(blocker))
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), blocker));
        QProcess sleeper;
        // The 30 seconds bound how long the blocker can live if the test stops before killing it.
        sleeper.start(blocker, { QStringLiteral("30") });
        QVERIFY(sleeper.waitForStarted());

        auto core = makeCore(target(), m_installer);
        core->setCommandLineInstance(true);
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("stopProcessesForUpdates"),
                                                     QMessageBox::StandardButton(answer));
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        // No run is started here, so the status is set by hand; the rows expecting Running check
        // that it was left untouched.
        d->setStatus(PackageManagerCore::Running);
        auto *component = new Component(core.get());
        component->setValue(QStringLiteral("Name"), QStringLiteral("a"));
        // The placeholder is resolved late: its variable is only set two lines further down, after
        // the request was added. The second request names a process that does not run and must not
        // show up in the question.
        component->addStopProcessForUpdateRequest(QStringLiteral("@Blocker@"));
        component->addStopProcessForUpdateRequest(QStringLiteral("not-running-at-all"));
        core->setValue(QStringLiteral("Blocker"), QStringLiteral("tavlo-blocker"));
        core->appendRootComponent(component);

        QString thrown;
        try {
            // The same component is passed twice, and the number of questions must not grow
            // because of it.
            d->stopProcessesForUpdates({ component, component });
        } catch (const Error &e) {
            thrown = e.message();
        }
        // The process is stopped before any comparison, because a failing QCOMPARE returns at once
        // and would skip this.
        sleeper.kill();
        sleeper.waitForFinished();

        QCOMPARE(thrown, error);
        QCOMPARE(int(core->status()), status);
        const QStringList asked = g_messages.filter(QStringLiteral("stopProcessesForUpdates :"));
        QCOMPARE(asked.size(), questions);
        QVERIFY(asked.first().contains(QStringLiteral("setup:<br><br>tavlo-blocker")));
        QVERIFY(!asked.first().contains(QStringLiteral("not-running")));
    }

    void operationsSortedByDependencies()
    {
        const QString dir = m_dir.filePath(QStringLiteral("sdk"));
        QVERIFY(QDir().mkpath(dir));
        auto core = makeCore(dir, m_installer);
        // Component a depends on b but is added first, so the expected order cannot come from the
        // order of insertion.
        for (const auto &[name, deps] : { std::pair { "a", "b" }, std::pair { "b", "" } }) {
            auto *component = new Component(core.get());
            component->setValue(QStringLiteral("Name"), QLatin1String(name));
            component->setValue(QStringLiteral("Dependencies"), QLatin1String(deps));
            core->appendRootComponent(component);
        }
        // Five operations in mixed order, told apart by their argument. "4" has no component, "3"
        // belongs to b, "1" and "5" to a and keep their order, and "2" names a component the core
        // does not know.
        addSessionOperations(core.get(), { { "a", "1" }, { "ghost", "2" }, { "b", "3" },
                                           { "", "4" }, { "a", "5" } });
        PackageManagerCorePrivate::get(core.get())->m_needToWriteMaintenanceTool = true;
        core->writeMaintenanceTool();
        QCOMPARE(core->value(QStringLiteral("installedOperationAreSorted")), QStringLiteral("true"));

        QStringList arguments;
        const ReadBack back = readDataFile(dir + QLatin1String("/maintenancetool.dat"));
        for (const OperationBlob &blob : back.operations) {
            QDomDocument doc;
            QVERIFY(doc.setContent(blob.xml));
            arguments.append(doc.documentElement().firstChildElement(QStringLiteral("arguments"))
                                 .text().trimmed());
        }
        // No component first, then b before its dependent a; the unknown
        // component's operation is kept, last.
        QCOMPARE(arguments, (QStringList { "4", "3", "1", "5", "2" }));
        QVERIFY(QSettings(dir + QLatin1String("/maintenancetool.ini"), QSettings::IniFormat)
                    .value(QStringLiteral("Variables")).toHash()
                    .value(QStringLiteral("installedOperationAreSorted")).toString() == "true");

        // A cycle fails the write and leaves the tool written before.
        const QByteArray before = fileBytes(dir + QLatin1String("/maintenancetool.dat"));
        // a already depends on b, so this closes the circle.
        core->componentByName(QStringLiteral("b"))->setValue(QStringLiteral("Dependencies"),
                                                             QStringLiteral("a"));
        addSessionOperations(core.get(), { { "a", "6" } });
        PackageManagerCorePrivate::get(core.get())->m_needToWriteMaintenanceTool = true;
        core->writeMaintenanceTool();
        QCOMPARE(core->status(), PackageManagerCore::Failure);
        // Either component may be named first, hence the pattern; the error must be reported
        // exactly once.
        QVERIFY(g_messages.filter(QRegularExpression(
            QStringLiteral("WriteError.*Dependency cycle between components \"[ab]\" and \"[ab]\" detected."))).size() == 1);
        QCOMPARE(fileBytes(dir + QLatin1String("/maintenancetool.dat")), before);
    }

    void relocation_data()
    {
        QTest::addColumn<QString>("stored");   // below the old target, "@" for the target
        QTest::addColumn<QString>("inIni");
        QTest::addColumn<QString>("readBack"); // "@" for the new directory
        // With "@" as the target, "@/bin" is stored with the placeholder and follows the move. The
        // second row shows that a plain prefix is enough: <dir>/sdk2 becomes the placeholder plus
        // 2, without a separator. The third contains the target but does not begin with it, so it
        // stays as it is.
        QTest::newRow("below") << "@/bin" << "@RELOCATABLE_PATH@/bin" << "@/bin";
        QTest::newRow("no boundary") << "@2" << "@RELOCATABLE_PATH@2" << "@2";
        QTest::newRow("elsewhere") << "/x@" << "/x@" << "/x@";
    }

    void relocation()
    {
        QFETCH(QString, stored);
        QFETCH(QString, inIni);
        QFETCH(QString, readBack);
        const QString oldDir = m_dir.filePath(QStringLiteral("sdk"));
        const QString newDir = m_dir.filePath(QStringLiteral("deep"));
        QVERIFY(QDir().mkpath(oldDir));
        QVERIFY(QDir().mkpath(newDir));

        auto core = makeCore(oldDir, m_installer);
        core->setValue(QStringLiteral("Reloc"), QString(stored).replace(u'@', oldDir));
        // The RunProgram values concern only the present run and must be absent from the file,
        // which is checked below.
        core->setValue(QStringLiteral("RunProgram"), oldDir + QLatin1String("/run"));
        core->setValue(QStringLiteral("RunProgramArguments"), QStringLiteral("--go"));
        core->setValue(QStringLiteral("StartMenuDir"), QStringLiteral("Stored menu"));
        core->writeMaintenanceConfigFiles();

        const QString ini = oldDir + QLatin1String("/maintenancetool.ini");
        const QVariantHash variables = QSettings(ini, QSettings::IniFormat)
            .value(QStringLiteral("Variables")).toHash();
        // Only the third row still needs its "@" replaced here. Replacing the character everywhere
        // would also destroy the placeholder in the other two expectations.
        QCOMPARE(variables.value(QStringLiteral("Reloc")).toString(),
                 QString(inIni).replace(QLatin1String("/x@"), QLatin1String("/x") + oldDir));
        for (const char *name : { "RunProgram", "RunProgramArguments", "RunProgramDescription" })
            QVERIFY2(!variables.contains(QLatin1String(name)), name);

        // Copying the file into another directory plays the part of an installation that was
        // moved.
        QVERIFY(QFile::copy(ini, newDir + QLatin1String("/maintenancetool.ini")));
        auto reader = makeCore(newDir, m_installer);
        // Set before reading, to show that the stored StartMenuDir wins over a value already
        // present, whereas TargetDir below keeps the reader's own.
        reader->setValue(QStringLiteral("StartMenuDir"), QStringLiteral("Configured menu"));
        PackageManagerCorePrivate::get(reader.get())->readMaintenanceConfigFiles(newDir);
        // The value from elsewhere still names the old directory, while the other two now point
        // into the new one.
        const QString expected = readBack.startsWith(QLatin1String("/x"))
            ? QLatin1String("/x") + oldDir : QString(readBack).replace(u'@', newDir);
        QCOMPARE(reader->value(QStringLiteral("Reloc")), expected);
        QCOMPARE(reader->value(QStringLiteral("StartMenuDir")), QStringLiteral("Stored menu"));
        // A variable the core already holds keeps its value.
        QCOMPARE(reader->value(QStringLiteral("TargetDir")), newDir);
    }

    // A settings file that cannot be written (here a directory of its name)
    // is an error of the run, with the file and the reason.
    void configurationNotWritable()
    {
        const QString dir = m_dir.filePath(QStringLiteral("sdk"));
        const QString ini = dir + QLatin1String("/maintenancetool.ini");
        // Creates a directory with the very name of the settings file, so that writing fails for
        // root as well, whom permissions would not stop.
        QVERIFY(QDir().mkpath(ini));
        auto core = makeCore(dir, m_installer);
        try {
            core->writeMaintenanceConfigFiles();
            // Reached only if nothing was thrown; it records the failure and leaves the test.
            QFAIL("no error");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot write installer configuration to %1: Access error")
                                          .arg(ini));
        }
    }

    void networkSettingsRoundTrip()
    {
        const QString dir = m_dir.filePath(QStringLiteral("sdk"));
        QVERIFY(QDir().mkpath(dir));
        auto core = makeCore(dir, m_installer);
        Settings &settings = core->settings();
        settings.setProxyType(Settings::ManualProxy);
        settings.setHttpProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.test", 8080, "pu",
                                            "proxy secret"));
        // Has no password and a different proxy type. The type is not preserved: the FTP proxy is
        // read back as an HttpProxy.
        settings.setFtpProxy(QNetworkProxy(QNetworkProxy::FtpCachingProxy, "ftp.test", 21, "fu",
                                           QString()));
        Repository repository(QUrl(QStringLiteral("https://repo.test/sdk")), false, false);
        repository.setUsername(QStringLiteral("ru"));
        repository.setPassword(QStringLiteral("repo secret"));
        // Differs from the value used when the entry is absent, so reading back a disabled
        // repository proves that the state was stored.
        repository.setEnabled(false);
        settings.setUserRepositories({ repository });
        settings.setLocalCachePath(QStringLiteral("/var/cache/sdk"));
        core->writeMaintenanceConfigFiles();

        const QByteArray xml = fileBytes(dir + QLatin1String("/network.xml"));
        QVERIFY(xml.contains("<Host>proxy.test</Host>"));
        // Both passwords contain this word, so one search shows that neither is in the file as
        // plain text.
        QVERIFY(!xml.contains("secret"));
        QVERIFY(!fileBytes(dir + QLatin1String("/maintenancetool.ini")).contains("secret"));
        // The mask leaves out the digit for the current user, which only repeats the owner's
        // rights here. What remains is mode 0600: the owner reads and writes, group and others get
        // nothing.
        QCOMPARE(QFileInfo(dir + QLatin1Char('/') + PasswordProtector::keyFileName()).permissions()
                     & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A second core on the same directory, so that the passwords have to be recovered from the
        // files there and not from memory.
        auto reader = makeCore(dir, m_installer);
        PackageManagerCorePrivate::get(reader.get())->readMaintenanceConfigFiles(dir);
        const Settings &read = reader->settings();
        QCOMPARE(read.proxyType(), Settings::ManualProxy);
        QCOMPARE(read.httpProxy().password(), QStringLiteral("proxy secret"));
        QCOMPARE(read.httpProxy().port(), quint16(8080));
        QCOMPARE(read.ftpProxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(read.localCachePath(), QStringLiteral("/var/cache/sdk"));
        const QList<Repository> users = read.userRepositories().values();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().password(), QStringLiteral("repo secret"));
        QVERIFY(!users.first().isEnabled());
    }

    void networkFileWrittenEarlier()
    {
        // Plain passwords, a port that is no number and a repository
        // without Enabled, as older files hold them.
        const QString dir = m_dir.filePath(QStringLiteral("sdk"));
        QVERIFY(QDir().mkpath(dir));
        QFile file(dir + QLatin1String("/network.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The unclosed Broken element makes the document malformed just before its end. What was
        // read up to there must still count, including ProxyType 1, which stands for SystemProxy;
        // the Junk element adds no repository.
        file.write("<?xml version=\"1.0\"?><Network><Http><Host>h</Host><Port>abc</Port>"
                   "<Password>plain</Password></Http><Repositories><Repository>"
                   "<Host>https://old.test</Host><Password>old</Password>"
                   "<DisplayName>Old</DisplayName></Repository><Junk/></Repositories>"
                   "<ProxyType>1</ProxyType><Broken></Network>");
        file.close();

        auto reader = makeCore(dir, m_installer);
        PackageManagerCorePrivate::get(reader.get())->readMaintenanceConfigFiles(dir);
        const Settings &read = reader->settings();
        QCOMPARE(read.httpProxy().password(), QStringLiteral("plain"));
        // Text that is no number becomes port 0 without discarding the rest of the proxy.
        QCOMPARE(read.httpProxy().port(), quint16(0));
        const QList<Repository> users = read.userRepositories().values();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().password(), QStringLiteral("old"));
        QCOMPARE(users.first().displayname(), QStringLiteral("Old"));
        // A repository without the entry counts as enabled.
        QVERIFY(users.first().isEnabled());
        QCOMPARE(read.proxyType(), Settings::SystemProxy);
    }

    void fullDiskKeepsOldDataFile()
    {
        const QString dat = m_dir.filePath(QStringLiteral("sdk/maintenancetool.dat"));
        // A first run without a limit provides the old file, whose two operations are confirmed
        // before the failing run.
        QCOMPARE(runHelper(2), 0);
        const QByteArray before = fileBytes(dat);
        QCOMPARE(readDataFile(dat).operations.size(), 2);

        // The new content is far larger than the limit; the code part fits.
        QCOMPARE(runHelper(3000, 64 * 1024), 1);
        QCOMPARE(fileBytes(dat), before);
        // The limit of 65536 bytes applies to each file separately, so the 4800 bytes of the code
        // part can be written while the data file cannot.
        QCOMPARE(fileBytes(m_dir.filePath(QStringLiteral("sdk/maintenancetool"))), CodePart);
    }

    void killedWriterLeavesOldOrNew()
    {
        const QString dat = m_dir.filePath(QStringLiteral("sdk/maintenancetool.dat"));
        QCOMPARE(runHelper(2), 0);
        const QByteArray before = fileBytes(dat);

        QProcess helper;
        // The same arguments as in runHelper, but started directly, because the test has to act
        // while the helper is still at work.
        helper.start(QCoreApplication::applicationFilePath(),
                     { QStringLiteral("--writer-helper"), m_dir.filePath(QStringLiteral("sdk")),
                       QStringLiteral("4000"), QStringLiteral("0") });
        QVERIFY(helper.waitForStarted());
        // Kill it while it writes, once the temporary data file shows.
        const QDir dir(m_dir.filePath(QStringLiteral("sdk")));
        QDeadlineTimer deadline(30000);
        // Polls about every two milliseconds and ends when the temporary file shows, when the
        // helper is done, or after 30 seconds. The helper may thus already have finished by the
        // time it is killed.
        while (helper.state() == QProcess::Running && !deadline.hasExpired()
               && dir.entryList({ QStringLiteral("maintenancetool.dat.*") }, QDir::Files).isEmpty()) {
            helper.waitForFinished(2);
        }
        // The process gets no chance to clean up, so what is on disk now is what a sudden end
        // leaves behind.
        helper.kill();
        helper.waitForFinished();

        const QByteArray after = fileBytes(dat);
        // Timing decides which file is there, so both outcomes are accepted: the old bytes
        // unchanged, or a new file that reads back with all 4000 operations. A mixture or a
        // cut-off file fails.
        if (after != before) {
            const ReadBack back = readDataFile(dat);
            QCOMPARE(back.operations.size(), 4000);
        }
    }
};

int main(int argc, char *argv[])
{
    // Decided before QtTest sees the arguments, since it would reject the switch as unknown. The
    // helper installs no message handler and runs no tests.
    if (argc > 1 && qstrcmp(argv[1], "--writer-helper") == 0) {
        QCoreApplication app(argc, argv);
        return runWriterHelper();
    }
    QCoreApplication app(argc, argv);
    tst_InstallationRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installationrun.moc"
