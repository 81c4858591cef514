// The runner stand-in as a child program: it listens on 127.0.0.1, prints
// "port: N" and serves until it is ended. Its table:
//   echo     answers its arguments
//   askHook  calls the hook's hookEcho with the arguments and answers with its reply
//   close    closes the connection without answering
//   fail     answers the error "Runner refused"
// With "attach PORT [LINES]" it attaches instead to the application's
// attach port on 127.0.0.1 as a runner of whoever starts it: it sends its
// environment and the extra KEY=VALUE lines (LINES, each ended by a line
// feed) at once, before the hello, waits for the hook-up, asks the hook
// for its process id and ends. It prints "attached, pid N" and ends with 0,
// or "attach refused" (the port closed the dialogue), "no hook-up" or "no
// answer" and 1.
#include "runnerstandin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <cstdio>

namespace {

template<typename Condition>
bool turnEventsUntil(Condition condition)
{
    const QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

int attach(quint16 port, const QByteArray &lines)
{
    RunnerStandIn runner;
    runner.setAnswerHookUp(true);
    if (!runner.attachTo(port, RunnerStandIn::attachEnvironment() + lines, true)) {
        std::printf("attach refused\n");
        return 1;
    }
    // "Application connected..." and "Hook-up completed...".
    if (!turnEventsUntil([&] { return runner.sendCount(QStringLiteral("log")) >= 2; })) {
        std::printf("no hook-up\n");
        return 1;
    }
    runner.callHook(QStringLiteral("getPID"), {});
    if (!turnEventsUntil([&] { return !runner.hookReplies().isEmpty(); })) {
        std::printf("no answer\n");
        return 1;
    }
    const auto pid = runner.hookReplies().first();
    const bool answered = !pid.isError() && !pid.value().isEmpty();
    std::printf("attached, pid %lld\n", answered ? pid.value().first().toLongLong() : -1LL);
    runner.closeConnections();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "attach") == 0)
        return attach(quint16(QByteArray(argv[2]).toUInt()), argc >= 4 ? QByteArray(argv[3]) : QByteArray());
    RunnerStandIn runner;
    runner.setAnswer(QStringLiteral("echo"), RunnerAnswer{ RunnerAnswer::Echo, {}, {} });
    runner.setAnswer(QStringLiteral("askHook"),
                     RunnerAnswer{ RunnerAnswer::CallHook, {}, QStringLiteral("hookEcho") });
    runner.setAnswer(QStringLiteral("close"), RunnerAnswer{ RunnerAnswer::Close, {}, {} });
    runner.setAnswer(QStringLiteral("fail"),
                     RunnerAnswer{ RunnerAnswer::Error, {}, QStringLiteral("Runner refused") });
    const quint16 port = runner.listen();
    if (port == 0) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("port: %u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}
