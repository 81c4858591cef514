#include "emulation.h"
#include "entrytestutils.h"

#include "repositorybuilder.h"
#include "testhttpserver.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>

using namespace EntryTest;
using TestSupport::RepositoryArchive;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

namespace {

constexpr int BigFiles = 32;
constexpr int BigFileSize = 512 * 1024;

// The states an installation can be in, by what components.xml must list.
enum class State { Absent, Version1, Version2, Removed };

QString bigFile(int version, int index)
{
    return QStringLiteral("big/%1-%2.bin").arg(version == 1 ? QLatin1Char('a') : QLatin1Char('b'))
        .arg(index, 2, 10, QLatin1Char('0'));
}

// The process below parent (at any depth) whose program has the name; 0
// when there is none.
pid_t descendantNamed(pid_t parent, const QString &name)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray children = fileBytes(tasks.filePath(task + QLatin1String("/children")));
        for (const QByteArray &child : children.split(' ')) {
            const pid_t pid = pid_t(child.trimmed().toInt());
            if (pid <= 0)
                continue;
            const QList<QByteArray> words = fileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
            // The kernel starts an emulated program through its emulator, whose
            // path comes first on the command line, then the program's own.
            const int programWords = runsUnderEmulator() ? 2 : 1;
            for (int word = 0; word < programWords && word < words.size(); ++word) {
                if (QFileInfo(QString::fromLocal8Bit(words.at(word))).fileName() == name)
                    return pid;
            }
            if (const pid_t below = descendantNamed(pid, name))
                return below;
        }
    }
    return 0;
}

} // namespace

// SIGINT, SIGTERM and SIGHUP sent to the installer and the maintenance tool
// at each phase of an install, an update and a removal. Each phase is held
// where it can be: the repository server stalls the description or an
// archive, a component's script (as the components load, at the end of the
// metadata step) or an operation waits for a file; extraction and the
// writing of the maintenance tool are met by their log lines. A canceled run
// says only that it was canceled. Afterwards the registry must
// agree with the files (as before the run, or as after it where the run was
// past the point where it could go back), and the same command run again
// must complete.
class tst_Interrupts : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void install_data() { rows(QStringLiteral("install")); }
    void install() { interruptedRun(); }
    void update_data() { rows(QStringLiteral("update")); }
    void update() { interruptedRun(); }
    void remove_data() { rows(QStringLiteral("remove")); }
    void remove() { interruptedRun(); }

private:
    struct Phase {
        QByteArray stalledPath; // the request the server holds
        QString heldFlag;       // the operation that waits, by its flag file
        QByteArray logText;     // or the line that starts the phase
    };

    void rows(const QString &command);
    void interruptedRun();
    bool writeRepositories(QString *error);
    QStringList arguments(const QString &command) const;
    Outcome runCommand(const QString &command, const QStringList &extra = QStringList());
    bool restoreReference();
    QString stateProblem(State state) const;
    Phase phase(const QString &command, const QString &name) const;

    TestHttpServer m_server;
    QTemporaryDir m_shared;
    QString m_control;
    QString m_reference;
    QString m_root;
    QMutex m_holdLock;
    QByteArray m_hold;
    QHash<QString, QByteArray> m_bigContent;
};

void tst_Interrupts::initTestCase()
{
    QVERIFY(m_shared.isValid());
    m_control = m_shared.filePath(QStringLiteral("control"));
    QVERIFY(QDir().mkpath(m_control));
    QString error;
    QVERIFY2(writeRepositories(&error), qPrintable(error));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));

    // The reference installation that update and removal rows start from,
    // always at the same path: stored operations name absolute paths.
    m_root = m_shared.filePath(QStringLiteral("SDK"));
    m_reference = m_shared.filePath(QStringLiteral("reference"));
    const Outcome installed = runCommand(QStringLiteral("install"));
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));
    const QString problem = stateProblem(State::Version1);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(runProgram(QStringLiteral("cp"), { QStringLiteral("-a"), m_root, m_reference }).exitCode == 0);
}

