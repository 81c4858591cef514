#pragma once

#include "flist.h"
#include "object.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace Wexel {

class Class;
class Enum;
class Event;
class EventData;
class EventNotifyDelegate;
class Namespace;
class SendEventDelegate;

// Everything the hook can ask the registry of classes, namespaces and
// objects; the inspector implements it and may forward it to another one.
class InspectorInterface
{
public:
    InspectorInterface() = default;
    virtual ~InspectorInterface();
    InspectorInterface(const InspectorInterface &) = delete;
    InspectorInterface &operator=(const InspectorInterface &) = delete;

    virtual int numObjects() = 0;
    virtual SharedPtr<Object> object(int index) = 0;
    virtual SharedPtr<Object> object(const QString &name) = 0;
    virtual ObjectList objects() = 0;
    virtual SharedPtr<Object> findObject(const QString &name) = 0;
    virtual int numClasses() = 0;
    virtual const Class *type(int classId) = 0;
    virtual const Class *type(const QString &typeName) = 0;
    virtual int registerClass(const Class *cls) = 0;
    virtual int numNamespaces() = 0;
    virtual Namespace *nameSpace(int namespaceId) = 0;
    virtual Namespace *nameSpace(const QString &name) = 0;
    virtual Namespace *nameSpaceFromFullyQualifiedName(const QString &name) = 0;
    virtual int registerNamespace(Namespace *ns) = 0;
    virtual SharedPtr<Object> createPrimitive(int value) = 0;
    virtual SharedPtr<Object> createPrimitive(long long value) = 0;
    virtual SharedPtr<Object> createPrimitive(long value) = 0;
    virtual SharedPtr<Object> createPrimitive(bool value) = 0;
    virtual SharedPtr<Object> createPrimitive(double value) = 0;
    virtual SharedPtr<Object> createPrimitive(const char *value) = 0;
    virtual SharedPtr<Object> createPrimitive(const QList<QString> &values) = 0;
    virtual SharedPtr<Object> createNull(const Class *cls) = 0;
    virtual SharedPtr<Object> voidObject() = 0;
    virtual void sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments);
    virtual void addPropertyDelegate(const QString &className, const QList<QString> &declarations) = 0;
    virtual void setUniqueProperty(const QString &className, const QString &propertyName) = 0;
    virtual void setExtensionCode(const QString &code, const QString &language) = 0;
    virtual void setMouseTracking(const QString &className, bool on) = 0;
    virtual void setRecordMouseDrag(const QString &className, bool on) = 0;
    virtual void setAllowKeyEventCompression(const QString &className, bool on) = 0;
    virtual void enableEventCompression(const QString &className, bool on) = 0;
    virtual void setRecorderFilter(const QString &filterKey, const QString &pattern) = 0;
    virtual void setError(const QString &message) = 0;
    virtual QString lastError() = 0;
    virtual bool installObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                           const QString &handler) = 0;
    virtual bool uninstallObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                             const QString &handler) = 0;
    virtual bool installClassEventHandler(const QString &className, const QString &eventName,
                                          const QString &handler) = 0;
    virtual bool uninstallClassEventHandler(const QString &className, const QString &eventName,
                                            const QString &handler) = 0;
    virtual bool installGlobalEventHandler(const QString &eventName, const QString &handler) = 0;
    virtual bool uninstallGlobalEventHandler(const QString &eventName, const QString &handler) = 0;
    virtual QVariant call(const QString &functionName, const FList<QVariant> &arguments) = 0;
    virtual QMap<QString, QList<QString>> unmatchedProperties() = 0;

    SharedPtr<Object> createPrimitive(const QString &text);
    bool isEventRecordingEnabled() const { return m_eventRecording && m_eventNotify; }
    void setEventRecordingEnabled(bool on) { m_eventRecording = on; }
    // On while a spy tool inspects the application.
    bool isSpyMode() const { return m_spyMode; }
    void setSpyMode(bool on) { m_spyMode = on; }
    void addSendEventDelegate(SendEventDelegate *delegate);
    const QList<SendEventDelegate *> *sendEventDelegates() const { return m_sendEventDelegates; }
    void setEventNotifyDelegate(EventNotifyDelegate *delegate) { m_eventNotify = delegate; }
    EventNotifyDelegate *eventNotifyDelegate() const { return m_eventNotify; }
    // Hands a recorded event to the notify delegate; without one it is dropped.
    void recordEvent(const EventData &data) const;
    // An enum by a name that may be qualified with its class ("A::E").
    const Enum *enumerator(const QString &name);

protected:
    QList<SendEventDelegate *> *m_sendEventDelegates = nullptr;
    EventNotifyDelegate *m_eventNotify = nullptr;
    bool m_eventRecording = false;
    bool m_spyMode = false;
    int m_globalClassId = 9;
    int m_globalNamespaceId = 0;
};

} // namespace Wexel
