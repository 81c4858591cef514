/*
 * Runs a subject program against a private system bus and polkitd by having the test executable
 * start itself a second time. run() writes the rule to a temporary folder and launches unshare
 * with the test's own path, Option and the settings as arguments. In that process fixtureMain()
 * recognises Option and hands the rest to inner(), which mounts, starts the bus, then polkitd,
 * then the subject, and takes the daemons down again. The two sides share only the argument order,
 * the forwarded output streams, the exit code and SIGTERM as the request to end early. The two
 * check functions tell beforehand, as a text, why a run could not work.
 */
#include "polkitfixture.h"

#include "../support/processalive.h"
#include "mountinfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace PolkitFixture {

namespace {

const char Tool[] = "/usr/bin/pkexec";
const char Daemon[] = "/usr/lib/polkit-1/polkitd";
const char RulesFolder[] = "/etc/polkit-1/rules.d";

// Succeeds only on a normal exit with code 0. Output is also filled when the tool ended with
// another code, but stays untouched when it could not start or ran past 20 seconds.
bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A started polkitd is not yet one that answers: this asks the bus every 100 ms whether the name
// has an owner. The deadline is checked between attempts, so one slow dbus-send can stretch the
// wait beyond 15 seconds.
bool waitForDaemon()
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QByteArray reply;
        if (runTool(QStringLiteral("dbus-send"),
                    { QStringLiteral("--system"), QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                      QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                      QStringLiteral("string:org.freedesktop.PolicyKit1") },
                    &reply)
            && reply.contains("boolean true")) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// The subject of the inner part; a stopped test ends it, so that the inner
// part can still stop its daemons.
volatile sig_atomic_t s_subject = 0;

// Runs as a signal handler, so it does no more than call kill(), which is async-signal-safe. The
// subject's death makes waitForFinished() in inner() return, and the cleanup there follows. The
// check matters because pid 0 would signal the whole process group.
void endSubject(int)
{
    if (s_subject > 0)
        ::kill(pid_t(s_subject), SIGKILL);
}

// Waits at most about a second (50 rounds of 20 ms) after SIGTERM. Zero, the pid of a process that
// was never started, is ignored; kill() would take it for the caller's own process group.
void stop(qint64 pid)
{
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    // The bus forked away from here: its end shows as a zombie until init
    // reaps it, which may take long.
    for (int i = 0; i < 50 && TestSupport::isProcessAlive(pid); ++i) {
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
        QThread::msleep(20);
    }
}

// Exit codes 90 to 94 name the setup step that failed and 95 a subject that a signal ended; any
// other code comes from the subject itself.
int inner(const QStringList &args)
{
    // args: rules file (or "-"), hide tool (0/1), as nobody (0/1), subject...
    if (args.size() < 4)
        return 90;
    const QString rules = args.at(0);
    const bool hideTool = args.at(1) == QLatin1String("1");
    const bool asNobody = args.at(2) == QLatin1String("1");
    const QStringList subject = args.mid(3);

    // The path still exists afterwards, but what lies there cannot be executed.
    if (hideTool && !runTool(QStringLiteral("mount"), { QStringLiteral("--bind"),
                                QStringLiteral("/dev/null"), QLatin1String(Tool) })) {
        std::fprintf(stderr, "fixture: cannot hide the tool\n");
        return 91;
    }
    qint64 busPid = 0;
    QProcess daemon;
    // With "-" both pids stay 0, so the stop() calls at the end do nothing.
    if (rules != QLatin1String("-")) {
        const QString folder = QFileInfo(rules).absolutePath();
        // Both mounts must precede the daemons: the bus creates its socket in the fresh tmpfs, and
        // polkitd finds the test's folder in place of the system's rules. The whole folder is
        // bound, so the rules file needs a folder of its own.
        if (!runTool(QStringLiteral("mount"), { QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                QStringLiteral("tmpfs"), QStringLiteral("/run/dbus") })
            || !runTool(QStringLiteral("mount"), { QStringLiteral("--bind"), folder,
                                                   QLatin1String(RulesFolder) })) {
            std::fprintf(stderr, "fixture: cannot mount\n");
            return 92;
        }
        QByteArray pid;
        if (!runTool(QStringLiteral("dbus-daemon"), { QStringLiteral("--system"),
                QStringLiteral("--fork"), QStringLiteral("--print-pid") }, &pid)) {
            std::fprintf(stderr, "fixture: no bus\n");
            return 93;
        }
        // With --fork the started process exits at once and the bus lives on under another pid, so
        // the printed one is the only handle for stopping it.
        busPid = pid.trimmed().toLongLong();
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QLatin1String(Daemon), { QStringLiteral("--no-debug") });
        if (!daemon.waitForStarted() || !waitForDaemon()) {
            std::fprintf(stderr, "fixture: no authorization daemon\n");
            stop(daemon.processId());
            stop(busPid);
            return 94;
        }
    }

