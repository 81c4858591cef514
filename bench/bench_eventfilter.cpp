// The cost of the usage tracker's application-wide event filter: a million
// deliveries to a shown widget, 98 % of them of types the installer does not
// track (moves, update requests, timers) and 2 % press/release pairs, with
// no tracker, with tracking on and after tracking was switched on and off.
// Runs alternate; medians of the wall time of the deliveries.

#include "trackerhome.h"
#include "benchutils.h"
#include "qovaloconfiguration.h"
#include "qovalotracker.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/qevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <ctime>
#include <utility>

namespace {

constexpr int Deliveries = 1000000;

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Times
{
    double wallMs;
    double cpuMs; // of the GUI thread alone: the worker's share is not the filter's
};

Times deliver(QWidget *widget)
{
    const QPointF local(10, 10);
    const QPointF global = widget->mapToGlobal(local);
    quint64 timestamp = 0;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    for (int i = 0; i < Deliveries; i += 100) {
        for (int j = 0; j < 98; ++j) {
            switch (j % 3) {
            case 0: {
                QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, {});
                move.setTimestamp(++timestamp);
                QCoreApplication::sendEvent(widget, &move);
                break;
            }
            case 1: {
                QEvent update(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(widget, &update);
                break;
            }
            default: {
                QTimerEvent tick(1);
                QCoreApplication::sendEvent(widget, &tick);
                break;
            }
            }
        }
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent click(type, local, local, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            click.setTimestamp(++timestamp);
            QCoreApplication::sendEvent(widget, &click);
        }
    }
    return { double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpuStart };
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!useTrackerHome(home))
        return 1;
    QApplication app(argc, argv);

    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    QCoreApplication::processEvents();

    // The installer's events; with interval 0 and no cache the worker drops
    // every event, so nothing leaves the machine.
    QOvaloTracker tracker;
    QOvaloConfiguration *configuration = tracker.configuration();
    configuration->setServer(QStringLiteral("localhost:1"));
    configuration->setToken(QStringLiteral("bench"));
    configuration->setSyncInterval(0);
    configuration->setStorageType(QString());
    configuration->setRemoteConfig(false);
    configuration->setEvents({ QStringLiteral("MouseButtonRelease"), QStringLiteral("Quit") });

    // The first pass pays for what Qt sets up lazily.
    deliver(&widget);
    const int runs = Bench::runsFromEnvironment(5);
    QList<Times> none, on, onOff;
    for (int run = 0; run < runs; ++run) {
        none.append(deliver(&widget));
        tracker.setEnabled(true);
        if (!tracker.isEnabled())
            return 1;
        on.append(deliver(&widget));
        tracker.setEnabled(false);
        onOff.append(deliver(&widget));
    }
    const auto median = [](const QList<Times> &times, double Times::*field) {
        QList<double> values;
        for (const Times &t : times)
            values.append(t.*field);
        return Bench::median(values);
    };
    for (const auto &[field, suffix] : { std::pair{ &Times::wallMs, "" }, std::pair{ &Times::cpuMs, "_cpu" } }) {
        const double base = median(none, field);
        const QString s = QString::fromLatin1(suffix);
        Bench::print(QStringLiteral("eventfilter_none") + s, base, "ms");
        Bench::print(QStringLiteral("eventfilter_on") + s, median(on, field), "ms");
        Bench::print(QStringLiteral("eventfilter_onoff") + s, median(onOff, field), "ms");
        Bench::print(QStringLiteral("eventfilter_on_ratio") + s, median(on, field) / base, "x");
        Bench::print(QStringLiteral("eventfilter_onoff_ratio") + s, median(onOff, field) / base, "x");
    }
    return 0;
}
