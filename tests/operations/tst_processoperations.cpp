// Operations that run, capture and stop programs, set variables for them and
// ask for a restart; every case runs real child programs.
#include "consumeoutputoperation.h"
#include "elevatedexecuteoperation.h"
#include "emulation.h"
#include "environment.h"
#include "environmentvariableoperation.h"
#include "init.h"
#include "registerfiletypeoperation.h"
#include "selfrestarter.h"
#include "selfrestartoperation.h"
#include "stopprocessforupdateoperation.h"
#include "sysinfo.h"
#include "sysinfo_p.h"
#include "updateoperationfactory.h"

#include "binarymarker.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "remoteclient.h"

#include "../remote/serverprocess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <cerrno>
#include <memory>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

const QString Helper = QStringLiteral(TAVLO_PROCESS_HELPER);
// What the process reports, and the operation records, for a program that never started.
const int FailedStartCode = 255;

std::unique_ptr<PackageManagerCore> makeCore()
{
    return std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
}

// As the core runs a step: on a pool thread while this one waits.
bool runThreaded(UpdateOperation *operation, PackageManagerCorePrivate::OperationType type
                                             = PackageManagerCorePrivate::Perform)
{
    return PackageManagerCorePrivate::performOperationThreaded(operation, type);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int failingSender(int, int, int)
{
    errno = EPERM;
    return -1;
}

// The restart helper: a maintenance tool in package-manager mode that asks
// for a restart on its first run and records every run.
int restartHelper(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SelfRestarter restarter(argc, argv);
    const QString log = QString::fromLocal8Bit(argv[2]);
    const bool firstRun = !QFile::exists(log);
    {
        QFile file(log);
        if (!file.open(QIODevice::Append))
            return 2;
        file.write(QDir::currentPath().toLocal8Bit() + ' '
                   + QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')).toLocal8Bit() + '\n');
    }
    if (!firstRun)
        return 0;
    PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>());
    core.setPackageManager();
    SelfRestartOperation operation(&core);
    operation.backup();
    return operation.performOperation() ? 0 : 3;
}

} // namespace

