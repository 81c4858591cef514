#include "wrapper.h"

#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "hook.h"
#include "inspector.h"
#include "methodlist.h"
#include "nativeinterface.h"
#include "nativemodifiers.h"
#include "objectmap.h"
#include "property.h"
#include "screenshot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <iostream>

namespace Wexel {

namespace {
// The reason the inspector holds, which this hands over, or a plain one.
QString notReadyReason()
{
    const QString reason = Inspector::self()->lastError();
    return reason.isEmpty() ? QStringLiteral("Object is not ready for an unknown reason") : reason;
}

FunctionCallResult<SharedPtr<Object>> readyItem(SharedPtr<Object> item)
{
    if (!item)
        return FunctionCallResult<SharedPtr<Object>>::error(notReadyReason());
    return FunctionCallResult<SharedPtr<Object>>::success(item);
}

const QString NoPlugin = QStringLiteral("Platform plugin not set");

NativeInterface *nativeInterface()
{
    Hook *hook = Hook::instance();
    return hook ? hook->nativeInterface() : nullptr;
}

template<typename T>
T *nativePointer(SharedPtr<Object> object)
{
    return object ? static_cast<T *>(object->data()) : nullptr;
}
}

Wrapper::Wrapper(QObject *parent)
    : QObject(parent)
{
    m_cachedNames.reserve(2048);
}

Wrapper::~Wrapper()
{
    clearCachedObjectNames();
}

FunctionCallResult<void> Wrapper::checkObjectReady(SharedPtr<Object> object)
{
    if (isObjectReady(object))
        return FunctionCallResult<void>::success();
    return FunctionCallResult<void>::error(notReadyReason());
}

FunctionCallResult<SharedPtr<Object>> Wrapper::getReadyObjectItem(SharedPtr<Object> object, const QString &item)
{
    return readyItem(getObjectItemIfReady(object, item));
}

FunctionCallResult<SharedPtr<Object>> Wrapper::getReadyObjectItem(SharedPtr<Object> object, int row, int column)
{
    return readyItem(getObjectItemIfReady(object, row, column));
}

bool Wrapper::isObjectItemReady(SharedPtr<Object>, const QString &)
{
    return true;
}

bool Wrapper::isObjectItemReady(SharedPtr<Object>, int, int)
{
    return true;
}

SharedPtr<Object> Wrapper::getObjectItemIfReady(SharedPtr<Object> object, const QString &item)
{
    if (!isObjectItemReady(object, item))
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive("<not-wrapped-item>");
}

SharedPtr<Object> Wrapper::getObjectItemIfReady(SharedPtr<Object> object, int row, int column)
{
    if (!isObjectItemReady(object, row, column))
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive("<not-wrapped-item>");
}

void Wrapper::propertyValues(ObjectPropertyIterator first, ObjectPropertyIterator end)
{
    for (auto it = first; it != end; ++it)
        it->value = it->property ? it->property->get(it->object) : SharedPtr<Object>();
}

bool Wrapper::spyObjectChildren(SharedPtr<Object> object, std::list<SpyObject> *list)
{
    if (object) {
        const ObjectList children = object->children();
        for (const SharedPtr<Object> &child : children)
            list->push_back(objectToSpyObject(this, child));
    }
    return true;
}

QString Wrapper::getExistingRealName(SharedPtr<Object> object, const QString &name)
{
    if (!object || !ObjectMap::isMultiPropertyName(name))
        return QString();

    FList<CachedObjectName> *cached = m_cachedNames.value(name);
    if (!cached) {
        cached = new FList<CachedObjectName>;
        m_cachedNames.insert(name, cached);
    }
    for (const CachedObjectName &entry : *cached) {
        if (entry.object && entry.object->sameAs(object))
            return entry.realName;
    }

    QString parseError;
    const PropertyMap properties = parseNameByProperties(name, &parseError);
    const ObjectName wanted(properties);
    QString found;
    bool matched = false;
    if (ObjectMap *map = ObjectMap::self()) {
        const QMap<QString, ObjectName> &entries = map->symbolicNames();
        for (auto it = entries.cbegin(); it != entries.cend() && !matched; ++it) {
            if (it.value().isMultiProperty() && it.value() == wanted) {
                found = it.value().qualifiedName();
                matched = true;
            }
        }
        for (auto it = entries.cbegin(); it != entries.cend() && !matched; ++it) {
            if (!it.value().isMultiProperty() || !possibleNameMatch(it.value().properties(), properties))
                continue;
            const QString real = it.value().qualifiedName();
            const SharedPtr<Object> candidate = findObject(real);
            // A miss here is no error of the caller's.
            Inspector::self()->setError(QString());
            if (candidate && candidate->sameAs(object)) {
                found = real;
                matched = true;
            }
        }
    }
    cached->append(CachedObjectName{object, found});
    return found;
}

SharedPtr<Object> Wrapper::findObject(const QString &name) const
{
    return Inspector::self()->findObject(name);
}

bool Wrapper::possibleNameMatch(const PropertyMap &, const PropertyMap &) const
{
    return true;
}

void Wrapper::exitAUT(int code)
{
    QCoreApplication::exit(code);
}

QImage Wrapper::qImage(SharedPtr<Object>)
{
    return QImage();
}

QVariant Wrapper::desktopImage(int)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::clog << "Wrapper::desktopImage: Cannot take screenshot without a primary QScreen" << std::endl;
        return QVariant();
    }
    const QRect desktop = screen->virtualGeometry();
    const QImage image =
        screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height()).toImage();
    return Screenshot(image, desktop.topLeft(), 1.0, 1.0).toVariant();
}