    QProcess child;
    // The subject writes straight to this process's streams, which run() collects as output and
    // errors.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    if (asNobody) {
        // setpriv replaces itself with the subject, so the child's pid is the subject's own and
        // endSubject() hits the right process.
        child.start(QStringLiteral("setpriv"), QStringList { QStringLiteral("--reuid=nobody"),
            QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups") } + subject);
    } else {
        child.start(subject.first(), subject.mid(1));
    }
    // Set before the handler is installed, so that the handler finds the pid.
    s_subject = sig_atomic_t(child.processId());
    struct sigaction action = {};
    action.sa_handler = endSubject;
    ::sigaction(SIGTERM, &action, nullptr);
    // No limit here: run() keeps the time and sends SIGTERM when it is over.
    child.waitForFinished(-1);
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 95;

    // polkitd goes first, while the bus it is connected to still runs.
    stop(daemon.processId());
    daemon.waitForFinished(2000);
    stop(busPid);
    return code;
}

} // namespace

// The text is pasted in as a JavaScript expression: "polkit.Result.YES" gives "return
// polkit.Result.YES;". For other actions or users the function returns nothing, which leaves the
// decision to later rules and the defaults.
QString ruleFor(const QString &result)
{
    return QStringLiteral("polkit.addRule(function(action, subject) {\n"
                          "  if (action.id == \"org.freedesktop.policykit.exec\"\n"
                          "      && subject.user == \"nobody\")\n"
                          "    return %1;\n"
                          "});\n").arg(result);
}

// The counter rises before the comparison: the first request sees 1 > 1 and gets NO, the second
// sees 2 > 1 and gets YES. Each run() with a rule starts a new daemon, so counting begins again at
// zero.
QString ruleRefusingFirst()
{
    // The daemon keeps a rule file's state between requests.
    return QStringLiteral("var requests = 0;\n"
                          "polkit.addRule(function(action, subject) {\n"
                          "  if (action.id == \"org.freedesktop.policykit.exec\"\n"
                          "      && subject.user == \"nobody\") {\n"
                          "    ++requests;\n"
                          "    return requests > 1 ? polkit.Result.YES : polkit.Result.NO;\n"
                          "  }\n"
                          "});\n");
}

QString missingRequirement()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root (mount namespace, setpriv)");
    for (const char *tool : { "unshare", "setpriv", "dbus-daemon", "dbus-send", "mount" }) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    if (!QFileInfo(QLatin1String(Tool)).isExecutable() || !QFileInfo(QLatin1String(Daemon)).isExecutable())
        return QStringLiteral("pkexec or polkitd is not installed");
    if (!QFileInfo(QLatin1String(RulesFolder)).isDir())
        return QStringLiteral("%1 is missing").arg(QLatin1String(RulesFolder));
    if (!MountInfo::rootIsMountPoint())
        return QStringLiteral("/ is no mount point, as in a chroot, so unshare cannot give the "
                              "child private mounts for its own bus and rules");
    return QString();
}

