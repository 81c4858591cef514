#include "qovalotracker.h"

#include "ovalotrackerimpl.h"

QOvaloTracker::QOvaloTracker() = default;

QOvaloConfiguration *QOvaloTracker::configuration() const
{
    return OvaloTrackerImpl::instance().configuration();
}

bool QOvaloTracker::isEnabled() const
{
    return OvaloTrackerImpl::instance().isEnabled();
}

void QOvaloTracker::setEnabled(bool on)
{
    OvaloTrackerImpl::instance().setEnabled(on);
}

void QOvaloTracker::startNewSession()
{
    OvaloTrackerImpl::instance().startNewSession();
}

void QOvaloTracker::clearCache()
{
    OvaloTrackerImpl::instance().clearCache();
}

void QOvaloTracker::transition(const QString &name) const
{
    OvaloTrackerImpl::instance().sendScreenView(name);
}

void QOvaloTracker::transition(const QString &name, const QString &key, double value) const
{
    OvaloTrackerImpl::instance().sendScreenView(name, OvaloTracker::ContextData<double>{ key, value });
}

void QOvaloTracker::interaction(const QString &name, const QString &category) const
{
    OvaloTrackerImpl::instance().sendClickEvent(name, category);
}

void QOvaloTracker::interaction(const QString &name, const QString &key, double value,
                                const QString &category) const
{
    OvaloTrackerImpl::instance().sendClickEvent(name, category, OvaloTracker::ContextData<double>{ key, value });
}

void QOvaloTracker::contextData(const QString &key, const QString &value) const
{
    OvaloTrackerImpl::instance().sendContextData({ key, value });
}

void QOvaloTracker::dimensionData(const QString &key, QString &value) const
{
    OvaloTrackerImpl::instance().sendDimensionData({ key, value });
}
