#pragma once

// Windows that keep the input they get, and the QWindow classes and
// delegates the window input tests use. The geometry delegate here stands
// in for the window geometry of the Qt layer.

#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qwindowinteractiondelegate.h"
#include "windowgeometrydelegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>

#include <functional>
#include <memory>

// Keeps its input as "press 150,100 1", "release ...", "dblclick ...",
// "move ..." (with a button held), "wheel 0,120", "key <key hex> <text>". No Q_OBJECT: its class
// is QWindow's.
class InputWindow : public QWindow
{
public:
    QStringList events;
    // Runs once on the next release, before it is recorded.
    std::function<void()> onRelease;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Hovering is the pointer's travel, not input.
            if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
                return true;
            static const QHash<int, QString> names = {{QEvent::MouseButtonPress, QStringLiteral("press")},
                                                      {QEvent::MouseButtonRelease, QStringLiteral("release")},
                                                      {QEvent::MouseButtonDblClick, QStringLiteral("dblclick")},
                                                      {QEvent::MouseMove, QStringLiteral("move")}};
            if (event->type() == QEvent::MouseButtonRelease && onRelease) {
                auto run = std::move(onRelease);
                onRelease = nullptr;
                run();
            }
            events << QStringLiteral("%1 %2,%3 %4")
                          .arg(names.value(event->type()))
                          .arg(mouse->position().x())
                          .arg(mouse->position().y())
                          .arg(int(mouse->button()));
            return true;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            events << QStringLiteral("wheel %1,%2 at %3,%4")
                          .arg(wheel->angleDelta().x())
                          .arg(wheel->angleDelta().y())
                          .arg(wheel->position().x())
                          .arg(wheel->position().y());
            return true;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            events << QStringLiteral("key %1 %2").arg(QString::number(key->key(), 16), key->text());
            return true;
        }
        default:
            return QWindow::event(event);
        }
    }
};

// A shown window; the caller waits for it as the test needs.
inline std::unique_ptr<InputWindow> showInputWindow(const QRect &geometry, const QString &title = QString())
{
    auto window = std::make_unique<InputWindow>();
    window->setTitle(title);
    window->setGeometry(geometry);
    window->show();
    return window;
}

inline void registerWindowInput()
{
    QtHookFixture::registerOnce([] {
        Wexel::QtClass::wrapClass(&QObject::staticMetaObject);
        Wexel::QtClass::wrapClass(&QWindow::staticMetaObject);
        Wexel::QtWrapper::addQWindowInteractionDelegate();
        Wexel::DelegateFactory::self()->addDelegate(new Wexel::QtWrapper::WindowGeometryDelegate);
    });
}

inline Wexel::QtWrapper::QWindowInteractionDelegate *windowDelegate()
{
    return Wexel::getDelegate<Wexel::QtWrapper::QWindowInteractionDelegate>(
        Wexel::Inspector::self()->type(QStringLiteral("QWindow")));
}

inline Wexel::SharedPtr<Wexel::Object> wrapped(QObject *object)
{
    return Wexel::QtWrapper::wrapAndRegisterQObject(object);
}
