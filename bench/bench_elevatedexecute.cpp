// Runs /bin/true 100 times (BENCH_PROGRAMS) as an "Execute" operation
// through the elevated-rights server (a production server of this user, the
// built installer), against a shell loop running it as many times, in
// alternating rounds. Prints the medians, their ratio and the time the
// server adds to each program.

#include "binarymarker.h"
#include "elevatedexecuteoperation.h"
#include "packagemanagercore.h"
#include "remoteclient.h"

#include "benchutils.h"
#include "elevatedbench.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

double operationsMs(Tavlo::PackageManagerCore *core, int programs)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < programs; ++i) {
        Tavlo::ElevatedExecuteOperation operation(core);
        operation.setArguments({ QStringLiteral("/bin/true") });
        if (!operation.performOperation()) {
            std::fprintf(stderr, "%s\n", qPrintable(operation.errorString()));
            return -1;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double shellMs(int programs)
{
    const Bench::Run run = Bench::runProcess({ QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("i=0; while [ $i -lt %1 ]; do /bin/true; i=$((i+1)); done").arg(programs) });
    return run.ok ? run.wallMs : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int programs = qEnvironmentVariableIntValue("BENCH_PROGRAMS") > 0
        ? qEnvironmentVariableIntValue("BENCH_PROGRAMS") : 100;
    const int runs = Bench::runsFromEnvironment(3);

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    if (!Bench::startElevatedServer(temp.path(), QStringLiteral("bench-elevated-execute")))
        return 1;

    // The operation runs for a core, as in an installation.
    Tavlo::PackageManagerCore core(Tavlo::BinaryMarker::Installer, QList<Tavlo::OperationBlob>());
    QList<double> server;
    QList<double> shell;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool serverPass = (pass == 0) == (i % 2 == 1);
            const double ms = serverPass ? operationsMs(&core, programs) : shellMs(programs);
            if (ms <= 0) {
                ok = false;
                continue;
            }
            (serverPass ? server : shell).append(ms);
        }
    }
    const double serverMs = Bench::median(server);
    const double shellTotal = Bench::median(shell);
    Bench::print(QStringLiteral("elevated_execute_server"), serverMs, "ms");
    Bench::print(QStringLiteral("elevated_execute_shell"), shellTotal, "ms");
    Bench::print(QStringLiteral("elevated_execute_ratio"), shellTotal > 0 ? serverMs / shellTotal : 0,
                 "x (server / shell)");
    Bench::print(QStringLiteral("elevated_execute_added_per_program"),
                 (serverMs - shellTotal) / programs, "ms");
    Bench::print(QStringLiteral("elevated_execute_programs"), double(programs), "programs");
    Bench::print(QStringLiteral("elevated_execute_runs"), double(runs), "pairs");
    Bench::stopElevatedServer(temp.path());
    return ok ? 0 : 1;
}
