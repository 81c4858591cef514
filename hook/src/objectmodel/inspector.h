#pragma once

#include "eventandreceiver.h"
#include "inspectorinterface.h"

#include <QHash>

namespace Wexel {

class ObjectHierarchyDelegate;
class InspectorPrivate;

// The hook's single registry: every class and namespace registers here and
// gets its id; it also keeps the runner's per-class settings and the error
// text reported back to the runner.
class Inspector : public InspectorInterface
{
public:
    enum PrimitiveTypes { Short = 0, Int, Long, Bool, Char, Double, Int64, Void, Undefined };

    // Asked several times for every event the application delivers.
    static Inspector *self() { return s_instance ? s_instance : create(); }
    ~Inspector() override;

    void setInspectorInterfaceImpl(InspectorInterface *impl);

    int numObjects() override;
    SharedPtr<Object> object(int index) override;
    SharedPtr<Object> object(const QString &name) override;
    SharedPtr<Object> object(const QString &name, ObjectHierarchyDelegate **which);
    ObjectList objects() override;
    SharedPtr<Object> findObject(const QString &name) override;
    int numClasses() override;
    const Class *type(int classId) override;
    const Class *type(const QString &typeName) override;
    int registerClass(const Class *cls) override;
    int numNamespaces() override;
    Namespace *nameSpace(int namespaceId) override;
    Namespace *nameSpace(const QString &name) override;
    Namespace *nameSpaceFromFullyQualifiedName(const QString &name) override;
    int registerNamespace(Namespace *ns) override;
    using InspectorInterface::createPrimitive;
    SharedPtr<Object> createPrimitive(int value) override;
    SharedPtr<Object> createPrimitive(long long value) override;
    SharedPtr<Object> createPrimitive(long value) override;
    SharedPtr<Object> createPrimitive(bool value) override;
    SharedPtr<Object> createPrimitive(double value) override;
    SharedPtr<Object> createPrimitive(const char *value) override;
    SharedPtr<Object> createPrimitive(const QList<QString> &values) override;
    SharedPtr<Object> createNull(const Class *cls) override;
    SharedPtr<Object> voidObject() override;
    void sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments) override;
    void addPropertyDelegate(const QString &className, const QList<QString> &declarations) override;
    void setUniqueProperty(const QString &className, const QString &propertyName) override;
    void setExtensionCode(const QString &code, const QString &language) override;
    void setMouseTracking(const QString &className, bool on) override;
    void setRecordMouseDrag(const QString &className, bool on) override;
    void setAllowKeyEventCompression(const QString &className, bool on) override;
    void enableEventCompression(const QString &className, bool on) override;
    void setRecorderFilter(const QString &filterKey, const QString &pattern) override;
    void setError(const QString &message) override;
    QString lastError() override;
    bool installObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                   const QString &handler) override;
    bool uninstallObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                     const QString &handler) override;
    bool installClassEventHandler(const QString &className, const QString &eventName,
                                  const QString &handler) override;
    bool uninstallClassEventHandler(const QString &className, const QString &eventName,
                                    const QString &handler) override;
    bool installGlobalEventHandler(const QString &eventName, const QString &handler) override;
    bool uninstallGlobalEventHandler(const QString &eventName, const QString &handler) override;
    QVariant call(const QString &functionName, const FList<QVariant> &arguments) override;
    QMap<QString, QList<QString>> unmatchedProperties() override;

    const Class *globalClass();
    Namespace *globalNamespace();
    unsigned classCapacity() const { return m_classCapacity; }

    QString uniqueProperty(const QString &className) const;
    QList<QString> uniquePropertyClasses() const { return m_uniquePropertyClasses; }
    bool hasMouseTracking(const QString &className) const;
    bool hasRecordMouseDrag(const QString &className) const;
    int isKeyEventCompressionAllowed(const QString &className) const;
    bool matchRecordFilter(const QString &filterKey, const QString &value) const;
    QString extensionCode() const { return m_extensionCode; }
    QString extensionLanguage() const { return m_extensionLanguage; }

    void setUnmatchedProperties(const QString &objectName, const QList<QString> &properties);
    void addUnmatchedProperty(const QString &objectName, const QString &property);
    void removeUnmatchedProperties(const QString &objectName);

    void addTopLevelHierarchyDelegate(ObjectHierarchyDelegate *delegate);
    void enableObjectCache(bool on) { m_cacheEnabled = on; }
    bool isObjectCacheEnabled() const { return m_cacheEnabled; }
    void invalidateObjectCache(void *nativeObject);
    // Asked for every toolkit event, so it stays one lookup.
    bool mightHaveEventHandler(const QString &eventName) const { return m_handledEventNames.contains(eventName); }
    // No handler of any name was ever installed: events need no look-up.
    bool mightHaveEventHandlers() const { return !m_handledEventNames.isEmpty(); }
    // The handler to call for the object, for an object of the class, or for
    // any object; a null text when none matches.
    QString eventHandler(SharedPtr<Object> object, const QString &eventName) const;
    QString eventHandler(const Class *cls, const QString &eventName) const;
    QString eventHandler(const QString &eventName) const;
    void clearEventHandlers();

private:
    Inspector();
    static Inspector *create();

    static Inspector *s_instance;
    QList<ObjectHierarchyDelegate *> &topLevelDelegates();
    SharedPtr<Object> walk(const QString &name, const QString &dotted, const QString &container,
                           QList<QString> &path, QString &lastSegment);
    QString notFoundReport(const QString &name, const QString &real, const QList<QString> &path,
                           const QString &lastSegment);
    template<typename T>
    SharedPtr<Object> ownedPrimitive(int classId, T *value, const ObjectAttribute &attribute);

    InspectorPrivate *d;
    const Class **m_classes;
    unsigned m_classCapacity = 64;
    QHash<QString, const Class *> m_classNames;
    unsigned m_classCount = 0;
    Namespace **m_namespaces;
    unsigned m_namespaceCapacity = 64;
    QHash<QString, Namespace *> m_namespaceNames;
    unsigned m_namespaceCount = 0;
    QList<ObjectHierarchyDelegate *> *m_topLevelDelegates = nullptr;
    InspectorInterface *m_target = nullptr;
    SharedPtr<Object> m_voidObject;
    QMap<QString, QString> m_uniqueProperties;
    QMap<QString, bool> m_mouseTracking;
    QMap<QString, bool> m_recordMouseDrag;
    QMap<QString, bool> m_keyEventCompression;
    QMap<QString, bool> m_handledEventNames;
    QList<EventAndReceiver> m_objectHandlers;
    QList<EventAndReceiver> m_classHandlers;
    QList<EventAndReceiver> m_globalHandlers;
    QMap<QString, QList<QString>> m_recorderFilters;
    SharedPtr<Object> m_cachedObject;
    QString m_cachedName;
    QString m_lastError;
    bool m_cacheEnabled = true;
    QList<QString> m_uniquePropertyClasses;
    QMap<QString, QList<QString>> m_unmatchedProperties;
    QString m_extensionCode;
    QString m_extensionLanguage;
};

} // namespace Wexel