class tst_ProcessOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
        QVERIFY(QFileInfo(Helper).isExecutable());
        for (const char *name : { "HOME", "XDG_DATA_HOME", "TMPDIR" })
            m_savedEnvironment.insert(name, qgetenv(name));
        // The registrations of init(), without its message handler: the
        // test's own must keep seeing the log.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(testHandler);
        Tavlo::init();
        qInstallMessageHandler(testHandler);
    }

    void init()
    {
        m_environment = std::make_unique<QTemporaryDir>();
        QVERIFY(m_environment->isValid());
        for (const char *name : { "home", "data", "tmp" })
            QVERIFY(QDir(m_environment->path()).mkpath(QLatin1String(name)));
        qputenv("HOME", QFile::encodeName(m_environment->filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_environment->filePath(QStringLiteral("data"))));
        qputenv("TMPDIR", QFile::encodeName(m_environment->filePath(QStringLiteral("tmp"))));
        m_core = makeCore();
        m_dir = std::make_unique<QTemporaryDir>();
        m_core->setValue(QStringLiteral("TargetDir"), m_dir->path());
        m_core->setValue(QStringLiteral("Helper"), Helper);
    }

    void cleanup()
    {
        LumoUpdater::Internal::signalSender() = &LumoUpdater::Internal::sendSignal;
        for (QProcess *process : qAsConst(m_children)) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
        m_children.clear();
        m_core.reset();
        m_dir.reset();
        m_environment.reset();
        for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    void registration()
    {
        LumoUpdater::UpdateOperationFactory &factory = LumoUpdater::UpdateOperationFactory::instance();
        std::unique_ptr<UpdateOperation> execute(factory.create(QStringLiteral("Execute"), m_core.get()));
        QVERIFY(dynamic_cast<ElevatedExecuteOperation *>(execute.get()));
        QCOMPARE(execute->name(), QStringLiteral("Execute"));
        QVERIFY(!factory.create(QStringLiteral("ElevatedExecute"), m_core.get()));
        for (const char *name : { "EnvironmentVariable", "RegisterFileType", "SelfRestart",
                                  "StopProcessForUpdate", "ConsumeOutput", "AppendFile", "PrependFile" }) {
            std::unique_ptr<UpdateOperation> operation(factory.create(QLatin1String(name), m_core.get()));
            QVERIFY2(operation, name);
            QCOMPARE(operation->name(), QLatin1String(name));
        }
    }

    void execute_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onPoolThread");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorText");  // a prefix
        QTest::addColumn<QString>("output");
        QTest::addColumn<QVariant>("exitCode");

        for (const bool pool : { false, true }) {
            const char *where = pool ? "pool thread" : "main thread";
            const auto row = [where](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", name, where);
            };
            row("allowed non-zero code") << QStringList { "{0,1}", "/bin/false" } << pool << true << 0
                << QString() << QString() << QVariant(1);
            row("unexpected exit code") << QStringList { "{1}", "/bin/true" } << pool << false << 128
                << "Execution failed (Unexpected exit code: 0): \"/bin/true\"" << QString() << QVariant(0);
            row("negative codes") << QStringList { "{-1,3}", Helper, "exit", "3" } << pool << true << 0
                << QString() << QString() << QVariant(3);
            // A number no exit code can have matches none.
            row("code beyond 32 bits") << QStringList { "{4294967296}", "/bin/true" } << pool << false
                << 128 << "Execution failed (Unexpected exit code: 0)" << QString() << QVariant(0);
            row("empty braces are a program") << QStringList { "{}", "/bin/true" } << pool << false << 128
                << "Cannot start: \"{} /bin/true\": " << QString() << QVariant(FailedStartCode);
            row("braces with blanks are a program") << QStringList { "{ 0 }", "/bin/true" } << pool
                << false << 128 << "Cannot start: \"{ 0 } /bin/true\": " << QString() << QVariant(FailedStartCode);
            row("lone ampersand is a program") << QStringList { "&" } << pool << false << 128
                << "Cannot start: \"&\": " << QString() << QVariant(FailedStartCode);
            row("output passed on") << QStringList { "@Helper@", "print", "out", "stderr", "err" } << pool
                << true << 0 << QString() << "out" << QVariant(0);
            row("merged standard error") << QStringList { Helper, "stderr", "err", "showStandardError" }
                << pool << true << 0 << QString() << "err" << QVariant(0);
            row("merged with prefix") << QStringList { Helper, "stderr", "err", "--showStandardError" }
                << pool << true << 0 << QString() << "err" << QVariant(0);
            // Not last: the program gets it as an argument (and refuses it).
            row("merge keyword not last") << QStringList { Helper, "showStandardError", "print", "x" }
                << pool << false << 128 << "Execution failed (Unexpected exit code: 125)" << QString()
                << QVariant(125);
            row("crash") << QStringList { Helper, "abort" } << pool << false << 128
                << QString("Program crashed: \"%1 abort\"").arg(Helper) << QString() << QVariant();
            row("custom text for exit code") << QStringList { "{1}", "/bin/true", "errormessage=Setup failed" }
                << pool << false << 128 << "Setup failed" << QString() << QVariant(0);
            row("custom text for start") << QStringList { "ErrorMessage=Setup failed", "/nonexistent/program" }
                << pool << false << 128 << "Setup failed" << QString() << QVariant(FailedStartCode);
            row("custom text for crash") << QStringList { Helper, "abort", "errormessage=Setup failed" }
                << pool << false << 128 << "Setup failed" << QString() << QVariant();
            row("no program after keywords") << QStringList { "workingdirectory=/tmp", "showStandardError" }
                << pool << false << 1 << "Invalid arguments in Execute" << QString() << QVariant();
        }
    }
    void execute()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onPoolThread);
        QFETCH(bool, result);
        QFETCH(int, error);
        QFETCH(QString, errorText);
        QFETCH(QString, output);
        QFETCH(QVariant, exitCode);

        ElevatedExecuteOperation operation(m_core.get());
        QString text;
        connect(&operation, &ElevatedExecuteOperation::outputTextChanged, this,
                [&text](const QString &chunk) { text += chunk; }, Qt::DirectConnection);
        operation.setArguments(arguments);
        QCOMPARE(onPoolThread ? runThreaded(&operation) : operation.performOperation(), result);
        QCOMPARE(operation.error(), error);
        QVERIFY2(operation.errorString().startsWith(errorText), qPrintable(operation.errorString()));
        QCOMPARE(text, output);
        if (exitCode.isValid())
            QCOMPARE(operation.value(QStringLiteral("ExitCode")), exitCode);
    }

    void executeWorkingDirectory_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("directory");  // below the current directory
        QTest::newRow("any case") << "WorkingDirectory=@TargetDir@/w" << "w";
        QTest::newRow("keyword inside") << "--dir=workingdirectory=sub" << "--dir=sub";
    }
    void executeWorkingDirectory()
    {
        QFETCH(QString, argument);
        QFETCH(QString, directory);
        QVERIFY(QDir(m_dir->path()).mkpath(directory));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));

        ElevatedExecuteOperation operation(m_core.get());
        QString text;
        connect(&operation, &ElevatedExecuteOperation::outputTextChanged, this,
                [&text](const QString &chunk) { text += chunk; });
        // Every copy of the keyword argument goes; the program sees none.
        operation.setArguments({ Helper, argument, "cwd", argument });
        const bool ok = operation.performOperation();
        QDir::setCurrent(previous);
        QVERIFY2(ok, qPrintable(operation.errorString()));
        QCOMPARE(text, QDir(m_dir->filePath(directory)).canonicalPath());
    }

    void executeDetached()
    {
        const QString marker = m_dir->filePath(QStringLiteral("started"));
        ElevatedExecuteOperation operation(m_core.get());
        operation.setArguments({ "{7}", Helper, "touch", marker, "&" });
        QVERIFY(operation.performOperation());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        QVERIFY(!operation.hasValue(QStringLiteral("ExitCode")));

        operation.setArguments({ "/nonexistent/program", "&" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(), QStringLiteral("Cannot start detached: \"/nonexistent/program &\""));
    }

    void executeSeesEnvironmentVariable()
    {
        EnvironmentVariableOperation variable(m_core.get());
        variable.setArguments({ "TAVLO_EXECUTE_SEES", "from-operation" });
        QVERIFY(variable.performOperation());
        QVERIFY(qEnvironmentVariableIsEmpty("TAVLO_EXECUTE_SEES"));

        ElevatedExecuteOperation operation(m_core.get());
        QString text;
        connect(&operation, &ElevatedExecuteOperation::outputTextChanged, this,
                [&text](const QString &chunk) { text += chunk; }, Qt::DirectConnection);
        operation.setArguments({ Helper, "env", "TAVLO_EXECUTE_SEES" });
        QVERIFY(runThreaded(&operation));
        QCOMPARE(text, QStringLiteral("from-operation"));
        QVERIFY(variable.undoOperation());
    }

    void executeWithoutCore()
    {
        ElevatedExecuteOperation operation(nullptr);
        operation.setArguments({ "/bin/true" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(),
                 QStringLiteral("Needed installer object in \"Execute\" operation is empty."));
    }

    void executeUndo()
    {
        const QString record = m_dir->filePath(QStringLiteral("undo.log"));
        ElevatedExecuteOperation operation(m_core.get());
        operation.setArguments({ "/bin/true" });
        QVERIFY(operation.undoOperation());  // no undo command
        operation.setArguments({ "/bin/true", "UNDOEXECUTE" });
        QVERIFY(operation.undoOperation());

        // The first run gets the old value; only after it failed, the current one.
        m_core->setValue(QStringLiteral("TargetDir_OLD"), m_dir->filePath(QStringLiteral("old")));
        operation.setValue(QStringLiteral("component"), QStringLiteral("sdk.tools"));
        operation.setArguments({ "/bin/true", "UNDOEXECUTE", "/bin/sh", "-c",
                                 "echo \"$0\" >> \"$1\"; test -d \"$0\"", "@TargetDir_OLD@", record });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
            "^Failed to run undo operation \"Execute\" for component sdk.tools. Trying again with "
            "arguments /bin/sh, -c, .*, %1, %2$").arg(QRegularExpression::escape(m_dir->path()),
                                                     QRegularExpression::escape(record))));
        QVERIFY2(operation.undoOperation(), qPrintable(operation.errorString()));
        QCOMPARE(readAll(record), (m_dir->filePath(QStringLiteral("old")) + '\n' + m_dir->path() + '\n').toLocal8Bit());
        QCOMPARE(operation.error(), 0);

        // Perform never runs again.
        QFile::remove(record);
        operation.setArguments({ "/bin/sh", "-c", "echo \"$0\" >> \"$1\"; test -d \"$0\"",
                                 "@TargetDir_OLD@", record });
        QVERIFY(!operation.performOperation());
        QCOMPARE(readAll(record), (m_dir->filePath(QStringLiteral("old")) + '\n').toLocal8Bit());
    }

    // The same runs with the elevated-rights client active: the programs
    // run in a root server and the operation sees what it sees locally.
    void executeInServer_data() { execute_data(); }
    void executeInServer()
    {
        const ServerScope server(this);
        QVERIFY(server.isActive());
        execute();
    }
    void executeInServerRunsThere()
    {
        const ServerScope server(this);
        QVERIFY(server.isActive());
        ElevatedExecuteOperation operation(m_core.get());
        QString text;
        connect(&operation, &ElevatedExecuteOperation::outputTextChanged, this,
                [&text](const QString &chunk) { text += chunk; }, Qt::DirectConnection);
        operation.setArguments({ "/bin/sh", "-c", "echo $PPID" });
        QVERIFY(operation.performOperation());
        QCOMPARE(text.trimmed().toLongLong(), m_server->process().processId());
    }
    void executeUndoInServer()
    {
        const ServerScope server(this);
        QVERIFY(server.isActive());
        executeUndo();
    }
    void executeCancelInServer_data() { executeCancel_data(); }
    void executeCancelInServer()
    {
        const ServerScope server(this);
        QVERIFY(server.isActive());
        executeCancel();
    }

    void executeCancel_data()
    {
        QTest::addColumn<bool>("onPoolThread");
        QTest::newRow("main thread") << false;
        QTest::newRow("pool thread") << true;
    }
    void executeCancel()
    {
        QFETCH(bool, onPoolThread);
        ElevatedExecuteOperation operation(m_core.get());
        connect(m_core.get(), SIGNAL(installationInterrupted()), &operation, SLOT(cancelOperation()));
        operation.setArguments({ Helper, "print", "ready", "sleep", "30000" });
        bool seen = false;
        connect(&operation, &ElevatedExecuteOperation::outputTextChanged, this, [this, &seen]() {
            // Cancel from the main thread once the program runs.
            if (!seen)
                QMetaObject::invokeMethod(m_core.get(), "installationInterrupted", Qt::QueuedConnection);
            seen = true;
        }, Qt::DirectConnection);
        // Without the cancel the program would end normally, and the step succeed.
        QVERIFY(!(onPoolThread ? runThreaded(&operation) : operation.performOperation()));
        QVERIFY(seen);
        QCOMPARE(operation.error(), 128);
        QVERIFY2(operation.errorString().startsWith(QStringLiteral("Program crashed")),
                 qPrintable(operation.errorString()));
    }

    void consumeOutput_data()
    {
        QTest::addColumn<QStringList>("programArguments");
        QTest::addColumn<QString>("value");
        QTest::newRow("trimmed") << QStringList { "print", " 1.2.3 \n" } << "1.2.3";
        QTest::newRow("non-zero exit code") << QStringList { "print", "text", "exit", "4" } << "text";
        QTest::newRow("standard error ignored") << QStringList { "stderr", "e", "print", "o" } << "o";
        QTest::newRow("arguments unchanged")
            << QStringList { "print", "a b", "print", "|", "print", "@TargetDir@" } << "a b|@TargetDir@";
    }
    void consumeOutput()
    {
        QFETCH(QStringList, programArguments);
        QFETCH(QString, value);
        ConsumeOutputOperation operation(m_core.get());
        operation.setArguments(QStringList { "Captured", Helper } + programArguments);
        QVERIFY(runThreaded(&operation));
        // The core replaces placeholders in what it stores.
        QCOMPARE(m_core->value(QStringLiteral("Captured")),
                 QString(value).replace(QStringLiteral("@TargetDir@"), m_dir->path()));
        QVERIFY(operation.undoOperation());
        QCOMPARE(m_core->value(QStringLiteral("Captured")),
                 QString(value).replace(QStringLiteral("@TargetDir@"), m_dir->path()));
    }

    void consumeOutputTriesThreeTimes()
    {
        // The real pause between attempts.
        const QString starts = m_dir->filePath(QStringLiteral("starts"));
        ConsumeOutputOperation operation(m_core.get());
        operation.setArguments({ "Captured", "/bin/sh", "-c", "date +%s%N >> \"$0\"", starts });
        m_core->setValue(QStringLiteral("Captured"), QStringLiteral("before"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("^Cannot get any query output from executable /bin/sh")));
        QVERIFY(runThreaded(&operation));
        QCOMPARE(m_core->value(QStringLiteral("Captured")), QString());
        const QList<QByteArray> times = readAll(starts).trimmed().split('\n');
        QCOMPARE(times.size(), 3);
        for (int i = 1; i < times.size(); ++i) {
            const qint64 gapMs = (times.at(i).toLongLong() - times.at(i - 1).toLongLong()) / 1000000;
            QVERIFY2(gapMs >= ConsumeOutputOperation::PauseMs - 50, qPrintable(QString::number(gapMs)));
        }
    }

    void consumeOutputMissingProgram()
    {
        ConsumeOutputOperation operation(m_core.get());
        operation.setWaits(2000, 10);
        operation.setArguments({ "Captured", "/nonexistent/program" });
        // The warning names why the program did not start.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "^Cannot get any query output from executable /nonexistent/program \\(.+\\)$")));
        QVERIFY(runThreaded(&operation));
        QCOMPARE(operation.error(), 0);
        QCOMPARE(m_core->value(QStringLiteral("Captured")), QString());
    }

    void consumeOutputKillsHangingProgram()
    {
        ConsumeOutputOperation operation(m_core.get());
        operation.setWaits(200, 10);
        operation.setArguments({ "Captured", Helper, "sleep", "20000" });
        for (int i = 0; i < ConsumeOutputOperation::Attempts; ++i) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                "process is still running, need to kill it.$")));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("^Cannot get any query output from executable")));
        QVERIFY(runThreaded(&operation));
        QCOMPARE(m_core->value(QStringLiteral("Captured")), QString());
    }

    void consumeOutputFailures()
    {
        ConsumeOutputOperation operation(m_core.get());
        operation.setArguments({ "Captured", Helper, "print", "x", "abort" });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("crashed with exit code")));
        QVERIFY(!runThreaded(&operation));
        QCOMPARE(operation.error(), 128);
        QVERIFY2(operation.errorString().startsWith(QStringLiteral("Failed to run command: \"%1\": ").arg(Helper)),
                 qPrintable(operation.errorString()));

        operation.setArguments({ "", Helper });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.errorString(),
                 QStringLiteral("Cannot save the output of \"%1\" to an empty installer key value.").arg(Helper));

        operation.setArguments({ "Captured" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 1);

        ConsumeOutputOperation withoutCore(nullptr);
        withoutCore.setArguments({ "Captured", Helper });
        QVERIFY(!withoutCore.performOperation());
        QCOMPARE(withoutCore.errorString(),
                 QStringLiteral("Needed installer object in ConsumeOutput operation is empty."));
    }

    void stopProcesses()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        const QString a = copyHelper("a");
        const QString b = copyHelper("b");
        QProcess *first = startChild(a, { "sleep", "30000" });
        QProcess *second = startChild(b, { "sleep", "30000" });
        QProcess *secondAgain = startChild(b, { "sleep", "30000" });

        StopProcessForUpdateOperation operation(m_core.get());
        operation.setArguments({ ",," + a + ",," + b + "," });
        QVERIFY2(runThreaded(&operation), qPrintable(operation.errorString()));
        // Every instance of a path, not just the first.
        for (QProcess *child : { first, second, secondAgain })
            QVERIFY(stopped(child));

        // Nothing runs any more: undo stops nothing and succeeds, as do lists of nothing.
        QVERIFY(runThreaded(&operation, PackageManagerCorePrivate::Undo));
        operation.setArguments({ ",,," });
        QVERIFY(runThreaded(&operation));
        operation.setArguments({ "" });
        QVERIFY(runThreaded(&operation));
    }

    void stopProcessIgnoringTermination()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        // The real wait of the operation before the kill, once.
        const QString path = copyHelper("stubborn");
        QProcess *child = startChild(path, { "ignore-term", "print", "ready", "sleep", "30000" });
        QVERIFY(child->waitForReadyRead(20000));
        StopProcessForUpdateOperation operation(m_core.get());
        operation.setArguments({ path });
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(runThreaded(&operation), qPrintable(operation.errorString()));
        QVERIFY(timer.elapsed() >= StopProcessForUpdateOperation::KillTimeoutMs - 500);
        QVERIFY(stopped(child));
    }

    void stopProcessWhoseFileWasReplaced()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        const QString path = copyHelper("replaced");
        QProcess *child = startChild(path, { "sleep", "30000" });
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(Helper, path));
        const QList<LumoUpdater::ProcessInfo> processes = LumoUpdater::runningProcesses();
        QVERIFY(std::any_of(processes.cbegin(), processes.cend(), [child, &path](const auto &info) {
            return info.id == quint32(child->processId()) && info.name == path;
        }));

        StopProcessForUpdateOperation operation(m_core.get());
        operation.setArguments({ path });
        QVERIFY(runThreaded(&operation));
        QVERIFY(stopped(child));
    }

    void stopProcessThatCannotBeTerminated_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("perform") << int(PackageManagerCorePrivate::Perform);
        QTest::newRow("undo") << int(PackageManagerCorePrivate::Undo);
    }
    void stopProcessThatCannotBeTerminated()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        QFETCH(int, step);
        const QString a = copyHelper("a");
        const QString b = copyHelper("b");
        const QString c = copyHelper("c");
        startChild(b, { "sleep", "30000" });
        QProcess *third = startChild(c, { "sleep", "30000" });
        LumoUpdater::Internal::signalSender() = &failingSender;

        StopProcessForUpdateOperation operation(m_core.get());
        const QString written = QString(b).replace(QLatin1String("/"), QLatin1String("//"));
        operation.setArguments({ a + "," + written + "," + c });
        QVERIFY(!runThreaded(&operation, PackageManagerCorePrivate::OperationType(step)));
        QCOMPARE(operation.error(), 128);
        // The path as written in the list; the one behind it is left alone.
        QCOMPARE(operation.errorString(), QStringLiteral("Could not terminate process \"%1\"").arg(written));
        LumoUpdater::Internal::signalSender() = &LumoUpdater::Internal::sendSignal;
        QCOMPARE(third->state(), QProcess::Running);
    }

    void stopProcessChecks()
    {
        StopProcessForUpdateOperation operation(m_core.get());
        operation.setArguments({ "a", "b" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 1);
        StopProcessForUpdateOperation withoutCore(nullptr);
        withoutCore.setArguments({ "a" });
        QVERIFY(!withoutCore.performOperation());
        QCOMPARE(withoutCore.errorString(), QStringLiteral("Cannot get package manager core."));
        // The running test itself is never stopped.
        QVERIFY(m_core->killProcess(QCoreApplication::applicationFilePath(), 100));
        QVERIFY(!LumoUpdater::killProcess({ quint32(QCoreApplication::applicationPid()),
                                            QCoreApplication::applicationFilePath() }, 100));
    }

    void environmentVariable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("before");   // empty: unset
        QTest::addColumn<QString>("between");  // set by someone else after perform; empty: nobody
        QTest::addColumn<QString>("afterUndo");
        QTest::newRow("unset variable") << QStringList { "TAVLO_VAR_A", "new" } << "" << "" << "";
        QTest::newRow("process value") << QStringList { "TAVLO_VAR_B", "new" } << "old" << "" << "old";
        QTest::newRow("changed since") << QStringList { "TAVLO_VAR_C", "new" } << "old" << "other" << "other";
        QTest::newRow("four arguments") << QStringList { "TAVLO_VAR_D", "new", "true", "false" } << "old" << "" << "old";
    }
    void environmentVariable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, before);
        QFETCH(QString, between);
        QFETCH(QString, afterUndo);
        const QByteArray name = arguments.first().toLatin1();
        if (!before.isEmpty())
            qputenv(name.constData(), before.toLatin1());
        LumoUpdater::Environment &environment = LumoUpdater::Environment::instance();

        EnvironmentVariableOperation operation(m_core.get());
        operation.setArguments(arguments);
        QVERIFY(operation.performOperation());
        QCOMPARE(operation.value(QStringLiteral("oldvalue")).toString(), before);
        QCOMPARE(environment.value(QString::fromLatin1(name)), QStringLiteral("new"));
        QCOMPARE(qEnvironmentVariable(name.constData()), before);
        if (!between.isEmpty())
            environment.setTemporaryValue(QString::fromLatin1(name), between);
        QVERIFY(operation.undoOperation());
        QCOMPARE(environment.value(QString::fromLatin1(name)), afterUndo);
        qunsetenv(name.constData());
    }

    void environmentVariableArguments()
    {
        EnvironmentVariableOperation operation(m_core.get());
        operation.setArguments({ "TAVLO_VAR_E" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 1);
        operation.setError(0);
        operation.setErrorString(QString());
        QVERIFY(!operation.undoOperation());
        QVERIFY(!operation.errorString().isEmpty());
    }

    void selfRestartChecks()
    {
        SelfRestartOperation operation(m_core.get());
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(),
                 QStringLiteral("Self Restart: Only valid within updater or package manager mode."));

        m_core->setPackageManager();
        operation.setArguments({ "UNDOOPERATION" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 1);
        QCOMPARE(operation.errorString(), QStringLiteral("Self Restart: Invalid arguments"));

        // No restarter in this process: the request cannot be kept.
        operation.setArguments({});
        operation.setError(0);
        operation.setErrorString(QString());
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QVERIFY(!operation.errorString().isEmpty());

        SelfRestartOperation withoutCore(nullptr);
        QVERIFY(!withoutCore.performOperation());
        QCOMPARE(withoutCore.errorString(),
                 QStringLiteral("Installer object needed in operation SelfRestart is empty."));
    }

    void selfRestartUndoKeepsEarlierRequest()
    {
        char arg0[] = "tool";
        char *argv[] = { arg0, nullptr };
        SelfRestarter restarter(1, argv);
        m_core->setPackageManager();

        SelfRestarter::setRestartOnQuit(true);
        SelfRestartOperation operation(m_core.get());
        operation.backup();
        QVERIFY(operation.performOperation());
        QVERIFY(operation.undoOperation());
        QVERIFY(SelfRestarter::restartOnQuit());

        SelfRestarter::setRestartOnQuit(false);
        SelfRestartOperation second(m_core.get());
        second.backup();
        QVERIFY(second.performOperation());
        QVERIFY(SelfRestarter::restartOnQuit());
        QVERIFY(second.undoOperation());
        QVERIFY(!SelfRestarter::restartOnQuit());
    }

    void selfRestartRestartsOnce()
    {
        const QString log = m_dir->filePath(QStringLiteral("runs.log"));
        QTemporaryDir cwd;
        QProcess process;
        process.setWorkingDirectory(cwd.path());
        process.start(QCoreApplication::applicationFilePath(),
                      { "--restart-helper", log, "--some", "value" });
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(log).count('\n'), qsizetype(2), 20000);
        const QList<QByteArray> runs = readAll(log).trimmed().split('\n');
        const QByteArray expected = QDir(cwd.path()).canonicalPath().toLocal8Bit()
            + " --restart-helper " + log.toLocal8Bit() + " --some value";
        QCOMPARE(runs.at(0), expected);
        QCOMPARE(runs.at(1), expected);
        // The second run asked for nothing.
        QTest::qWait(500);
        QCOMPARE(readAll(log).count('\n'), qsizetype(2));
    }

    void registerFileType()
    {
        RegisterFileTypeOperation operation(m_core.get());
        operation.setArguments({ "txt", "@TargetDir@/bin/viewer" });
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(),
                 QStringLiteral("Registering file types is only supported on Windows."));
        // Nothing was registered, so a rollback meets no failing undo.
        QVERIFY(operation.undoOperation());
    }

