#ifndef TAVLO_OVALOTRACKERIMPL_H
#define TAVLO_OVALOTRACKERIMPL_H

#include "ovalotrackertypes.h"
#include "qovaloconfiguration_p.h"

#include <optional>

class QOvaloCategoryFilter;
class QOvaloEventFilter;
class QOvaloReporter;
class QThread;

// The process-wide tracker behind every QOvaloTracker. While enabled it owns
// a worker thread with the reporter on it and the application's event
// filter; the tracking calls are posted to the reporter in the order they
// are made. Everything here runs on the GUI thread.
class OvaloTrackerImpl
{
    Q_DISABLE_COPY(OvaloTrackerImpl)

public:
    OvaloTrackerImpl();
    virtual ~OvaloTrackerImpl();

    static OvaloTrackerImpl &instance();

    QOvaloConfigurationPrivate *configuration();
    bool isEnabled() const;
    void setEnabled(bool enabled);
    void init();
    void deinit();

    void startNewSession();
    void clearCache();
    void setCategoryFilter(QOvaloCategoryFilter *filter);

    void sendScreenView(const QString &name,
                        const std::optional<OvaloTracker::ContextData<double>> &value = std::nullopt);
    void sendClickEvent(const QString &name, const QString &category,
                        const std::optional<OvaloTracker::ContextData<double>> &value = std::nullopt);
    // What the event filter observed; virtual so that a test can watch it.
    virtual void sendEvent(const QString &type, const QString &object, const QString &objectName,
                           const std::optional<OvaloTracker::EventCoordinates> &position = std::nullopt,
                           const std::optional<QString> &data = std::nullopt);
    void sendContextData(const OvaloTracker::ContextData<QString> &pair) const;
    void sendDimensionData(const OvaloTracker::ContextData<QString> &pair) const;

private:
    template <typename Call>
    void post(Call &&call) const;

    QOvaloConfigurationPrivate m_configuration;
    QOvaloReporter *m_reporter = nullptr;
    QOvaloEventFilter *m_eventFilter = nullptr;
    QThread *m_thread = nullptr;
    bool m_enabled = false;
};

#endif // TAVLO_OVALOTRACKERIMPL_H