bool tst_Interrupts::writeRepositories(QString *error)
{
    // The operation that can wait: it holds while its flag file exists,
    // until the release file appears; its undo holds on a flag of its own.
    const auto hold = [this](const QString &flag) {
        return QStringLiteral("[ -e %1/%2 ] || exit 0; : > %1/held; n=0; "
                              "while [ ! -e %1/release ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done")
            .arg(m_control, flag);
    };
    // Each component's script counts its loading; the load whose number the
    // flag file holds waits, whichever component's it is (the loading order
    // follows a hash).
    const QString holdLoad = QStringLiteral(
        "[ -e %1/hold-load ] || exit 0; n=$(($(cat %1/loads 2>/dev/null || echo 0)+1)); echo $n > %1/loads; "
        "[ $n -ge $(cat %1/hold-load) ] || exit 0; : > %1/held; n=0; "
        "while [ ! -e %1/release ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done").arg(m_control);
    const QString constructor = QStringLiteral(
        "function Component() {\n"
        "    installer.execute(\"/bin/sh\", [\"-c\", \"%1\"]);\n"
        "}\n").arg(holdLoad);
    const QByteArray script = (constructor + QStringLiteral(
        "Component.prototype.createOperations = function() {\n"
        "    component.createOperations();\n"
        "    component.addOperation(\"Execute\", \"/bin/sh\", \"-c\", \"%1\", \"UNDOEXECUTE\", "
        "\"/bin/sh\", \"-c\", \"%2\");\n"
        "}\n").arg(hold(QStringLiteral("hold-install")), hold(QStringLiteral("hold-undo")))).toUtf8();

    for (int version = 1; version <= 2; ++version) {
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        RepositoryPackage base;
        base.name = QStringLiteral("sig.base");
        base.isDefault = true;
        base.scriptFile = QStringLiteral("installscript.qs");
        base.scriptText = constructor.toUtf8();
        base.archives = { RepositoryArchive{ QStringLiteral("content.tar"),
                                             { RepositoryFile{ QStringLiteral("base/readme.txt"), "base\n" } } } };
        RepositoryPackage big;
        big.name = QStringLiteral("sig.big");
        big.version = version == 1 ? QStringLiteral("1.0.0") : QStringLiteral("2.0.0");
        big.releaseDate = version == 1 ? QStringLiteral("2024-01-01") : QStringLiteral("2024-02-01");
        big.isDefault = true;
        big.scriptFile = QStringLiteral("installscript.qs");
        big.scriptText = script;
        RepositoryArchive archive{ QStringLiteral("content.tar"), {} };
        for (int index = 0; index < BigFiles; ++index) {
            QByteArray data(BigFileSize, Qt::Uninitialized);
            QRandomGenerator generator(quint32(version * 1000 + index));
            generator.fillRange(reinterpret_cast<quint32 *>(data.data()), BigFileSize / 4);
            m_bigContent.insert(bigFile(version, index), data);
            archive.files.append(RepositoryFile{ bigFile(version, index), data });
        }
        big.archives = { archive };
        spec.packages = { base, big };
        const QString directory = m_shared.filePath(QStringLiteral("v%1").arg(version));
        if (!TestSupport::RepositoryBuilder::write(spec, directory, error))
            return false;
        QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray urlPath = QStringLiteral("/v%1/%2").arg(version)
                .arg(QDir(directory).relativeFilePath(path)).toUtf8();
            const QByteArray body = fileBytes(path);
            m_server.route(urlPath, [this, urlPath, body](const TestHttpServer::Request &request) {
                TestHttpServer::Response response = TestHttpServer::file(request, body);
                QMutexLocker locker(&m_holdLock);
                if (m_hold == urlPath)
                    response.stallAfter = qMin<qint64>(16, body.size());
                return response;
            });
        }
    }
    return true;
}

