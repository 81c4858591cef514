#pragma once

// Widgets whose input is kept as text, and the script classes and
// delegates the widget input tests use: the adapter with its wrapper
// registry, the widget classes made from their meta-objects, the widget
// geometry and the QObject and QWidget interaction delegates.
//
//     WidgetInput::registerOnce();
//     QtHookFixture fixture;
//     EventLog log(&widget);
//     ... QTRY_COMPARE(log.lines, QStringList{"move 5,6 0 0", "press 5,6 1 1 0", ...});

#include "qobjectinteractiondelegate.h"
#include "windowhelpers.h"
#include "qobjectwrapper.h"
#include "topleveldelegate.h"
#include "qt4class.h"
#include "qtinteractiondelegate.h"
#include "qthookfixture.h"
#include "qwidgetgeometrydelegate.h"
#include "windowdelegates.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

// The input events a widget received, one line each:
//   mouse: "<kind> x,y button buttons modifiers(hex)" with kind move,
//   press, release or double; "context x,y modifiers(hex)";
//   keys: "keypress|keyrelease|keyoverride <key hex> <modifiers hex> <text>".
class EventLog : public QObject
{
public:
    explicit EventLog(QObject *watched) { watched->installEventFilter(this); }
    QStringList lines;

    QStringList keyLines() const { return filtered(QStringLiteral("key")); }
    QStringList mouseLines() const
    {
        QStringList out;
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("key")))
                out << line;
        }
        return out;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            static const QHash<int, QString> kinds = {{QEvent::MouseMove, QStringLiteral("move")},
                                                      {QEvent::MouseButtonPress, QStringLiteral("press")},
                                                      {QEvent::MouseButtonRelease, QStringLiteral("release")},
                                                      {QEvent::MouseButtonDblClick, QStringLiteral("double")}};
            auto *mouse = static_cast<QMouseEvent *>(event);
            lines << QStringLiteral("%1 %2,%3 %4 %5 %6")
                         .arg(kinds.value(event->type()))
                         .arg(mouse->position().toPoint().x())
                         .arg(mouse->position().toPoint().y())
                         .arg(int(mouse->button()))
                         .arg(int(mouse->buttons()))
                         .arg(QString::number(int(mouse->modifiers()), 16));
            break;
        }
        case QEvent::ContextMenu: {
            auto *menu = static_cast<QContextMenuEvent *>(event);
            lines << QStringLiteral("context %1,%2 %3")
                         .arg(menu->pos().x())
                         .arg(menu->pos().y())
                         .arg(QString::number(int(menu->modifiers()), 16));
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            // Qt offers every key press to the shortcuts first: only the
            // spontaneous overrides are the replay's own.
            if (event->type() == QEvent::ShortcutOverride && !event->spontaneous())
                break;
            auto *key = static_cast<QKeyEvent *>(event);
            static const QHash<int, QString> kinds = {{QEvent::KeyPress, QStringLiteral("keypress")},
                                                      {QEvent::KeyRelease, QStringLiteral("keyrelease")},
                                                      {QEvent::ShortcutOverride, QStringLiteral("keyoverride")}};
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(kinds.value(event->type()))
                         .arg(QString::number(key->key(), 16))
                         // As posted: Qt's own reading flips a modifier key's own bit.
                         .arg(QString::number(int(key->QInputEvent::modifiers()), 16))
                         .arg(key->text());
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QStringList filtered(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }
};

namespace WidgetInput {

inline void registerOnce()
{
    QtHookFixture::registerOnce([] {
        for (const QMetaObject *meta :
             {&QObject::staticMetaObject, &QWidget::staticMetaObject, &QAbstractButton::staticMetaObject,
              &QPushButton::staticMetaObject, &QCheckBox::staticMetaObject, &QToolButton::staticMetaObject,
              &QToolBar::staticMetaObject, &QMainWindow::staticMetaObject, &QTreeView::staticMetaObject,
              &QAbstractSpinBox::staticMetaObject, &QSpinBox::staticMetaObject,
              &QDoubleSpinBox::staticMetaObject, &QScrollBar::staticMetaObject, &QScrollArea::staticMetaObject,
              &QLineEdit::staticMetaObject, &QWindow::staticMetaObject})
            Wexel::QtClass::wrapClass(meta);
        new Wexel::QtWrapper::QWidgetGeometryDelegate(QStringLiteral("QWidget"));
        Wexel::QtWrapper::initWindowDelegates();
        Wexel::QtWrapper::initQObjectTreeDelegates();
        new Wexel::QtWrapper::QObjectInteractionDelegate;
        new Wexel::QWidgetInteractionDelegate;
    });
}

inline Wexel::SharedPtr<Wexel::Object> wrapped(QObject *object)
{
    return Wexel::QtWrapper::wrapAndRegisterQObject(object);
}

// A shown top-level widget of that size; exposed once it returns. It
// tracks the mouse, so moves without a button reach it.
template<typename W>
bool show(W &widget, const QSize &size = QSize(120, 80))
{
    widget.setMouseTracking(true);
    widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace WidgetInput
