#ifndef TAVLO_BENCH_CHILDCASES_H
#define TAVLO_BENCH_CHILDCASES_H

// Benchmarks whose cases each run in a fresh child of the program itself
// ("--case <name>", printing "ns: <value>"), alternating, with the medians
// and their ratios to a first case against goals.

#include "benchutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QProcess>

#include <cstdio>
#include <initializer_list>

namespace Bench {

// The child's last "ns:" figure; -1 when it failed.
inline double childCaseNs(const QString &name)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--case"), name });
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.lastIndexOf("ns: ");
    return at < 0 ? -1 : out.mid(at + 4).trimmed().toDouble();
}

struct RatioGoal
{
    const char *name;
    double goal;
};

// Runs the cases in turn BENCH_RUNS times (9 by default), prints
// "<prefix>_<case>_<unit>" medians and "<prefix>_<case>_to_<first>" ratios;
// 1 when a case failed.
inline int runChildCases(const QString &prefix, const char *unit, const QStringList &cases,
                         std::initializer_list<RatioGoal> goals)
{
    const int runs = runsFromEnvironment(9);
    QHash<QString, QList<double>> times;
    for (int run = 0; run < runs; ++run) {
        for (const QString &name : cases) {
            const double ns = childCaseNs(name);
            if (ns < 0) {
                std::fprintf(stderr, "case %s failed\n", qPrintable(name));
                return 1;
            }
            times[name].append(ns);
        }
    }
    const double first = median(times.value(cases.first()));
    for (const QString &name : cases)
        print(QStringLiteral("%1_%2_%3").arg(prefix, name, QLatin1String(unit)), median(times.value(name)), "ns");
    for (const RatioGoal &ratio : goals) {
        const double value = median(times.value(QLatin1String(ratio.name))) / first;
        print(QStringLiteral("%1_%2_to_%3").arg(prefix, QLatin1String(ratio.name), cases.first()), value, "x");
        std::printf("  goal <= %.2fx: %s\n", ratio.goal, value <= ratio.goal ? "met" : "missed");
    }
    return 0;
}

} // namespace Bench

#endif // TAVLO_BENCH_CHILDCASES_H
