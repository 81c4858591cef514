// What the test hook costs every event the installer delivers: a tree of
// 200 offscreen widgets gets the same 200,000 mouse moves, key presses,
// enter/leave pairs, timer and user events through sendEvent
// - bare: no hook,
// - listening: the attach port open,
// - detached: a runner attached and left again,
// - attached: a runner attached, recording off,
// - callback: no hook, only a do-nothing event callback registered with Qt
//   the way the hook registers its own: the floor under "attached".
// The "toplevels" cases send the same events to the last of 50 shown
// top-level widgets instead, so that every event passes the adapter's
// top-level bookkeeping, each against its own bare peer. The "noninput"
// cases send the tree only the timer and user events, which the recorder's
// cheap tests pass through: "noninput_recording" with the runner recording.
// Each run is a fresh child of this program (--case <name>) that prints the
// nanoseconds per event of its fastest pass; cases alternate, medians of
// BENCH_RUNS (9), and the ratios to bare. Goals: listening and detached
// within 1.05, attached 1.3, recording non-input events 1.5; attached is also
// shown against its callback floor.
// Where valgrind is installed, each case also runs once under callgrind,
// counting the instructions of one pass after the warm-up: a figure the
// other load on the machine does not move.

#include "childcases.h"

#include "hook.h"
#include "inspector.h"
#include "runnerstandin.h"
#include "wexel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/qnamespace.h>
#include <QtGui/QEnterEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Widgets = 200;
constexpr int TopLevels = 50;
constexpr int EventCount = 200000;

enum class Mode { Bare, Listening, Detached, Attached, Recording, Callback };
enum class Receivers { Tree, TopLevels };
enum class Events { All, NonInput };

// Each case with its peer and the goal of its ratio to that peer (none
// for the floors).
const struct Case {
    const char *name;
    Mode mode;
    Receivers receivers;
    Events events;
    const char *peer;
    double goal;
} scCases[] = {
    { "bare", Mode::Bare, Receivers::Tree, Events::All, nullptr, 0 },
    { "listening", Mode::Listening, Receivers::Tree, Events::All, "bare", 1.05 },
    { "detached", Mode::Detached, Receivers::Tree, Events::All, "bare", 1.05 },
    { "attached", Mode::Attached, Receivers::Tree, Events::All, "bare", 1.3 },
    { "callback", Mode::Callback, Receivers::Tree, Events::All, "bare", 0 },
    { "toplevels_bare", Mode::Bare, Receivers::TopLevels, Events::All, nullptr, 0 },
    { "toplevels_listening", Mode::Listening, Receivers::TopLevels, Events::All, "toplevels_bare", 1.05 },
    { "toplevels_attached", Mode::Attached, Receivers::TopLevels, Events::All, "toplevels_bare", 1.3 },
    { "toplevels_callback", Mode::Callback, Receivers::TopLevels, Events::All, "toplevels_bare", 0 },
    { "noninput_bare", Mode::Bare, Receivers::Tree, Events::NonInput, nullptr, 0 },
    { "noninput_recording", Mode::Recording, Receivers::Tree, Events::NonInput, "noninput_bare", 1.5 },
    { "noninput_callback", Mode::Callback, Receivers::Tree, Events::NonInput, "noninput_bare", 0 },
};

// What the hook adds above Qt's own callback dispatch.
const struct Floor {
    const char *name;
    const char *floor;
} scFloors[] = {
    { "attached", "callback" },
    { "toplevels_attached", "toplevels_callback" },
    { "noninput_recording", "noninput_callback" },
};

bool doNothing(void **)
{
    return false;
}

const Case *findCase(const QString &name)
{
    for (const Case &c : scCases) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

// Ten levels of twenty widgets, each level inside the one before.
std::vector<QWidget *> widgetTree(QWidget *root)
{
    std::vector<QWidget *> widgets{ root };
    QWidget *parent = root;
    while (int(widgets.size()) < Widgets) {
        QWidget *level = nullptr;
        for (int i = 0; i < 20 && int(widgets.size()) < Widgets; ++i) {
            auto *child = new QWidget(parent);
            child->setGeometry(i, i, 100, 100);
            widgets.push_back(child);
            if (!level)
                level = child;
        }
        parent = level;
    }
    return widgets;
}

double deliver(const std::vector<QWidget *> &widgets, Events events)
{
    const QPointF local(5, 5);
    // The non-input cases take the timer and user branches in turn.
    const int first = events == Events::NonInput ? 4 : 0;
    const int kinds = 6 - first;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < EventCount; ++i) {
        QWidget *widget = widgets[size_t(i) % widgets.size()];
        switch (first + i % kinds) {
        case 0: {
            QMouseEvent move(QEvent::MouseMove, local, local, local, Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(widget, &move);
            break;
        }
        case 1: {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(widget, &key);
            break;
        }
        case 2: {
            QEnterEvent enter(local, local, local);
            QCoreApplication::sendEvent(widget, &enter);
            break;
        }
        case 3: {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &leave);
            break;
        }
        case 4: {
            QTimerEvent tick(1);
            QCoreApplication::sendEvent(widget, &tick);
            break;
        }
        default: {
            QEvent user(QEvent::User);
            QCoreApplication::sendEvent(widget, &user);
            break;
        }
        }
    }
    return double(timer.nsecsElapsed()) / EventCount;
}

// The one pass callgrind counts (--toggle-collect names it).
Q_NEVER_INLINE void countedPass(const std::vector<QWidget *> &widgets, Events events)
{
    deliver(widgets, events);
}

