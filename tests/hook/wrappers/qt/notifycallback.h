#pragma once

// Routes Qt's events through the adapter's notify, as the start-up does,
// while it lives; the adapter hands what it lets through to deliver. Made
// without one, the adapter's notify delivers each event itself, once, so
// that what it does after the delivery sees the delivered event.

#include "qtwrapper.h"

#include <QtCore/QCoreApplication>

class NotifyCallback
{
public:
    NotifyCallback(Wexel::QtWrapper::Application *adapter, Wexel::QtWrapper::NotifyFunction deliver)
    {
        s_adapter = adapter;
        s_deliver = deliver;
        QInternal::registerCallback(QInternal::EventNotifyCallback, callback);
    }
    explicit NotifyCallback(Wexel::QtWrapper::Application *adapter) : NotifyCallback(adapter, deliverNow)
    {
        s_delivers = true;
    }
    ~NotifyCallback()
    {
        QInternal::unregisterCallback(QInternal::EventNotifyCallback, callback);
        s_adapter = nullptr;
        s_delivers = false;
    }
    NotifyCallback(const NotifyCallback &) = delete;
    NotifyCallback &operator=(const NotifyCallback &) = delete;

private:
    static bool deliverNow(void *, QObject *receiver, QEvent *event)
    {
        return QCoreApplication::instance()->notify(receiver, event);
    }
    static bool callback(void **data)
    {
        auto *receiver = static_cast<QObject *>(data[0]);
        auto *event = static_cast<QEvent *>(data[1]);
        if (s_adapter && s_delivers) {
            *static_cast<bool *>(data[2]) = s_adapter->notify(receiver, event, s_deliver);
            return true;
        }
        if (s_adapter && s_adapter->notify(receiver, event, s_deliver)) {
            *static_cast<bool *>(data[2]) = true;
            return true;
        }
        return false;
    }
    static inline Wexel::QtWrapper::Application *s_adapter = nullptr;
    static inline Wexel::QtWrapper::NotifyFunction s_deliver = nullptr;
    static inline bool s_delivers = false;
};
