#include "qtenv.h"

#include "class.h"
#include "delegatefactory.h"
#include "replay_widget.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"

#include <QtWidgets/QWidget>

#include <cstdlib>
#include <cstring>

namespace Wexel {

ExtensionEnvironment *currentEnv()
{
    // Never destroyed: extensions and log calls may come late at exit.
    static QtWrapper::QtEnv *environment = new QtWrapper::QtEnv;
    return environment;
}

IString makeIString(const QString &text)
{
    return IString::fromUtf8(text.toUtf8().constData());
}

namespace QtWrapper {

void QtEnv::setError(const IString &text)
{
    Inspector::self()->setError(QString::fromUtf8(text.utf8()));
}

ExtensionLog *QtEnv::log()
{
    return &m_log;
}

void *QtEnv::allocateMemory(std::size_t size)
{
    return std::malloc(size);
}

void QtEnv::freeMemory(void *memory)
{
    std::free(memory);
}

void *QtEnv::queryInterface(const char *name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "qtwrapper") == 0) {
        Application *application = Application::self();
        return application ? static_cast<QtWrapperInterface *>(application) : nullptr;
    }
    if (std::strcmp(name, "graphicsitems") == 0)
        return static_cast<QGraphicsItemInterface *>(this);
    if (std::strcmp(name, "qtobjectname") == 0)
        return static_cast<QtObjectNameInterface *>(this);
    return nullptr;
}

bool QtEnv::click(QWidget *widget, int x, int y, int modifiers, int button)
{
    return clickImpl(widget, x, y, modifiers, button, 1);
}

bool QtEnv::doubleclick(QWidget *widget, int x, int y, int modifiers, int button)
{
    return clickImpl(widget, x, y, modifiers, button, 2);
}

bool QtEnv::openContextMenu(QWidget *widget, int x, int y, int modifiers)
{
    return openContextMenuImpl(widget, x, y, modifiers);
}

bool QtEnv::rect(QWidget *widget, int *x, int *y, int *width, int *height)
{
    if (!widget)
        return false;
    // Only a class the inspector already has: asking for geometry makes none.
    const Class *cls = Inspector::self()->type(QString::fromLatin1(widget->metaObject()->className()));
    if (!cls)
        return false;
    auto *delegate = getDelegate<GeometryDelegate>(cls);
    if (!delegate)
        return false;
    const Rect<> bounds = delegate->globalBounds(wrapQObject(widget));
    *x = bounds.x;
    *y = bounds.y;
    *width = bounds.width;
    *height = bounds.height;
    return true;
}

void QtEnv::setIgnoreAllItems(bool ignore)
{
    GraphicsItemHierarchyDelegate::setIgnoreAllItems(ignore);
}

bool QtEnv::ignoreAllItems()
{
    return GraphicsItemHierarchyDelegate::ignoreAllItems();
}

QString QtEnv::qualifiedObjectName(QObject *object)
{
    if (!object)
        return QString();
    SharedPtr<Object> wrapped = wrapQObject(object);
    return wrapped ? wrapped->qualifiedName() : QString();
}

} // namespace QtWrapper
} // namespace Wexel
