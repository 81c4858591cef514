#pragma once

// Real menus for the menu tests: the adapter (and its wrapper registry),
// the delegates and functions the hook's set-up makes for menus, a main
// window with a menu bar, menus, a submenu and separators, and a recorder
// of the mouse events a widget gets.

#include "activateitem.h"
#include "activatelink.h"
#include "menuactivatorqueue.h"
#include "menugeometrydelegates.h"
#include "menuhierarchydelegates.h"
#include "qt4class.h"
#include "qstringdelegates.h"
#include "qthookfixture.h"
#include "qtwrapper.h"
#include "qwidgetgeometrydelegate.h"
#include "topleveldelegate.h"
#include "wexelqtwrapper.h"
#include "windowdelegates.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextBrowser>

#include <functional>

inline void registerMenuSupport()
{
    using namespace Wexel::QtWrapper;
    QtHookFixture::registerOnce([] {
        Wexel::wexelqtwrapper_init();
        for (const QMetaObject *meta : {&QMenuBar::staticMetaObject, &QMenu::staticMetaObject,
                                        &QLabel::staticMetaObject, &QTextBrowser::staticMetaObject,
                                        &QScrollArea::staticMetaObject, &QMainWindow::staticMetaObject})
            Wexel::QtClass::wrapClass(meta);
        initQObjectTreeDelegates();
        // Entries' texts are read as "QString" objects.
        new QStringConversionDelegate;
        new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
        initQWidgetDelegates();
        initWindowDelegates();
        new MenuItemGeometryDelegate(QStringLiteral("QAction"));
        new MenuGeometryDelegate;
        new MenuItemInteractionDelegate(QStringLiteral("QAction"));
        new MenuBarDelegate(Application::s_qobjectDelegate);
        new MenuDelegate(QStringLiteral("QMenu"));
        new QActionPropertyDelegate(Application::s_qobjectDelegate);
        new MenuBarGeometryDelegate;
        registerActivateItemFunctions();
        registerActivateLinkFunctions();
    });
}

// File: &Open, a separator, Quit; Edit: Save && Quit, Recent (a submenu of
// four), a disabled &Print; View: empty.
struct MenuWindow
{
    QMainWindow window;
    QMenuBar *bar;
    QMenu *file;
    QMenu *edit;
    QMenu *view;
    QMenu *recent;
    QAction *open;
    QAction *separator;
    QAction *quit;
    QAction *saveQuit;
    QAction *recentAction;
    QAction *print;

    MenuWindow()
    {
        window.setObjectName(QStringLiteral("mainWindow"));
        window.setGeometry(50, 50, 400, 300);
        bar = window.menuBar();
        bar->setObjectName(QStringLiteral("menuBar"));
        file = bar->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("fileMenu"));
        open = file->addAction(QStringLiteral("&Open"));
        open->setObjectName(QStringLiteral("openAction"));
        separator = file->addSeparator();
        quit = file->addAction(QStringLiteral("Quit"));
        edit = bar->addMenu(QStringLiteral("&Edit"));
        edit->setObjectName(QStringLiteral("editMenu"));
        saveQuit = edit->addAction(QStringLiteral("Save && Quit"));
        recent = new QMenu(QStringLiteral("Recent"), edit);
        recent->setObjectName(QStringLiteral("recentMenu"));
        for (int i = 1; i <= 4; ++i)
            recent->addAction(QStringLiteral("Recent %1").arg(i));
        recentAction = edit->addMenu(recent);
        print = edit->addAction(QStringLiteral("&Print"));
        print->setEnabled(false);
        view = bar->addMenu(QStringLiteral("View"));
        view->setObjectName(QStringLiteral("viewMenu"));
    }

    bool shown()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// The mouse events a widget receives, as "type x y" plus a mark for the
// spontaneous ones; a hook may look at each one first.
class MouseRecorder : public QObject
{
public:
    explicit MouseRecorder(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    QStringList events;
    std::function<void(QEvent *)> onEvent;

    QStringList presses() const { return events.filter(QStringLiteral("press")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget)
            return false;
        const char *kind = event->type() == QEvent::MouseMove             ? "move"
                           : event->type() == QEvent::MouseButtonPress   ? "press"
                           : event->type() == QEvent::MouseButtonRelease ? "release"
                                                                         : nullptr;
        if (!kind)
            return false;
        if (onEvent)
            onEvent(event);
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        events.append(QStringLiteral("%1 %2 %3%4")
                          .arg(QLatin1String(kind))
                          .arg(at.x())
                          .arg(at.y())
                          .arg(event->spontaneous() ? QStringLiteral(" spontaneous") : QString()));
        return false;
    }

private:
    QWidget *m_widget;
};
