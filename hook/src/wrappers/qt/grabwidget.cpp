#include "grabwidget.h"

#include "environment.h"
#include "grabwindow.h"
#include "inspector.h"
#include "screenshot.h"
#include "windowhelpers.h"
#include "wrapvalue.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <cctype>
#include <sstream>
#include <vector>

namespace Wexel {
namespace QtWrapper {

namespace {

QPixmap (*s_grabPixmapHandler)(QWidget *) = nullptr;

// Widgets of these classes paint through OpenGL or a window of their own.
const char *const GLClasses[] = {"QGLWidget", "GlxWidget", "QVTKWidget", "HQWidget", "cgQWellLogDisplayWidget",
                                 "cgQBoxContainerWidget", "QGeckoView"};

const std::vector<std::string> &grabWindowClasses()
{
    static const std::vector<std::string> classes = [] {
        std::vector<std::string> list;
        std::istringstream entries(Environment::getVariable("WEXEL_GRABWINDOW_CLASSES"));
        std::string entry;
        while (std::getline(entries, entry, ',')) {
            entry = trimString(entry);
            if (!entry.empty())
                list.push_back(entry);
        }
        return list;
    }();
    return classes;
}

bool containsOrIs(QWidget *widget, const char *className)
{
    return FObject::findChildByInheritance(widget, className) || widget->inherits(className);
}

bool hasGLName(const QObject *object)
{
    if (!object)
        return false;
    const QString name = object->objectName();
    return name.startsWith(QLatin1String("GlxWidget")) || name.startsWith(QLatin1String("SoQtGL"));
}

} // namespace

FocusCleaner::FocusCleaner()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_focused = QApplication::focusWidget();
    if (m_focused)
        m_focused->clearFocus();
}

FocusCleaner::~FocusCleaner()
{
    if (m_focused)
        m_focused->setFocus();
}

void prepareWidgetForGrab(QWidget *widget)
{
    if (qobject_cast<QMenu *>(widget) && widget->isHidden()) {
        widget->show();
        widget->hide();
    }
    if (widget->isWindow())
        widget->raise();
}

std::string trimString(std::string text)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    return text.substr(start);
}

bool hasGL(QWidget *widget)
{
    for (const char *className : GLClasses) {
        if (containsOrIs(widget, className))
            return true;
    }
    for (const std::string &className : grabWindowClasses()) {
        if (containsOrIs(widget, className.c_str()))
            return true;
    }
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (hasGLName(w) || hasGLName(w->parent()))
            return true;
    }
    return false;
}

QPixmap grabDesktop(const QRect &rect)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height());
}

QPixmap grabWidget(QWidget *widget, bool clip, const QRect &rect)
{
    const CursorCleaner cursor;
    QRect area = rect;
    if (area.isEmpty()) {
        area = widget->rect();
        if (clip)
            area &= widget->window()->rect();
    }
    if (!hasGL(widget))
        return widget->grab(area);
    if (s_grabPixmapHandler && rect.isEmpty())
        return s_grabPixmapHandler(widget);
    return grabDesktop(toQRect(geometryDelegateMapToGlobal(widget, area)));
}

QPixmap grabWidget(QWidget *widget, const QRect &rect, int options)
{
    prepareWidgetForGrab(widget);
    const bool clip = options & ClipToWindow;
    if (options & KeepFocus)
        return grabWidget(widget, clip, rect);
    const FocusCleaner focus;
    return grabWidget(widget, clip, rect);
}

QPixmap grabWidgetFromDesktopRectangle(QWidget *widget, const QRect &rect)
{
    const FocusCleaner focus;
    const CursorCleaner cursor;
    if (widget)
        prepareWidgetForGrab(widget);
    return grabDesktop(rect);
}

void setGrabPixmapHandler(QPixmap (*handler)(QWidget *))
{
    s_grabPixmapHandler = handler;
}

QRect toQRect(const Rect<> &rect)
{
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

SharedPtr<Object> wrapGrabbedPixmap(const QPixmap &pixmap)
{
    return wrapValue<QPixmap>("QPixmap", Screenshot::rotated(pixmap, configuredDisplayRotation()));
}

SharedPtr<Object> grabWidgetWithOptions(QWidget *widget, int options)
{
    if (!widget) {
        Inspector::self()->setError(QStringLiteral("grabWidget: invalid widget"));
        return SharedPtr<Object>();
    }
    return wrapGrabbedPixmap(grabWidget(widget, QRect(), options));
}

} // namespace QtWrapper
} // namespace Wexel
