#include "ovalotrackerimpl.h"

#include "qovaloeventfilter.h"
#include "qovalologging.h"
#include "qovaloreporter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QThread>

#include <utility>

namespace {

// The trackers to switch off when the application object goes: a static
// tracker would otherwise join its thread and delete its network objects
// after Qt's own teardown.
QList<OvaloTrackerImpl *> &enabledTrackers()
{
    // Never destroyed: the singleton may still use it at static destruction.
    static auto *trackers = new QList<OvaloTrackerImpl *>;
    return *trackers;
}

bool teardownRegistered = false;

void disableAtExit()
{
    // Qt runs each routine once per application object.
    teardownRegistered = false;
    const QList<OvaloTrackerImpl *> trackers = enabledTrackers();
    for (OvaloTrackerImpl *tracker : trackers)
        tracker->deinit();
}

} // namespace

OvaloTrackerImpl::OvaloTrackerImpl() = default;

OvaloTrackerImpl::~OvaloTrackerImpl()
{
    if (m_enabled)
        deinit();
    delete m_eventFilter;
}

OvaloTrackerImpl &OvaloTrackerImpl::instance()
{
    static OvaloTrackerImpl tracker;
    return tracker;
}

QOvaloConfigurationPrivate *OvaloTrackerImpl::configuration()
{
    return &m_configuration;
}

bool OvaloTrackerImpl::isEnabled() const
{
    return m_enabled;
}

void OvaloTrackerImpl::setEnabled(bool enabled)
{
    if (enabled)
        init();
    else
        deinit();
}

void OvaloTrackerImpl::init()
{
    if (m_enabled)
        return;
    qCInfo(lcOvalo) << "Enabling Brenvo Ovalo Tracker";
    if (!m_configuration.isValid()) {
        qCWarning(lcOvalo) << "Failed to enabled Brenvo Ovalo Tracker, the configuration is not valid";
        return;
    }
    if (!teardownRegistered) {
        qAddPostRoutine(disableAtExit);
        teardownRegistered = true;
    }

    m_thread = new QThread;
    m_reporter = new QOvaloReporter;
    delete m_eventFilter;
    m_eventFilter = new QOvaloEventFilter(this);

    QOvaloReporter *reporter = m_reporter;
    QOvaloConfigurationPrivate *configuration = &m_configuration;
    QObject::connect(m_thread, &QThread::started, reporter,
                     [reporter, configuration] { reporter->init(configuration); });
    // The worker's last act: hand the reporter back for deletion here.
    QThread *home = QThread::currentThread();
    QObject::connect(m_thread, &QThread::finished, reporter,
                     [reporter, home] { reporter->moveToThread(home); }, Qt::DirectConnection);
    reporter->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    m_enabled = true;
    enabledTrackers().append(this);
}

void OvaloTrackerImpl::deinit()
{
    if (!m_enabled)
        return;
    qCInfo(lcOvalo) << "Disabling Brenvo Ovalo Tracker";
    delete m_eventFilter;
    m_eventFilter = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Calls posted but not run yet go with it.
    delete m_reporter;
    m_reporter = nullptr;
    m_enabled = false;
    enabledTrackers().removeOne(this);
}

template <typename Call>
void OvaloTrackerImpl::post(Call &&call) const
{
    if (!m_enabled)
        return;
    QOvaloReporter *reporter = m_reporter;
    QMetaObject::invokeMethod(reporter, [reporter, call = std::forward<Call>(call)] { call(reporter); },
                              Qt::AutoConnection);
}

void OvaloTrackerImpl::startNewSession()
{
    post([](QOvaloReporter *reporter) { reporter->startNewSession(); });
}

void OvaloTrackerImpl::clearCache()
{
    post([](QOvaloReporter *reporter) { reporter->clearCache(); });
}

void OvaloTrackerImpl::setCategoryFilter(QOvaloCategoryFilter *filter)
{
    if (m_eventFilter)
        m_eventFilter->setCategoryFilter(filter);
}

void OvaloTrackerImpl::sendScreenView(const QString &name,
                                      const std::optional<OvaloTracker::ContextData<double>> &value)
{
    post([name, value](QOvaloReporter *reporter) { reporter->trackScreenView(name, value); });
}

void OvaloTrackerImpl::sendClickEvent(const QString &name, const QString &category,
                                      const std::optional<OvaloTracker::ContextData<double>> &value)
{
    if (!m_enabled)
        return;
    if (!category.isEmpty() && !m_configuration.categories().contains(category)) {
        qCDebug(lcOvalo) << "category filtered:" << category;
        return;
    }
    post([name, category, value](QOvaloReporter *reporter) { reporter->trackClickEvent(name, category, value); });
}

void OvaloTrackerImpl::sendEvent(const QString &type, const QString &object, const QString &objectName,
                                 const std::optional<OvaloTracker::EventCoordinates> &position,
                                 const std::optional<QString> &data)
{
    post([type, object, objectName, position, data](QOvaloReporter *reporter) {
        reporter->trackEvent(type, object, objectName, position, data);
    });
}

void OvaloTrackerImpl::sendContextData(const OvaloTracker::ContextData<QString> &pair) const
{
    post([pair](QOvaloReporter *reporter) { reporter->trackContextData(pair); });
}

void OvaloTrackerImpl::sendDimensionData(const OvaloTracker::ContextData<QString> &pair) const
{
    post([pair](QOvaloReporter *reporter) { reporter->trackDimensionData(pair); });
}