FunctionCallResult<void> Wrapper::highlightObject(SharedPtr<Object>)
{
    return FunctionCallResult<void>::error(QStringLiteral("Object highlighting not supported"));
}

bool Wrapper::supportsHighlight(SharedPtr<Object> object)
{
    if (!object)
        return false;
    auto *geometry = static_cast<GeometryDelegate *>(
        DelegateFactory::self()->delegate(object->type(), Delegate::Geometry));
    if (!geometry)
        return false;
    const Rect<> bounds = geometry->globalBounds(object);
    return bounds.width > 0 && bounds.height > 0;
}

QImage Wrapper::grabObjectScreenshot(SharedPtr<Object> object, int grabOptions, int delay)
{
    if (!object)
        return QImage();
    if (delay > 0) {
        QElapsedTimer elapsed;
        elapsed.start();
        // Wakes the blocking passes below once the delay is over; a timer
        // that fired a little early is started again for the rest.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = delay; left > 0; left = delay - elapsed.elapsed()) {
            if (!wake.isActive())
                wake.start(int(left));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!Hook::instance())
                return QImage();
        }
    }
    // The events served may have taken the object with them.
    if (object->isNull())
        return QImage();
    return grabWidget(object, grabOptions);
}

QImage Wrapper::grabWidget(SharedPtr<Object> object, int grabOptions)
{
    if (!object)
        return QImage();
    Inspector *inspector = Inspector::self();
    const MethodList grabs = inspector->globalClass()->methods(QStringLiteral("grabWidget"));
    SharedPtr<Object> result;
    if (!grabs.invoke(SharedPtr<Object>(), ObjectList{object, inspector->createPrimitive(grabOptions)}, &result)
        && !grabs.invoke(SharedPtr<Object>(), ObjectList{object}, &result))
        return QImage();
    if (!result || result->isNull())
        return qImage(result);
    if (const Class *pixmap = inspector->type(QStringLiteral("QPixmap")); pixmap && result->isA(pixmap))
        return nativePointer<QPixmap>(result)->toImage();
    if (const Class *image = inspector->type(QStringLiteral("QImage")); image && result->isA(image))
        return *nativePointer<QImage>(result);
    return qImage(result);
}

FunctionCallResult<Point<1>> Wrapper::pointerMove(SharedPtr<Object> object, const Point<2> &point)
{
    using Result = FunctionCallResult<Point<1>>;
    GeometryDelegate *geometry = object ? getDelegate<GeometryDelegate>(object->type()) : nullptr;
    if (!geometry)
        return Result::error(QStringLiteral("No geometry found for object"));
    const QString noGeometry = QStringLiteral("Object does not have a valid geometry");
    NativePoint target;
    if (point.isValid()) {
        const Point<> native = geometry->relativeToNative(object, point.x, point.y);
        if (!native.isValid())
            return Result::error(noGeometry);
        target = NativePoint(native.x, native.y, native.extra);
    } else {
        const Rect<> bounds = geometry->nativeGlobalBounds(object);
        if (bounds.width < 0 || bounds.height < 0)
            return Result::error(noGeometry);
        target = NativePoint(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, bounds.extra);
    }
    NativeInterface *native = nativeInterface();
    if (!native)
        return Result::error(NoPlugin);
    const FunctionCallResult<void> moved = native->pointerMove(target);
    if (moved.isError())
        return Result(NativePoint(), moved.errorMessage());
    return Result::success(target);
}

