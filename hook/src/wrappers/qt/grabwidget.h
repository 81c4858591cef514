#ifndef WEXEL_QTWRAPPER_GRABWIDGET_H
#define WEXEL_QTWRAPPER_GRABWIDGET_H

#include "object.h"
#include "rect.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QPixmap>

#include <string>

class QWidget;

namespace Wexel {
namespace QtWrapper {

// Grab options: keep the keyboard focus where it is, and clip the widget to
// its window.
enum GrabOption { KeepFocus = 1, ClipToWindow = 8 };

// Takes the keyboard focus away while it lives and gives it back to the
// widget that had it, if that still exists.
class FocusCleaner
{
public:
    FocusCleaner();
    ~FocusCleaner();
    FocusCleaner(const FocusCleaner &) = delete;
    FocusCleaner &operator=(const FocusCleaner &) = delete;

private:
    QPointer<QWidget> m_focused;
};

// A shown and hidden menu has its size; a top-level widget is raised.
void prepareWidgetForGrab(QWidget *widget);
// Whether the widget draws with OpenGL or a native child window, and so is
// taken from the screen rather than rendered.
bool hasGL(QWidget *widget);
std::string trimString(std::string text);

// The picture of the widget, prepared and with the focus taken away unless
// the options keep it; an empty rectangle means the whole widget.
QPixmap grabWidget(QWidget *widget, const QRect &rect, int options);
// The grab itself, with the pointer hidden.
QPixmap grabWidget(QWidget *widget, bool clip, const QRect &rect);
// The screen inside the global logical rectangle; the widget, when given,
// is prepared first.
QPixmap grabWidgetFromDesktopRectangle(QWidget *widget, const QRect &rect);
// The whole desktop's contents inside the rectangle; null without a screen.
QPixmap grabDesktop(const QRect &rect);

// Replaces the screen grab of OpenGL widgets grabbed whole.
void setGrabPixmapHandler(QPixmap (*handler)(QWidget *));

QRect toQRect(const Rect<> &rect);
// The picture turned by the display rotation as a script "QPixmap".
SharedPtr<Object> wrapGrabbedPixmap(const QPixmap &pixmap);

// The widget form: null with "grabWidget: invalid widget" for no widget.
SharedPtr<Object> grabWidgetWithOptions(QWidget *widget, int options);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GRABWIDGET_H
