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
// top-level bookkeeping, each against its own bare peer.
// Each run is a fresh child of this program (--case <name>) that prints the
// nanoseconds per event of its fastest pass; cases alternate, medians of BENCH_RUNS (9), and the
// ratios to bare. Goals: listening and detached within 1.05, attached 1.3;
// attached is also shown against its callback floor.

#include "childcases.h"

#include "hook.h"
#include "runnerstandin.h"
#include "wexel.h"

#include <QtCore/QElapsedTimer>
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
constexpr int Events = 200000;

enum class Mode { Bare, Listening, Detached, Attached, Callback };

// Each case with its peer and the goal of its ratio to that peer (none
// for the floors).
const struct Case {
    const char *name;
    Mode mode;
    bool topLevels;
    const char *peer;
    double goal;
} scCases[] = {
    { "bare", Mode::Bare, false, nullptr, 0 },
    { "listening", Mode::Listening, false, "bare", 1.05 },
    { "detached", Mode::Detached, false, "bare", 1.05 },
    { "attached", Mode::Attached, false, "bare", 1.3 },
    { "callback", Mode::Callback, false, "bare", 0 },
    { "toplevels_bare", Mode::Bare, true, nullptr, 0 },
    { "toplevels_listening", Mode::Listening, true, "toplevels_bare", 1.05 },
    { "toplevels_attached", Mode::Attached, true, "toplevels_bare", 1.3 },
    { "toplevels_callback", Mode::Callback, true, "toplevels_bare", 0 },
};

// What the hook adds above Qt's own callback dispatch.
const struct Floor {
    const char *name;
    const char *floor;
} scFloors[] = {
    { "attached", "callback" },
    { "toplevels_attached", "toplevels_callback" },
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

double deliver(const std::vector<QWidget *> &widgets)
{
    const QPointF local(5, 5);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Events; ++i) {
        QWidget *widget = widgets[size_t(i) % widgets.size()];
        switch (i % 6) {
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
    return double(timer.nsecsElapsed()) / Events;
}

int runCase(int argc, char **argv, const QString &name)
{
    const Case *which = findCase(name);
    if (!which)
        return 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QWidget>> others;
    if (which->topLevels) {
        for (int i = 0; i < TopLevels - 1; ++i) {
            others.push_back(std::make_unique<QWidget>());
            others.back()->show();
        }
    }
    QWidget root;
    const std::vector<QWidget *> widgets = which->topLevels ? std::vector<QWidget *>{ &root } : widgetTree(&root);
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
    }
    // Settle what the start posted.
    QTest::qWait(50);
    // The fastest of a few passes after a warm-up: other load on the
    // machine only ever adds.
    deliver(widgets);
    double best = deliver(widgets);
    for (int pass = 0; pass < 2; ++pass)
        best = std::min(best, deliver(widgets));
    std::printf("ns: %.3f\n", best);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[2]));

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
    for (const Case &c : scCases) {
        Bench::print(QStringLiteral("hooknotify_%1_ns_per_event").arg(QLatin1String(c.name)),
                     Bench::median(times.value(QLatin1String(c.name))), "ns");
    }
    for (const Case &c : scCases) {
        if (!c.peer)
            continue;
        const double value =
            Bench::median(times.value(QLatin1String(c.name))) / Bench::median(times.value(QLatin1String(c.peer)));
        Bench::print(QStringLiteral("hooknotify_%1_to_%2").arg(QLatin1String(c.name), QLatin1String(c.peer)), value,
                     "x");
        if (c.goal > 0)
            std::printf("  goal <= %.2fx: %s\n", c.goal, value <= c.goal ? "met" : "missed");
    }
    for (const Floor &f : scFloors) {
        const double value = Bench::median(times.value(QLatin1String(f.name)))
            / Bench::median(times.value(QLatin1String(f.floor)));
        Bench::print(QStringLiteral("hooknotify_%1_to_%2").arg(QLatin1String(f.name), QLatin1String(f.floor)), value,
                     "x");
    }
    return 0;
}
