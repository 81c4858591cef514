// The adapter's notify with 50 top-level widgets in its list: the same
// events sent to the last widget, bare (straight to Qt's delivery) and
// through the listening adapter, which checks the top-level list on every
// event to a top-level. Cases alternate; medians of 9 runs.

#include "qobjectdelegate.h"
#include "qtwrapper.h"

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
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (int i = 0; i < TopLevels; ++i) {
        widgets.push_back(std::make_unique<QWidget>());
        Wexel::QtWrapper::QObjectHierarchyDelegate::add_qobject(widgets.back().get());
    }
    QWidget *last = widgets.back().get();
    QEvent event(QEvent::User);

    std::vector<double> bare;
    std::vector<double> listening;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Events; ++i)
            deliver(&application, last, &event);
        bare.push_back(double(timer.nsecsElapsed()) / Events);
        timer.restart();
        for (int i = 0; i < Events; ++i)
            adapter.notify(last, &event, deliver);
        listening.push_back(double(timer.nsecsElapsed()) / Events);
    }
    const double b = median(bare);
    const double l = median(listening);
    std::printf("toplevels bare: %.1f ns/event\n", b);
    std::printf("toplevels listening: %.1f ns/event\n", l);
    std::printf("toplevels listening ratio: %.3f x\n", l / b);
    return 0;
}
