// The adapter's notify with 50 top-level widgets in its list: the same
// events sent to the last widget, bare (straight to Qt's delivery) and
// through the listening adapter, which checks the top-level list on every
// event to a top-level; and, as the peer that shows the list's own cost,
// the adapter with that widget as its only top-level. Cases alternate;
// medians of 9 runs.

#include "qobjectdelegate.h"
#include "qtwrapper.h"
#include "qtwrapperstandins.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int TopLevels = 50;
constexpr int Events = 200000;
constexpr int Runs = 9;

bool deliver(void *, QObject *receiver, QEvent *event)
{
    return static_cast<QApplication *>(QCoreApplication::instance())->QApplication::notify(receiver, event);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Wexel::QtWrapper::Application adapter(false);
    QWidget single;
    std::vector<std::unique_ptr<QWidget>> widgets;
    QEvent event(QEvent::User);
    using Wexel::QtWrapper::QObjectHierarchyDelegate;

    std::vector<double> bare;
    std::vector<double> one;
    std::vector<double> fifty;
    const auto timed = [&](QObject *receiver, bool adapted) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Events; ++i) {
            if (adapted)
                adapter.notify(receiver, &event, deliver);
            else
                deliver(&application, receiver, &event);
        }
        const double perEvent = double(timer.nsecsElapsed()) / Events;
        // The recorder's stand-in notes every event; keep its list short.
        Wexel::QtWrapper::standInCalls().clear();
        return perEvent;
    };
    for (int run = 0; run < Runs; ++run) {
        bare.push_back(timed(&single, false));
        // The list holds the receiver only.
        for (auto &widget : widgets)
            QObjectHierarchyDelegate::remove_qobject(widget.get());
        QObjectHierarchyDelegate::add_qobject(&single);
        one.push_back(timed(&single, true));
        // 49 more in front of it.
        QObjectHierarchyDelegate::remove_qobject(&single);
        if (widgets.empty()) {
            for (int i = 0; i < TopLevels - 1; ++i)
                widgets.push_back(std::make_unique<QWidget>());
        }
        for (auto &widget : widgets)
            QObjectHierarchyDelegate::add_qobject(widget.get());
        QObjectHierarchyDelegate::add_qobject(&single);
        fifty.push_back(timed(&single, true));
    }
    const double b = median(bare);
    const double o = median(one);
    const double f = median(fifty);
    std::printf("toplevels bare: %.1f ns/event\n", b);
    std::printf("toplevels listening, 1 top-level: %.1f ns/event\n", o);
    std::printf("toplevels listening, 50 top-levels: %.1f ns/event\n", f);
    std::printf("toplevels listening ratio to bare: %.3f x\n", f / b);
    std::printf("toplevels 50 to 1 top-level ratio: %.3f x\n", f / o);
    return 0;
}
