// Highlighting for the object spy, screenshots of objects, rectangles and
// screens, and the images the application holds.
#include "hook.h"
#include "hook_p.h"

#include "class.h"
#include "inspector.h"
#include "nativeinterface.h"
#include "screenrectangleclass.h"
#include "screenshot.h"
#include "widgethighlighter.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace Wexel {

// Encodes the image in memory and returns the PNG file's bytes as a QByteArray inside the
// QVariant. For a null image nothing is written, so the caller gets a valid QVariant holding an
// empty array, not an invalid one.
QVariant imageToPng(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array is complete as soon as save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // -1 selects Qt's default compression for the format.
    image.save(&buffer, "PNG", -1);
    return bytes;
}

namespace {
// Guards unwrapScreenRectangle(). The pointer itself must already be non-null; an unregistered
// rectangle class simply gives false.
bool isScreenRectangle(const SharedPtr<Object> &object)
{
    const Class *rectangle = objectModelScreenRectangleClass();
    return rectangle && object->isA(rectangle) && !object->isNull();
}

// The isA() check is what justifies the cast, because the compiler cannot match T with className.
// Callers must pair the two correctly. An unknown class or an object of another type gives
// nullptr.
template<typename T>
const T *nativeData(const SharedPtr<Object> &object, const char *className)
{
    const Class *cls = Inspector::self()->type(QLatin1String(className));
    if (!cls || !object->isA(cls))
        return nullptr;
    return static_cast<const T *>(object->data());
}
} // namespace

// Returns an empty string on success and the error text otherwise. A wrapper that claims the
// object takes precedence; the rectangle path is tried only when none does.
QString Hook::highlightObject(SharedPtr<Object> object, int timeoutMs)
{
    if (!object)
        return QStringLiteral("Cannot highlight an invalid object");
    if (Wrapper *wrapper = wrapperForObject(d_func()->wrappers, object)) {
        // The base answers "Object highlighting not supported".
        const QString error = wrapper->highlightObject(object).errorMessage();
        // Leaving here keeps the timer from being started for a highlight that was not shown.
        if (!error.isEmpty())
            return error;
    } else {
        if (!isScreenRectangle(object))
            return QStringLiteral("No wrapper responsible for highlighting object");
        const ScreenRectangle area = unwrapScreenRectangle(object);
        if (!area.isValid())
            return QStringLiteral("Cannot highlight an ivalid rectangle");
        WidgetHighlighter *highlighter = WidgetHighlighter::self();
        if (!highlighter)
            return QStringLiteral("Platform plugin not set");
        highlighter->setToolTipMode(WidgetHighlighter::NoToolTip);
        highlighter->setGeometry(Rect<1>(area.x, area.y, area.width, area.height));
        highlighter->show();
    }
    if (timeoutMs > 0) {
        m_highlighterTimer.setSingleShot(true);
        // Starting a running timer restarts it: a 2000 ms highlight followed 500 ms later by
        // another of 2000 ms expires at 2500 ms, not 2000. A timeout of zero or less does not
        // touch the timer.
        m_highlighterTimer.start(timeoutMs);
    }
    return QString();
}

QString Hook::highlightObject(const QString &name, int timeoutMs)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    if (!found)
        return Inspector::self()->lastError();
    return highlightObject(found, timeoutMs);
}

void Hook::clearHighlight()
{
    // A wrapper that cannot highlight answers an error and is left as it is.
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    // The null object is the request to clear. It goes to every wrapper because the hook keeps no
    // record here of which one drew the highlight.
    for (Wrapper *wrapper : wrappers)
        wrapper->highlightObject(SharedPtr<Object>());
}

void Hook::highlighterTimeout()
{
    clearHighlight();
    // clearHighlight() reaches only the wrappers, so the overlay that highlightObject() shows for
    // screen rectangles has to be hidden separately.
    if (WidgetHighlighter *highlighter = WidgetHighlighter::self())
        highlighter->hide();
}

bool Hook::supportsHighlight(int id)
{
    const SharedPtr<Object> object = objectById(id);
    Wrapper *wrapper = object ? wrapperForObject(d_func()->wrappers, object) : nullptr;
    return wrapper && wrapper->supportsHighlight(object);
}

// Both arguments options and delayMs are handed to the wrapper; the screen rectangle path captures
// at once without them.
FunctionCallResult<ArgumentList> Hook::grabObjectScreenshot(int id, int options, int delayMs)
{
    using Result = FunctionCallResult<ArgumentList>;
    const SharedPtr<Object> object = objectById(id);
    if (!object)
        return Result::error(QStringLiteral("invalid object id ") + QString::number(id));
    if (Wrapper *wrapper = wrapperForObject(d_func()->wrappers, object)) {
        // The wrapper serves events while it waits; this hook may be gone
        // afterwards, so nothing below touches it.
        const QImage image = wrapper->grabObjectScreenshot(object, options, delayMs);
        if (image.isNull()) {
            // A null image carries no reason, so the text comes from the inspector's last error,
            // with a generic message when that is empty.
            const QString error = Inspector::self()->lastError();
            if (error.isEmpty())
                return Result::error(QStringLiteral("calling grabObjectScreenshot returned an invalid image!"));
            return Result::error(error);
        }
        return Result::success({Screenshot(image, QPoint(0, 0), 1.0, 1.0).toVariant()});
    }
    if (!isScreenRectangle(object))
        return Result::error(
            QStringLiteral("No wrapper claims the object. There is no known way to take a screenshot"));
    const ScreenRectangle area = unwrapScreenRectangle(object);
    if (!area.isValid())
        return Result::error(QStringLiteral("Invalid ScreenRectangle object"));
    NativeInterface *native = nativeInterface();
    if (!native)
        return Result::error(QStringLiteral("Platform plugin not set"));
    const FunctionCallResult<Screenshot> shot =
        native->desktopScreenshot(NativeRect(area.x, area.y, area.width, area.height), 0);
    if (shot.isError())
        return Result::error(shot.errorMessage());
    return Result::success({shot.value().toVariant()});
}

// Asks the platform first. If it is missing or reports an error, that error is dropped and the
// wrappers are tried in list order until one returns a valid QVariant. An invalid result means
// nobody could deliver an image.
QVariant Hook::desktopScreenshot(int screen)
{
    if (NativeInterface *native = nativeInterface()) {
        const FunctionCallResult<Screenshot> shot = native->desktopScreenshot(NativeRect(), screen);
        if (!shot.isError())
            return shot.value().toVariant();
    }
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    for (Wrapper *wrapper : wrappers) {
        const QVariant image = wrapper->desktopImage(screen);
        if (image.isValid())
            return image;
    }
    return QVariant();
}

// An invalid QVariant means either an unknown id, which is also logged, or an object that yields
// no image.
QVariant Hook::getPixmapAsImage(int id)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::getPixmapAsImage: invalid object id ") + QString::number(id));
        return QVariant();
    }
    // A matching type settles the result: even a null pixmap is returned as empty PNG data and
    // does not fall through to the wrappers.
    if (const QPixmap *pixmap = nativeData<QPixmap>(object, "QPixmap"))
        return imageToPng(pixmap->toImage());
    if (const QImage *image = nativeData<QImage>(object, "QImage"))
        return imageToPng(*image);
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    for (Wrapper *wrapper : wrappers) {
        // A null image means this wrapper has nothing for the object, so the next one is asked.
        const QImage image = wrapper->qImage(object);
        if (!image.isNull())
            return imageToPng(image);
    }
    return QVariant();
}

} // namespace Wexel