int runCase(int argc, char **argv, const QString &name, bool counted)
{
    const Case *which = findCase(name);
    if (!which)
        return 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool topLevels = which->receivers == Receivers::TopLevels;
    std::vector<std::unique_ptr<QWidget>> others;
    if (topLevels) {
        for (int i = 0; i < TopLevels - 1; ++i) {
            others.push_back(std::make_unique<QWidget>());
            others.back()->show();
        }
    }
    QWidget root;
    const std::vector<QWidget *> widgets = topLevels ? std::vector<QWidget *>{ &root } : widgetTree(&root);
    root.show();

    std::unique_ptr<RunnerStandInThread> runner;
    if (which->mode == Mode::Callback)
        QInternal::registerCallback(QInternal::EventNotifyCallback, doNothing);
    if (which->mode != Mode::Bare && which->mode != Mode::Callback) {
        const quint16 port = RunnerStandIn::unusedPort();
        if (!Wexel::allowAttaching(port))
            return 2;
        if (which->mode != Mode::Listening) {
            runner = std::make_unique<RunnerStandInThread>();
            if (!runner->attachAndHookUp(port))
                return 3;
        }
        if (which->mode == Mode::Detached) {
            runner->closeConnections();
            if (!QTest::qWaitFor([] { return Wexel::Hook::instance() == nullptr; }, 20000))
                return 4;
        }
        if (which->mode == Mode::Recording) {
            runner->sendToHook(QStringLiteral("setEventRecordingEnabled"), { true });
            if (!QTest::qWaitFor([] { return Wexel::Inspector::self()->isEventRecordingEnabled(); }, 20000))
                return 6;
        }
    }
    // Settle what the start posted.
    QTest::qWait(50);
    deliver(widgets, which->events);
    if (counted) {
        countedPass(widgets, which->events);
        return 0;
    }
    // The fastest of a few passes after a warm-up: other load on the
    // machine only ever adds.
    double best = deliver(widgets, which->events);
    for (int pass = 0; pass < 2; ++pass)
        best = std::min(best, deliver(widgets, which->events));
    std::printf("ns: %.3f\n", best);
    std::fflush(stdout);
    return 0;
}

// Instructions per event of the case's counted pass under callgrind; -1
// when the run failed.
double countInstructions(const QString &valgrind, const QString &name)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    QProcess child;
    child.start(valgrind, { QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                            QStringLiteral("--toggle-collect=*countedPass*"),
                            QStringLiteral("--callgrind-out-file=") + out, QCoreApplication::applicationFilePath(),
                            QStringLiteral("--count"), name });
    QFile file(out);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || !file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("totals: "))
            return line.mid(8).trimmed().toDouble() / EventCount;
    }
    return -1;
}

void printRatios(const char *suffix, const char *unit, const QHash<QString, double> &values)
{
    for (const Case &c : scCases) {
        Bench::print(QStringLiteral("hooknotify_%1_%2").arg(QLatin1String(c.name), QLatin1String(suffix)),
                     values.value(QLatin1String(c.name)), unit);
    }
    const QString tail = QLatin1String(suffix) == QLatin1String("ns_per_event")
        ? QString()
        : QLatin1Char('_') + QLatin1String(suffix);
    for (const Case &c : scCases) {
        if (!c.peer)
            continue;
        const double value = values.value(QLatin1String(c.name)) / values.value(QLatin1String(c.peer));
        Bench::print(QStringLiteral("hooknotify_%1_to_%2%3").arg(QLatin1String(c.name), QLatin1String(c.peer), tail),
                     value, "x");
        if (c.goal > 0)
            std::printf("  goal <= %.2fx: %s\n", c.goal, value <= c.goal ? "met" : "missed");
    }
    for (const Floor &f : scFloors) {
        const double value = values.value(QLatin1String(f.name)) / values.value(QLatin1String(f.floor));
        Bench::print(QStringLiteral("hooknotify_%1_to_%2%3").arg(QLatin1String(f.name), QLatin1String(f.floor), tail),
                     value, "x");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[2]), false);
    if (argc == 3 && qstrcmp(argv[1], "--count") == 0)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[2]), true);

    QCoreApplication app(argc, argv);
    Bench::unsetProxyVariables();
    const int runs = Bench::runsFromEnvironment(9);
    QHash<QString, QList<double>> times;
    for (int run = 0; run < runs; ++run) {
        for (const Case &c : scCases) {
            const QString name = QLatin1String(c.name);
            const double ns = Bench::childCaseNs(name);
            if (ns < 0) {
                std::fprintf(stderr, "case %s failed\n", c.name);
                return 1;
            }
            times[name].append(ns);
        }
    }
    QHash<QString, double> medians;
    for (const Case &c : scCases)
        medians.insert(QLatin1String(c.name), Bench::median(times.value(QLatin1String(c.name))));
    printRatios("ns_per_event", "ns", medians);

    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        std::printf("valgrind not found: no instruction counts\n");
        return 0;
    }
    QHash<QString, double> instructions;
    for (const Case &c : scCases) {
        const double count = countInstructions(valgrind, QLatin1String(c.name));
        if (count < 0) {
            std::fprintf(stderr, "case %s failed under callgrind\n", c.name);
            return 1;
        }
        instructions.insert(QLatin1String(c.name), count);
    }
    printRatios("instructions_per_event", "Ir", instructions);
    return 0;
}