QStringList tst_Interrupts::arguments(const QString &command) const
{
    const int version = command == QLatin1String("update") ? 2 : 1;
    QStringList arguments{ command };
    if (command == QLatin1String("remove"))
        arguments << QStringLiteral("sig.big");
    arguments << QStringLiteral("--set-temp-repository")
              << m_server.url(QStringLiteral("/v%1").arg(version)).toString()
              << QStringLiteral("--cache-path") << m_shared.filePath(QStringLiteral("cache"))
              << QStringLiteral("--accept-licenses") << QStringLiteral("--confirm-command");
    if (command == QLatin1String("install"))
        arguments << QStringLiteral("--root") << m_root;
    return arguments;
}

Outcome tst_Interrupts::runCommand(const QString &command, const QStringList &extra)
{
    const QString program = command == QLatin1String("install")
        ? InstallerUnderTest::sampleInstaller()
        : m_root + QLatin1String("/maintenancetool");
    return runProgram(program, arguments(command) + extra, 50000);
}

bool tst_Interrupts::restoreReference()
{
    if (QFileInfo::exists(m_root) && !QDir(m_root).removeRecursively())
        return false;
    return runProgram(QStringLiteral("cp"), { QStringLiteral("-a"), m_reference, m_root }).exitCode == 0;
}

// Empty when the installation is in the state and the registry agrees with
// the files: every listed package with all its files, none of another
// version, nothing pending, and a maintenance tool where there is a registry.
QString tst_Interrupts::stateProblem(State state) const
{
    if (state == State::Absent) {
        const QStringList left = entriesBelow(m_root);
        return left.isEmpty() ? QString() : QStringLiteral("left: ") + left.mid(0, 5).join(QLatin1Char(' '));
    }
    QStringList expected{ QStringLiteral("sig.base 1.0.0") };
    int bigVersion = 0;
    if (state == State::Version1 || state == State::Version2) {
        bigVersion = state == State::Version1 ? 1 : 2;
        expected << QStringLiteral("sig.big %1.0.0").arg(bigVersion);
    }
    const QStringList listed = listedPackages(m_root + QLatin1String("/components.xml"));
    if (listed != expected)
        return QStringLiteral("listed: ") + listed.join(QLatin1String(", "));
    if (!QFileInfo(m_root + QLatin1String("/maintenancetool")).isExecutable()
        || !QFileInfo::exists(m_root + QLatin1String("/maintenancetool.dat"))) {
        return QStringLiteral("no maintenance tool");
    }
    if (fileBytes(m_root + QLatin1String("/base/readme.txt")) != "base\n")
        return QStringLiteral("base/readme.txt missing");
    for (int version = 1; version <= 2; ++version) {
        for (int index = 0; index < BigFiles; ++index) {
            const QString name = bigFile(version, index);
            const bool present = QFileInfo::exists(m_root + QLatin1Char('/') + name);
            if (version != bigVersion && present)
                return QStringLiteral("stale ") + name;
            if (version == bigVersion && fileBytes(m_root + QLatin1Char('/') + name) != m_bigContent.value(name))
                return QStringLiteral("missing or cut short: ") + name;
        }
    }
    if (QFileInfo::exists(m_root + QLatin1String("/.installation-snapshot")))
        return QStringLiteral("snapshot left");
    return QString();
}

