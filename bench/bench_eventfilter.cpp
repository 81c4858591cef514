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

namespace {

constexpr int Deliveries = 1000000;

double deliver(QWidget *widget)
{
    const QPointF local(10, 10);
    const QPointF global = widget->mapToGlobal(local);
    quint64 timestamp = 0;
    QElapsedTimer timer;
    timer.start();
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
    return double(timer.nsecsElapsed()) / 1e6;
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
    QList<double> none, on, onOff;
    for (int run = 0; run < runs; ++run) {
        none.append(deliver(&widget));
        tracker.setEnabled(true);
        if (!tracker.isEnabled())
            return 1;
        on.append(deliver(&widget));
        tracker.setEnabled(false);
        onOff.append(deliver(&widget));
    }
    const double base = Bench::median(none);
    Bench::print(QStringLiteral("eventfilter_none"), base, "ms");
    Bench::print(QStringLiteral("eventfilter_on"), Bench::median(on), "ms");
    Bench::print(QStringLiteral("eventfilter_onoff"), Bench::median(onOff), "ms");
    Bench::print(QStringLiteral("eventfilter_on_ratio"), Bench::median(on) / base, "x");
    Bench::print(QStringLiteral("eventfilter_onoff_ratio"), Bench::median(onOff) / base, "x");
    return 0;
}
