#ifndef TAVLO_QOVALOEVENTFILTER_H
#define TAVLO_QOVALOEVENTFILTER_H

#include "ovalotrackertypes.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class OvaloTrackerImpl;
class QOvaloCategoryFilter;

// Watches every event of the application and hands the configured types to
// the tracker. One mouse or key action reaches the window and then the
// widgets under it: such events are held back until something else arrives
// and reported once, for the last receiver. Never consumes an event.
class QOvaloEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit QOvaloEventFilter(OvaloTrackerImpl *tracker);
    ~QOvaloEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isTracked(QEvent *event) const;
    void setCategoryFilter(QOvaloCategoryFilter *filter);

    // The object's path: its parents' paths, then its name or class name.
    static QString generateName(QObject *object);
    // The first non-empty object name up the parent chain.
    static QString objectName(QObject *object);

private:
    void setTrackedEvents(const QStringList &events);
    void sendPendingInput();
    void sendPendingResize();
    bool holdInput(QEvent *event, const QString &path, const QString &name);

    OvaloTrackerImpl *tracker;
    QOvaloCategoryFilter *categoryFilter = nullptr;
    int pendingType = 0;
    QString pendingPath;
    QString pendingName;
    QString pendingData;
    std::optional<OvaloTracker::EventCoordinates> pendingPosition;
    quint64 pendingTimestamp = 0;
    bool resizePending = false;
    bool inputPending = false;
    QMap<int, QString> trackedEvents;
};

#endif // TAVLO_QOVALOEVENTFILTER_H
