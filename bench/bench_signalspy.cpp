// What the script signal spy costs a connected int signal of the
// installer: 200,000 emissions, nanoseconds per emission, in four cases
// - none: no handler ever,
// - uninstalled: a handler installed and removed again,
// - waited: after a wait for a signal that ended,
// - other: a handler on another object's signal of another name.
// Each run is a fresh child of this program (--case <name>) that prints the
// nanoseconds per emission of its fastest pass; cases alternate, medians of
// BENCH_RUNS (9), and the ratios to none. Goals: uninstalled and waited
// within 1.2, other within 2.

#include "benchutils.h"

#include "qtsignalhandler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Emissions = 200000;
const QStringList scCases = { QStringLiteral("none"), QStringLiteral("uninstalled"), QStringLiteral("waited"),
                              QStringLiteral("other") };

class Emitter : public QObject
{
    Q_OBJECT

public:
    void emitAll()
    {
        for (int i = 0; i < Emissions; ++i)
            Q_EMIT number(i);
    }

Q_SIGNALS:
    void number(int value);
    void text(const QString &value);
};

class Receiver : public QObject
{
    Q_OBJECT

public:
    qint64 sum = 0;

public Q_SLOTS:
    void take(int value) { sum += value; }
};

double pass(Emitter &emitter)
{
    QElapsedTimer timer;
    timer.start();
    emitter.emitAll();
    return double(timer.nsecsElapsed()) / Emissions;
}

int runCase(int argc, char **argv, const QString &name)
{
    QCoreApplication app(argc, argv);
    Emitter emitter;
    Emitter other;
    Receiver receiver;
    QObject::connect(&emitter, &Emitter::number, &receiver, &Receiver::take);
    const QString signature = QStringLiteral("number(int)");
    if (name == QLatin1String("uninstalled")) {
        Wexel::QtWrapper::addSignalHandler(&emitter, QString(), signature, QStringLiteral("handler"));
        Wexel::QtWrapper::removeSignalHandler(&emitter, QString(), signature, QStringLiteral("handler"));
    } else if (name == QLatin1String("waited")) {
        Wexel::QtWrapper::waitForSignal(&emitter, signature, 1);
    } else if (name == QLatin1String("other")) {
        Wexel::QtWrapper::addSignalHandler(&other, QString(), QStringLiteral("text(QString)"),
                                           QStringLiteral("handler"));
    }
    // The fastest of a few passes after a warm-up: other load on the
    // machine only ever adds.
    pass(emitter);
    double best = pass(emitter);
    for (int i = 0; i < 4; ++i)
        best = std::min(best, pass(emitter));
    std::printf("ns: %.3f\n", best);
    std::fflush(stdout);
    Wexel::QtWrapper::clearSignalHandlers();
    return receiver.sum != 0 ? 0 : 5;
}

double runChild(const QString &name)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--case"), name });
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.lastIndexOf("ns: ");
    return at < 0 ? -1 : out.mid(at + 4).trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = Bench::runsFromEnvironment(9);
    QHash<QString, QList<double>> times;
    for (int run = 0; run < runs; ++run) {
        for (const QString &name : scCases) {
            const double ns = runChild(name);
            if (ns < 0) {
                std::fprintf(stderr, "case %s failed\n", qPrintable(name));
                return 1;
            }
            times[name].append(ns);
        }
    }
    const double none = Bench::median(times.value(QStringLiteral("none")));
    for (const QString &name : scCases)
        Bench::print(QStringLiteral("signalspy_%1_ns_per_emission").arg(name), Bench::median(times.value(name)), "ns");
    const struct {
        const char *name;
        double goal;
    } ratios[] = { { "uninstalled", 1.2 }, { "waited", 1.2 }, { "other", 2.0 } };
    for (const auto &ratio : ratios) {
        const double value = Bench::median(times.value(QLatin1String(ratio.name))) / none;
        Bench::print(QStringLiteral("signalspy_%1_to_none").arg(QLatin1String(ratio.name)), value, "x");
        std::printf("  goal <= %.2fx: %s\n", ratio.goal, value <= ratio.goal ? "met" : "missed");
    }
    return 0;
}

#include "bench_signalspy.moc"
