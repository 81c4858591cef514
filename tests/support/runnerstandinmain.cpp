// The runner stand-in as a child program: it listens on 127.0.0.1, prints
// "port: N" and serves until it is ended. Its table:
//   echo     answers its arguments
//   askHook  calls the hook's hookEcho with the arguments and answers with its reply
//   close    closes the connection without answering
//   fail     answers the error "Runner refused"
#include "runnerstandin.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
