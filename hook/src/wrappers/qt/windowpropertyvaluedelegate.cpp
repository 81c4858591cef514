#include "windowpropertyvaluedelegate.h"

#include "qobjectwrapper.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwindowcontainer_p.h>

namespace Wexel {
namespace QtWrapper {

namespace {
QWindow *toplevelWindow(QWindow *window)
{
    QWindow *top = window;
    while (top && top->parent(QWindow::ExcludeTransients))
        top = top->parent(QWindow::ExcludeTransients);
    return top;
}

QWidget *toplevelWidgetForWindow(const QWindow *window)
{
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}
}

QWindowContainer *findWindowContainer(QWindow *window)
{
    QWindow *top = toplevelWindow(window);
    if (!top || top == window || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    QWidget *widget = toplevelWidgetForWindow(top);
    if (!widget)
        return nullptr;
    const QList<QWindowContainer *> containers = widget->findChildren<QWindowContainer *>();
    for (QWindowContainer *container : containers) {
        if (container->containedWindow() == window)
            return container;
    }
    return nullptr;
}

WindowPropertyValueDelegate::WindowPropertyValueDelegate() : PropertyValueDelegate("QWindow") {}

void WindowPropertyValueDelegate::getTypeNames(const NameGenerator *, SharedPtr<Object>, QList<QString> &) const {}

bool WindowPropertyValueDelegate::getPropertyValue(const NameGenerator *, const QString &name,
                                                   SharedPtr<Object> object, bool, QString &value) const
{
    QWindow *window = unwrapQObject<QWindow>(object);
    if (!window || name != QLatin1String("container"))
        return false;
    QWindowContainer *container = findWindowContainer(window);
    if (!container)
        return false;
    const SharedPtr<Object> wrapped = wrapQObject(container);
    if (!wrapped)
        return false;
    value = wrapped->qualifiedName();
    return true;
}

QList<QString> WindowPropertyValueDelegate::extraObjectProperties(SharedPtr<Object>) const
{
    return QList<QString>();
}

} // namespace QtWrapper
} // namespace Wexel
