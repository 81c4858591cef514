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

#include "childcases.h"

#include "qtsignalhandler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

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
    // The fastest of twenty passes after a warm-up: other load on the
    // machine only ever adds, and a pass takes only milliseconds.
    pass(emitter);
    double best = pass(emitter);
    for (int i = 0; i < 19; ++i)
        best = std::min(best, pass(emitter));
    std::printf("ns: %.3f\n", best);
    std::fflush(stdout);
    Wexel::QtWrapper::clearSignalHandlers();
    return receiver.sum != 0 ? 0 : 5;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    return Bench::runChildCases(QStringLiteral("signalspy"), "ns_per_emission", scCases,
                                { { "uninstalled", 1.2 }, { "waited", 1.2 }, { "other", 2.0 } });
}

#include "bench_signalspy.moc"
