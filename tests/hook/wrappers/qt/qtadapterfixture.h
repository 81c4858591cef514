#pragma once

// Stand-ins for the Qt adapter's tests: script classes over native widget
// and action pointers, and the geometry, interaction and item-lookup doubles
// that record what the adapter asks of them.

#include "geometrydelegate.h"
#include "interactiondelegate.h"
#include "itemlookup.h"
#include "testclasses.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

namespace QtAdapterTest {

using namespace Wexel;

inline QWidget *widgetOf(SharedPtr<Object> object)
{
    return object ? static_cast<QWidget *>(object->data()) : nullptr;
}

inline SharedPtr<Object> wrapNative(void *data, const char *className)
{
    return Inspector::self()->type(QString::fromLatin1(className))->wrap(data, ObjectAttribute::Pointer());
}

// Widgets are where they are on the screen.
class WidgetGeometry : public GeometryDelegate
{
public:
    explicit WidgetGeometry(const QString &className) : GeometryDelegate(className) {}
    Rect<> globalBounds(SharedPtr<Object> object) override
    {
        QWidget *widget = widgetOf(object);
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        return Rect<>(origin.x(), origin.y(), widget->width(), widget->height());
    }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object>) override { return SharedPtr<Object>(); }
};

// Records every input; on a shown widget it arrives as real mouse events.
class RecordingInteraction : public InteractionDelegate
{
public:
    explicit RecordingInteraction(const QString &className) : InteractionDelegate(className) {}

    bool click(SharedPtr<Object>) override { return false; }
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override
    {
        calls.append(QStringLiteral("click %1,%2 button %3 modifiers %4").arg(x).arg(y).arg(button).arg(modifiers));
        if (!inspectorError.isEmpty())
            Inspector::self()->setError(inspectorError);
        if (clickResult)
            QTest::mouseClick(widgetOf(object), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                              QPoint(x, y));
        return clickResult;
    }
    bool doubleClick(SharedPtr<Object>, int x, int y, int button, int modifiers) override
    {
        calls.append(QStringLiteral("double %1,%2 button %3 modifiers %4").arg(x).arg(y).arg(button).arg(modifiers));
        return clickResult;
    }
    FunctionCallResult<void> mousePress(SharedPtr<Object> object, int x, int y, int button, int state,
                                        bool press) override
    {
        calls.append(QStringLiteral("%1 %2,%3 button %4 state %5")
                         .arg(press ? QStringLiteral("press") : QStringLiteral("release"))
                         .arg(x).arg(y).arg(button).arg(state));
        const auto modifiers = Qt::KeyboardModifiers(state & Qt::KeyboardModifierMask);
        if (!widgetOf(object)->isVisible())
            return FunctionCallResult<void>();
        if (press)
            QTest::mousePress(widgetOf(object), Qt::MouseButton(button), modifiers, QPoint(x, y));
        else
            QTest::mouseRelease(widgetOf(object), Qt::MouseButton(button), modifiers, QPoint(x, y));
        return FunctionCallResult<void>();
    }
    bool openContextMenu(SharedPtr<Object>, int, int, int) override { return false; }
    FunctionCallResult<void> ensureReady(SharedPtr<Object>) override
    {
        return FunctionCallResult<void>(notReady);
    }

    void reset()
    {
        calls.clear();
        notReady.clear();
        inspectorError.clear();
        clickResult = true;
    }

    QStringList calls;
    QString notReady;
    QString inspectorError;
    bool clickResult = true;
};

// Finds the items it was given, in any widget, and says what it was asked.
class RecordingItemLookup : public QtWrapper::ItemLookup
{
public:
    QtWrapper::ItemResult activateOrCheckItem(QWidget *widget, const QString &item, bool checkOnly) override
    {
        calls.append(QStringLiteral("activate %1 in %2%3")
                         .arg(item, widget->objectName(), checkOnly ? QStringLiteral(" check") : QString()));
        return answer(menuItems, item);
    }
    QtWrapper::ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int, int, int, int, bool, bool,
                                           bool checkOnly) override
    {
        calls.append(QStringLiteral("click %1 in %2%3")
                         .arg(item, widget->objectName(), checkOnly ? QStringLiteral(" check") : QString()));
        return answer(viewItems, item);
    }

    QStringList calls;
    QStringList menuItems;
    QStringList viewItems;

private:
    static QtWrapper::ItemResult answer(const QStringList &known, const QString &item)
    {
        if (!known.contains(item))
            return QtWrapper::ItemResult::error(QStringLiteral("No item '%1'").arg(item));
        return QtWrapper::ItemResult::success(Inspector::self()->createPrimitive(item.toUtf8().constData()));
    }
};

// A shown window with an 80 by 40 button at (20, 30).
class ButtonWindow
{
public:
    ButtonWindow() : button(QStringLiteral("OK"), &window)
    {
        window.setGeometry(100, 100, 200, 120);
        button.setGeometry(20, 30, 80, 40);
        window.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&window); }
    QPoint centre() const { return button.mapToGlobal(QPoint(40, 20)); }

    QWidget window;
    QPushButton button;
};

} // namespace QtAdapterTest
