#ifndef WEXEL_QTWRAPPER_APPLICATION_H
#define WEXEL_QTWRAPPER_APPLICATION_H

#include "wrapper.h"

#include <QtCore/QScopedPointer>

namespace Wexel {

class Hook;
class LogInterface;
class ObjectHierarchyDelegate;
class PlatformPlugin;

namespace QtWrapper {

class WrapperConfig;

// The Qt toolkit's wrapper, one per process. Readiness and input go through
// the interaction delegate of an object's class; pointer actions use native
// input on window systems that have it and Qt's own means elsewhere, or when
// native input fails.
class Application : public Wrapper
{
    Q_OBJECT
    Q_DISABLE_COPY(Application)

public:
    // connect: whether the start-up connects to the runner.
    explicit Application(bool connect = true);
    ~Application() override;

    // Null before the adapter is made and after it is gone.
    static Application *self();
    // The QObject tree's lookup of multi-property names.
    static ObjectHierarchyDelegate *s_qobjectDelegate;

    bool connectsToRunner() const { return m_connect; }
    bool pickingMode() const { return m_picking; }
    // Null until the start-up sets one; the adapter owns it.
    WrapperConfig *wrapperConfig() const { return m_config.data(); }
    void setWrapperConfig(WrapperConfig *config);

    QString name() const override;
    bool handlesObject(SharedPtr<Object> object) const override;
    FunctionCallResult<void> checkObjectReady(SharedPtr<Object> object) override;
    using Wrapper::getReadyObjectItem;
    FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object,
                                                             const QString &item) override;
    bool isObjectReady(SharedPtr<Object> object) override;
    using Wrapper::getObjectItemIfReady;
    SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, const QString &item) override;
    void setPickingMode(bool on) override;
    SharedPtr<Object> findObject(const QString &name) const override;
    bool possibleNameMatch(const PropertyMap &a, const PropertyMap &b) const override;
    void flushEventQueue() override;
    QVariant desktopImage(int screen) override;
    FunctionCallResult<Point<1>> pointerMove(SharedPtr<Object> object, const Point<2> &point) override;
    FunctionCallResult<void> pointerPress(SharedPtr<Object> object, const Point<2> &point,
                                          MouseButton::Value button, int modifiers, bool press,
                                          int clickCount) override;
    FunctionCallResult<void> pointerClick(SharedPtr<Object> object, const Point<2> &point,
                                          MouseButton::Value button, int modifiers, int clickCount) override;
    FunctionCallResult<void> doubleClick(SharedPtr<Object> object, const Point<2> &point,
                                         MouseButton::Value button, int modifiers) override;

    // Whether pointer actions skip native input: true on every platform but
    // xcb, Windows, macOS and Wayland. Fixed on first use.
    static bool useQtNativeFallback();
    // The Qt button of a hook button value; 0 for none.
    static int wexelButtonToQtButton(int button);
    // The Qt keyboard modifiers of the hook's modifier bits.
    static int wexelModifiersToQtModifiers(int modifiers);

    // Start-up: registration, settings and the runner connection.
    void qtwrapperinit(LogInterface *log);
    void appwrapperinit(LogInterface *log);
    void startConnection(LogInterface *log);
    void hookConstructed(Hook *hook);
    void installBuiltinHookEventFilter();
    // Null before the first qtwrapperinit.
    PlatformPlugin *platformPlugin() const;
    bool eventFilter(QObject *object, QEvent *event) override;
    // Set by the built-in start; the event-notify callback goes in then.
    static bool s_builtin_hooked;
    // Set by the exit-time writer, cleared by every new connection.
    static bool s_shuttingDown;

    // Stand-ins until the adapter's event interception lands.
    using NotifyFunction = bool (*)(void *, QObject *, QEvent *);
    bool notify(QObject *receiver, QEvent *event, NotifyFunction passOn);

public Q_SLOTS:
    void uninstallBuiltinHookEventFilter();
    // Stand-ins until the adapter's event interception lands.
    void writeEventQueue();
    void exitReceived();
    void autCrashed(const QString &text);
    void onNamingSchemeChange(int scheme);

protected:
    // Stand-in until the adapter's event interception lands.
    void customEvent(QEvent *event) override;

private:
    static Application *s_selfPtr;
    QScopedPointer<WrapperConfig> m_config;
    bool m_connect;
    bool m_picking = false;
    PlatformPlugin *m_platformPlugin = nullptr;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_APPLICATION_H