// Both checks go through setpriv, since a check made by this process would have root's rights and
// pass on folders closed to nobody.
QString nobodyCannotStart(const QString &program)
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root: only root may start %1 as user nobody").arg(program);
    const QStringList asNobody { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                 QStringLiteral("--clear-groups") };
    const QString why = QStringLiteral("nobody cannot start %1 (%2): the build lies in a folder only its "
                                       "owner may enter, such as /root");
    QProcess reach;
    // This covers the execute bit as well as every folder on the way to the program.
    reach.start(QStringLiteral("setpriv"), asNobody + QStringList { QStringLiteral("test"), QStringLiteral("-x"),
                                                                   program });
    if (!reach.waitForFinished(30000) || reach.exitStatus() != QProcess::NormalExit || reach.exitCode() != 0)
        return why.arg(program, QStringLiteral("no way to it"));
    // The loader, asked as nobody, names each library it cannot open.
    if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
        return QString();
    QProcess libraries;
    libraries.setProcessChannelMode(QProcess::MergedChannels);
    libraries.start(QStringLiteral("setpriv"), asNobody + QStringList { QStringLiteral("ldd"), program });
    if (!libraries.waitForFinished(30000))
        return why.arg(program, QStringLiteral("the loader did not answer"));
    const QList<QByteArray> lines = libraries.readAll().split('\n');
    // Only a line such as "libfoo.so.1 => not found" counts; the exit code of ldd is not looked
    // at, so a static program passes.
    for (const QByteArray &line : lines) {
        if (line.contains("=> not found"))
            return why.arg(program, QString::fromLocal8Bit(line.trimmed()));
    }
    return QString();
}

Result run(const QString &self, const QString &rule, bool hideTool, bool asNobody,
           const QStringList &subjectArguments, int timeoutMs)
{
    // Returned as it is, with exit code -1, when the rules file cannot be opened.
    Result result;
    // Must outlive the process below, which binds this folder; it is deleted on return.
    QTemporaryDir rules;
    QString rulesFile = QStringLiteral("-");
    if (!rule.isEmpty()) {
        // QTemporaryDir makes the folder for its owner alone (0700); 0755 lets a daemon that has
        // given up root list and read it.
        QFile::setPermissions(rules.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
        rulesFile = rules.filePath(QStringLiteral("10-test.rules"));
        // Closed at the end of this block, which flushes the rule before the inner part starts.
        QFile file(rulesFile);
        if (!file.open(QIODevice::WriteOnly))
            return result;
        file.write(rule.toUtf8());
    }
    QProcess process;
    // The order is the one inner() expects: after Option come the file or "-", hideTool, asNobody
    // and the subject, for example "- 0 1 /path/prog arg".
    process.start(QStringLiteral("unshare"),
                  QStringList { QStringLiteral("-m"), QStringLiteral("--propagation"),
                                QStringLiteral("private"), self, QLatin1String(Option), rulesFile,
                                QLatin1String(hideTool ? "1" : "0"),
                                QLatin1String(asNobody ? "1" : "0") }
                      + subjectArguments);
    if (!process.waitForFinished(timeoutMs)) {
        // unshare became the inner part: asked to end, it ends the subject and
        // stops the daemons, which a kill would leave running.
        ::kill(pid_t(process.processId()), SIGTERM);
        // Enough for the cleanup in inner(), which takes up to about 4 seconds: one for each
        // stop() and two for the wait between them.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

// argv is compared before any application object exists, because a normal test run goes on to
// create its own and Qt allows one at a time.
int fixtureMain(int argc, char **argv)
{
    if (argc < 2 || qstrcmp(argv[1], Option) != 0)
        return -1;
    QCoreApplication app(argc, argv);
    return inner(app.arguments().mid(2));
}

} // namespace PolkitFixture
