#ifndef WEXEL_WRAPPER_H
#define WEXEL_WRAPPER_H

#include "flist.h"
#include "functioncallresult.h"
#include "inputconstants.h"
#include "object.h"
#include "objectname.h"
#include "point.h"
#include "spyobject.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <list>

namespace Wexel {

class Property;

// An answer of the real-name lookup for one object; an empty name is a
// remembered miss.
struct CachedObjectName
{
    SharedPtr<Object> object;
    QString realName;
};

// A toolkit's view of the application: readiness, lookup, screenshots and
// pointer input for the objects it handles. The base gives the defaults a
// toolkit keeps where it has nothing better; its pointer actions go through
// the hook's native interface.
class Wrapper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Wrapper)

public:
    // One property read of a batch; the read fills value.
    struct ObjectPropertyValue
    {
        SharedPtr<Object> object;
        const Property *property = nullptr;
        SharedPtr<Object> value;
    };
    using ObjectPropertyValues = std::list<ObjectPropertyValue>;
    using ObjectPropertyIterator = ObjectPropertyValues::iterator;

    explicit Wrapper(QObject *parent = nullptr);
    ~Wrapper() override;

    // The toolkit's name, as the runner asks for its object descriptors.
    virtual QString name() const = 0;
    virtual bool handlesObject(SharedPtr<Object> object) const = 0;
    // An error says why the object cannot take input yet.
    virtual FunctionCallResult<void> checkObjectReady(SharedPtr<Object> object);
    virtual FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object,
                                                                     const QString &item);
    virtual FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object, int row,
                                                                     int column);
    virtual bool isObjectReady(SharedPtr<Object> object) = 0;
    virtual bool isObjectItemReady(SharedPtr<Object> object, const QString &item);
    virtual bool isObjectItemReady(SharedPtr<Object> object, int row, int column);
    // Null while the item is not ready.
    virtual SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, const QString &item);
    virtual SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, int row, int column);
    // Fills the values of the queries in [first, end).
    virtual void propertyValues(ObjectPropertyIterator first, ObjectPropertyIterator end);
    virtual bool spyObjectChildren(SharedPtr<Object> object, std::list<SpyObject> *list);
    virtual void setPickingMode(bool on) = 0;
    // The object map's real name that identifies the object found by a
    // multi-property name; "" when none does. Answers, misses included, are
    // kept for the wrapper's life.
    virtual QString getExistingRealName(SharedPtr<Object> object, const QString &name);
    virtual SharedPtr<Object> findObject(const QString &name) const;
    // Whether two multi-property names may stand for the same object.
    virtual bool possibleNameMatch(const PropertyMap &a, const PropertyMap &b) const;
    virtual void flushEventQueue() = 0;
    // Ends the application's event loop with the code.
    virtual void exitAUT(int code);
    // The image a script value holds, for values that are no pixmap or image.
    virtual QImage qImage(SharedPtr<Object> object);
    // The whole virtual desktop of the primary screen, whatever the screen.
    virtual QVariant desktopImage(int screen);
    virtual FunctionCallResult<void> highlightObject(SharedPtr<Object> object);
    virtual bool supportsHighlight(SharedPtr<Object> object);
    // Waits delay milliseconds, serving events, then grabs; null when the
    // hook went away meanwhile.
    virtual QImage grabObjectScreenshot(SharedPtr<Object> object, int grabOptions, int delay);

    // The point is relative to the object, the object's centre when it is
    // invalid; the result is the native screen point the pointer went to.
    virtual FunctionCallResult<Point<1>> pointerMove(SharedPtr<Object> object, const Point<2> &point);
    virtual FunctionCallResult<void> pointerPress(SharedPtr<Object> object, const Point<2> &point,
                                                  MouseButton::Value button, int modifiers, bool press,
                                                  int clickCount);
    virtual FunctionCallResult<void> pointerClick(SharedPtr<Object> object, const Point<2> &point,
                                                  MouseButton::Value button, int modifiers, int clickCount);
    virtual FunctionCallResult<void> doubleClick(SharedPtr<Object> object, const Point<2> &point,
                                                 MouseButton::Value button, int modifiers);

    // Through the script's "grabWidget", with the options if it takes them.
    QImage grabWidget(SharedPtr<Object> object, int grabOptions);
    void clearCachedObjectNames();

public Q_SLOTS:
    virtual void parseDescriptorData(const QByteArray &data);
    virtual void notifyEventRecordingEnabled(bool on);

private:
    QHash<QString, FList<CachedObjectName> *> m_cachedNames;
};

// The first wrapper that handles the object, or null.
Wrapper *wrapperForObject(const QList<Wrapper *> &wrappers, SharedPtr<Object> object);
// Reads every query: consecutive queries of one wrapper in one call of its
// propertyValues, the ones no wrapper handles each on its own.
void propertyValues(const QList<Wrapper *> &wrappers, Wrapper::ObjectPropertyValues &queries);
// The spy's entry for the object; it supports highlighting only when the
// wrapper says so.
SpyObject objectToSpyObject(Wrapper *wrapper, SharedPtr<Object> object);

} // namespace Wexel

#endif // WEXEL_WRAPPER_H