tst_Interrupts::Phase tst_Interrupts::phase(const QString &command, const QString &name) const
{
    const QByteArray repository = command == QLatin1String("update") ? "/v2" : "/v1";
    if (name == QLatin1String("start"))
        return { QByteArray(), QString(), "Arguments:" };
    if (name == QLatin1String("question"))
        return { QByteArray(), QString(), "Yes|No: " };
    if (name == QLatin1String("fetch"))
        return { repository + "/Updates.xml", QString(), QByteArray() };
    // The last part of the metadata step: the components' scripts load.
    if (name == QLatin1String("scripts"))
        return { QByteArray(), QStringLiteral("hold-load"), QByteArray() };
    if (name == QLatin1String("download")) {
        return { repository + (command == QLatin1String("update") ? "/sig.big/2.0.0content.tar"
                                                                  : "/sig.big/1.0.0content.tar"),
                 QString(), QByteArray() };
    }
    if (name == QLatin1String("extraction"))
        return { QByteArray(), QString(), "Unpacking components..." };
    if (name == QLatin1String("operations")) {
        return { QByteArray(), command == QLatin1String("remove") ? QStringLiteral("hold-undo")
                                                                  : QStringLiteral("hold-install"),
                 QByteArray() };
    }
    // An installer writes the tool's executable; a maintenance run only its
    // data and the installation's record.
    return { QByteArray(), QString(),
             command == QLatin1String("install") ? QByteArray("Writing maintenance tool")
                                                 : QByteArray("Writing the installation's record.") };
}

void tst_Interrupts::rows(const QString &command)
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("signalNumber");
    // The CTest entries split the table by command and signal, to stay short.
    const QByteArray only = qgetenv("TAVLO_TEST_INTERRUPT_SIGNAL");
    const QString onlyCommand = qEnvironmentVariable("TAVLO_TEST_INTERRUPT_COMMAND");
    if (!onlyCommand.isEmpty() && onlyCommand != command) {
        QTest::newRow("not in this entry") << QString() << QString() << 0;
        return;
    }
    const QStringList phases = command == QLatin1String("remove")
        ? QStringList{ "start", "question", "operations", "maintenance tool" }
        : QStringList{ "start", "fetch", "scripts", "question", "download", "extraction", "operations", "maintenance tool" };
    const QList<QPair<const char *, int>> signalNumbers{ { "INT", SIGINT }, { "TERM", SIGTERM },
                                                         { "HUP", SIGHUP } };
    for (const auto &signalNumber : signalNumbers) {
        if (!only.isEmpty() && only != signalNumber.first)
            continue;
        for (const QString &name : phases) {
            QTest::addRow("%s %s %s", qPrintable(command), qPrintable(name), signalNumber.first)
                << command << name << signalNumber.second;
        }
    }
}