private:
    // The client active against a root debug server for one case; the
    // server is started by the first case that needs it.
    class ServerScope
    {
    public:
        explicit ServerScope(tst_ProcessOperations *test)
        {
            if (!test->m_server) {
                // Outside the cases' own temporary folder, which each case removes.
                test->m_serverDir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tavlo-execute-XXXXXX"));
                const QString socket = test->m_serverDir->filePath(QStringLiteral("srv"));
                test->m_server = std::make_unique<ServerTest::DebugServer>(socket,
                    ServerTest::DebugServer::option(socket, QStringLiteral("execute-test-key")));
                test->m_server->waitForListening();
                test->m_serverSocket = socket;
            }
            Tavlo::RemoteClient::instance().init(test->m_serverSocket, QStringLiteral("execute-test-key"),
                Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::SuperUser);
            Tavlo::RemoteClient::instance().setActive(true);
        }
        ~ServerScope() { Tavlo::RemoteClient::destroy(); }
        bool isActive() const { return Tavlo::RemoteClient::instance().isActive(); }
    };

    // Ended by a signal; the waits above may have seen its end already.
    static bool stopped(QProcess *child)
    {
        if (child->state() != QProcess::NotRunning)
            child->waitForFinished(5000);
        return child->state() == QProcess::NotRunning && child->exitStatus() == QProcess::CrashExit;
    }
    QString copyHelper(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        if (!QFile::exists(path))
            QFile::copy(Helper, path);
        return path;
    }
    QProcess *startChild(const QString &program, const QStringList &arguments)
    {
        auto *process = new QProcess;
        m_children.append(process);
        process->start(program, arguments);
        process->waitForStarted(20000);
        return process;
    }

    std::unique_ptr<QTemporaryDir> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PackageManagerCore> m_core;
    QList<QProcess *> m_children;
    QMap<QByteArray, QByteArray> m_savedEnvironment;
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<ServerTest::DebugServer> m_server;
    QString m_serverSocket;
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--restart-helper") == 0)
        return restartHelper(argc, argv);
    QCoreApplication app(argc, argv);
    tst_ProcessOperations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processoperations.moc"