FunctionCallResult<void> Wrapper::pointerPress(SharedPtr<Object> object, const Point<2> &point,
                                               MouseButton::Value button, int modifiers, bool press, int clickCount)
{
    const FunctionCallResult<Point<1>> moved = pointerMove(object, point);
    if (moved.isError())
        return FunctionCallResult<void>::error(moved.errorMessage());
    const FunctionCallResult<int> nativeModifiers = wexelModifiersToNative(modifiers);
    if (nativeModifiers.isError())
        return FunctionCallResult<void>::error(nativeModifiers.errorMessage());
    NativeInterface *native = nativeInterface();
    if (!native)
        return FunctionCallResult<void>::error(NoPlugin);
    if (press) {
        const FunctionCallResult<void> held = native->pressReleaseModifiers(nativeModifiers.value(), true);
        if (held.isError())
            return held;
    }
    const MouseButton::Value pressed = button == MouseButton::NoButton ? MouseButton::LeftButton : button;
    const FunctionCallResult<void> clicked = native->pointerButton(pressed, press, moved.value(), clickCount);
    if (press)
        return clicked;
    // The modifiers come up even when the button did not, so none stays held.
    const FunctionCallResult<void> released = native->pressReleaseModifiers(nativeModifiers.value(), false);
    return clicked.isError() ? clicked : released;
}

FunctionCallResult<void> Wrapper::pointerClick(SharedPtr<Object> object, const Point<2> &point,
                                               MouseButton::Value button, int modifiers, int clickCount)
{
    const FunctionCallResult<void> pressed = pointerPress(object, point, button, modifiers, true, clickCount);
    const FunctionCallResult<void> released = pointerPress(object, point, button, modifiers, false, clickCount);
    return pressed.isError() ? pressed : released;
}

FunctionCallResult<void> Wrapper::doubleClick(SharedPtr<Object> object, const Point<2> &point,
                                              MouseButton::Value button, int modifiers)
{
    const FunctionCallResult<void> first = pointerClick(object, point, button, modifiers, 1);
    if (first.isError())
        return first;
    return pointerClick(object, point, button, modifiers, 2);
}

void Wrapper::clearCachedObjectNames()
{
    qDeleteAll(m_cachedNames);
    m_cachedNames.clear();
}

void Wrapper::parseDescriptorData(const QByteArray &)
{
}

void Wrapper::notifyEventRecordingEnabled(bool)
{
}

Wrapper *wrapperForObject(const QList<Wrapper *> &wrappers, SharedPtr<Object> object)
{
    for (Wrapper *wrapper : wrappers) {
        if (wrapper && wrapper->handlesObject(object))
            return wrapper;
    }
    return nullptr;
}

void propertyValues(const QList<Wrapper *> &wrappers, Wrapper::ObjectPropertyValues &queries)
{
    auto runStart = queries.begin();
    Wrapper *runWrapper = nullptr;
    for (auto it = queries.begin(); it != queries.end(); ++it) {
        Wrapper *wrapper = wrapperForObject(wrappers, it->object);
        if (wrapper == runWrapper && wrapper)
            continue;
        if (runWrapper)
            runWrapper->propertyValues(runStart, it);
        runStart = it;
        runWrapper = wrapper;
        if (!wrapper) {
            it->value = it->property ? it->property->get(it->object) : SharedPtr<Object>();
            runStart = std::next(it);
        }
    }
    if (runWrapper)
        runWrapper->propertyValues(runStart, queries.end());
}

SpyObject objectToSpyObject(Wrapper *wrapper, SharedPtr<Object> object)
{
    if (!object)
        return SpyObject(QString(), QString(), true, false);
    return SpyObject(object->name(), object->className(), true, wrapper && wrapper->supportsHighlight(object));
}

} // namespace Wexel