void tst_Interrupts::interruptedRun()
{
    QFETCH(QString, command);
    QFETCH(QString, phase);
    QFETCH(int, signalNumber);
    if (command.isEmpty())
        QSKIP("another CTest entry runs these rows");

    const bool installing = command == QLatin1String("install");
    if (installing)
        QVERIFY(!QFileInfo::exists(m_root) || QDir(m_root).removeRecursively());
    else
        QVERIFY(restoreReference());
    for (const char *file : { "hold-install", "hold-undo", "hold-load", "loads", "held", "release" })
        QFile::remove(m_control + QLatin1Char('/') + QLatin1String(file));

    const Phase held = this->phase(command, phase);
    {
        QMutexLocker locker(&m_holdLock);
        m_hold = held.stalledPath;
    }
    m_server.clearRequests();
    if (!held.heldFlag.isEmpty()) {
        QFile flag(m_control + QLatin1Char('/') + held.heldFlag);
        QVERIFY(flag.open(QIODevice::WriteOnly));
        // Scripts wait at the first of the two loads, whichever component
        // that is: the signal is read before the other one is loaded.
        if (held.heldFlag == QLatin1String("hold-load"))
            flag.write("1");
    }

    // The confirmation is asked on a terminal, where Ctrl-C is typed.
    const bool asking = phase == QLatin1String("question");
    const QString program = installing ? InstallerUnderTest::sampleInstaller()
                                       : m_root + QLatin1String("/maintenancetool");
    QStringList runArguments = arguments(command);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    if (asking) {
        runArguments.removeAll(QStringLiteral("--confirm-command"));
        startOnTerminal(&run, program, runArguments);
    } else {
        run.start(program, runArguments);
    }
    QVERIFY(run.waitForStarted());
    const auto send = [&] {
        if (!asking)
            return signalProcess(run, signalNumber);
        if (signalNumber == SIGINT)
            return run.write("\x03") == 1;
        const pid_t asked = descendantNamed(pid_t(run.processId()), QFileInfo(program).fileName());
        return asked > 0 && ::kill(asked, signalNumber) == 0;
    };
    QByteArray output;
    QDeadlineTimer deadline(40000);
    const auto reached = [&] {
        if (!held.stalledPath.isEmpty())
            return !m_server.requests(held.stalledPath).isEmpty();
        if (!held.heldFlag.isEmpty())
            return QFileInfo::exists(m_control + QLatin1String("/held"));
        return output.contains(held.logText);
    };
    while (!reached() && run.state() == QProcess::Running && !deadline.hasExpired()) {
        run.waitForReadyRead(10);
        output += run.readAll();
    }
    QVERIFY2(reached(), output.right(3000).constData());
    const bool alive = send();
    // The second signal changes nothing while the first one's work goes on.
    QTest::qWait(50);
    send();
    {
        QMutexLocker locker(&m_holdLock);
        m_hold.clear();
    }
    QFile release(m_control + QLatin1String("/release"));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QVERIFY(waitUntilFinished(&run, 40000));
    output += run.readAll();
    const QString log = QString::fromLocal8Bit(output);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit, qPrintable(log.right(3000)));

    // Past the point where it could go back, a run finishes: only the
    // maintenance tool's phase of an update or a removal ends so.
    const bool finishes = phase == QLatin1String("maintenance tool") && !installing;
    const State before = installing ? State::Absent : State::Version1;
    const State after = command == QLatin1String("install") ? State::Version1
        : command == QLatin1String("update")               ? State::Version2
                                                            : State::Removed;
    State reachedState = before;
    if (finishes) {
        QVERIFY2(run.exitCode() == 0, qPrintable(log.right(3000)));
        if (alive)
            QVERIFY2(log.contains(QLatin1String("finishing; the run can no longer be canceled.")), qPrintable(log.right(3000)));
        QVERIFY2(!log.contains(QLatin1String("canceling and rolling back")), qPrintable(log.right(3000)));
        reachedState = after;
    } else if (run.exitCode() == 0 && phase == QLatin1String("maintenance tool")) {
        // An install whose tool was written before the signal was read.
        reachedState = after;
    } else {
        QVERIFY2(run.exitCode() == 3, qPrintable(log.right(3000)));
        QVERIFY2(log.contains(QLatin1String("Installation canceled by user.")), qPrintable(log.right(3000)));
        // Updates were there: a run canceled before it knew says only that.
        QVERIFY2(!log.contains(QLatin1String("No updates available")), qPrintable(log.right(3000)));
        QVERIFY2(!log.contains(QLatin1String("No components available")), qPrintable(log.right(3000)));
        QVERIFY2(log.contains(QStringLiteral("Received signal %1, canceling and rolling back.").arg(signalNumber)),
                 qPrintable(log.right(3000)));
        // The second signal, when read at all, is only noted.
        QVERIFY2(log.count(QLatin1String("canceling and rolling back")) == 1, qPrintable(log.right(3000)));
    }
    QString problem = stateProblem(reachedState);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QLatin1Char('\n') + log.right(3000)));

    // The same command again completes the change; an install that
    // completed leaves nothing to install.
    QFile::remove(m_control + QLatin1Char('/') + held.heldFlag);
    if (installing && reachedState == after)
        return;
    const Outcome again = runCommand(command, installing && QFileInfo::exists(m_root)
        ? QStringList{ QStringLiteral("--auto-answer"), QStringLiteral("OverwriteTargetDirectory=Yes") }
        : QStringList());
    const bool nothingToDo = reachedState == after && !installing;
    QVERIFY2(again.exitCode == 0 || (nothingToDo && again.exitCode == 3), qPrintable(again.all().right(3000)));
    problem = stateProblem(after);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QLatin1Char('\n') + again.all().right(3000)));
}

QTEST_GUILESS_MAIN(tst_Interrupts)

#include "tst_interrupts.moc"
