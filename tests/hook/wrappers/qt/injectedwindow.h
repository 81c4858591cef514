#pragma once

// A window that keeps the input the native layer gave it, one line each:
// "press 10,20 button 1 held 1", "release ...", "dblclick ...",
// "move 12,20 held 1", "wheel 0,120", "key 41 A", "keyup 41 A"; the key in
// hex, then its text. Input with modifiers ends in " mod <hex>". Moves
// without a button (the pointer's travel) are kept apart, in hovers.

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QtTest>

#include <memory>

class InjectedWindow : public QWindow
{
public:
    QStringList events;
    int hovers = 0;

protected:
    bool event(QEvent *event) override
    {
        QString line;
        Qt::KeyboardModifiers modifiers;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            modifiers = mouse->modifiers();
            const QString position =
                QStringLiteral("%1,%2").arg(mouse->position().x()).arg(mouse->position().y());
            if (event->type() == QEvent::MouseMove) {
                if (mouse->buttons() == Qt::NoButton) {
                    ++hovers;
                    return true;
                }
                line = QStringLiteral("move %1 held %2").arg(position).arg(int(mouse->buttons()));
            } else {
                const char *name = event->type() == QEvent::MouseButtonPress     ? "press"
                                   : event->type() == QEvent::MouseButtonRelease ? "release"
                                                                                 : "dblclick";
                line = QStringLiteral("%1 %2 button %3 held %4")
                           .arg(QLatin1String(name), position)
                           .arg(int(mouse->button()))
                           .arg(int(mouse->buttons()));
            }
            break;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            modifiers = wheel->modifiers();
            line = QStringLiteral("wheel %1,%2").arg(wheel->angleDelta().x()).arg(wheel->angleDelta().y());
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            modifiers = key->modifiers();
            line = QStringLiteral("%1 %2 %3")
                       .arg(QLatin1String(event->type() == QEvent::KeyPress ? "key" : "keyup"),
                            QString::number(key->key(), 16), key->text());
            break;
        }
        default:
            return QWindow::event(event);
        }
        if (modifiers != Qt::NoModifier)
            line += QStringLiteral(" mod ") + QString::number(int(modifiers), 16);
        events << line;
        return true;
    }
};

// A window at (100, 100) of 200 x 100, shown and active; null if it never
// became active.
inline std::unique_ptr<InjectedWindow> showInjectedWindow()
{
    auto window = std::make_unique<InjectedWindow>();
    window->setGeometry(100, 100, 200, 100);
    window->show();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}
