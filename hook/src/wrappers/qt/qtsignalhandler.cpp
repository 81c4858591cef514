#include "qtsignalhandler.h"

#include "hook.h"
#include "log.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "signalcatcher.h"
#include "signalsource.h"
#include "wrapperconfig.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QMultiMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace Wexel {
namespace QtWrapper {

namespace {

QMultiMap<SignalSource, QString> s_signalHandlers;
SignalSource s_waitForSignalSource;
bool s_isWaitingForSignal = false;
QPointer<QEventLoop> s_waitLoop;
// Objects whose destroyed() takes their entries out, by address.
QSet<quintptr> s_watchedObjects;

// Only emissions of these names get past the catcher's first test.
void updateWatchedNames()
{
    SignalCatcher *catcher = SignalCatcher::instance();
    if (!catcher)
        return;
    QSet<QString> names;
    for (auto it = s_signalHandlers.keyBegin(); it != s_signalHandlers.keyEnd(); ++it)
        names.insert(it->signalName());
    if (s_isWaitingForSignal)
        names.insert(s_waitForSignalSource.signalName());
    catcher->setWatchedSignalNames(names);
}

// With neither handlers nor a wait the spy goes, so emissions cost nothing.
void dropCatcherWhenIdle()
{
    if (s_signalHandlers.isEmpty() && !s_isWaitingForSignal)
        SignalCatcher::destroy();
    else
        updateWatchedNames();
}

void purgeObject(quintptr address)
{
    s_watchedObjects.remove(address);
    bool removed = false;
    for (auto it = s_signalHandlers.begin(); it != s_signalHandlers.end();) {
        if (it.key().address() == address) {
            it = s_signalHandlers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        dropCatcherWhenIdle();
}

void watchDestruction(QObject *object)
{
    const quintptr address = reinterpret_cast<quintptr>(object);
    if (!object || s_watchedObjects.contains(address))
        return;
    s_watchedObjects.insert(address);
    // Queued to the GUI thread when the object dies elsewhere.
    QObject *context = QCoreApplication::instance();
    QObject::connect(object, &QObject::destroyed, context ? context : object, [address] { purgeObject(address); });
}

void connectHandlers(SignalCatcher *catcher)
{
    if (Application *application = Application::self())
        QObject::connect(catcher, SIGNAL(caughtSignal(QObject*,QString,int,void**)), application,
                         SLOT(onSignalCaught(QObject*,QString,int,void**)), Qt::UniqueConnection);
}

void logUnmatchedSignal(QObject *sender, const QString &signature)
{
    const QString name = SignalSource(nullptr, QString(), signature).signalName();
    QList<SignalSource> sameName;
    for (auto it = s_signalHandlers.keyBegin(); it != s_signalHandlers.keyEnd(); ++it) {
        if (it->signalName() == name)
            sameName.append(*it);
    }
    if (sameName.isEmpty())
        return;
    const SharedPtr<Object> wrapper = wrapAndRegisterQObject(sender);
    const QString senderName = wrapper ? wrapper->qualifiedName() : QString();
    Log::info("No matching handler for signal '%s' on object '%s' but found %u registered handlers for the same "
              "signal name:",
              signature.toLocal8Bit().constData(), senderName.toLocal8Bit().constData(), unsigned(sameName.size()));
    for (int i = 0; i < sameName.size(); ++i)
        Log::info(" %d: signal '%s' on object '%s'", i + 1, sameName.at(i).signalSignature().toLocal8Bit().constData(),
                  sameName.at(i).objectName().toLocal8Bit().constData());
}

bool logsUnmatchedSignals()
{
    Application *application = Application::self();
    return application && application->wrapperConfig() && application->wrapperConfig()->logUnmatchedQtSignals();
}

} // namespace

QString normalizeSignature(const QString &signature)
{
    return QString::fromLatin1(QMetaObject::normalizedSignature(signature.toLatin1().constData()));
}

bool addSignalHandler(QObject *object, const QString &objectName, const QString &signature, const QString &handler)
{
    connectHandlers(SignalCatcher::create(nullptr));
    const SignalSource key(object, objectName, normalizeSignature(signature));
    if (s_signalHandlers.values(key).contains(handler))
        return false;
    s_signalHandlers.insert(key, handler);
    watchDestruction(object);
    updateWatchedNames();
    return true;
}

bool removeSignalHandler(QObject *object, const QString &objectName, const QString &signature,
                         const QString &handler)
{
    const SignalSource key(object, objectName, normalizeSignature(signature));
    for (auto it = s_signalHandlers.find(key); it != s_signalHandlers.end() && it.key() == key; ++it) {
        if (it.value() == handler) {
            s_signalHandlers.erase(it);
            dropCatcherWhenIdle();
            return true;
        }
    }
    return false;
}

void clearSignalHandlers()
{
    s_isWaitingForSignal = false;
    if (s_waitLoop)
        s_waitLoop->quit();
    s_signalHandlers.clear();
    SignalCatcher::destroy();
}

int numSignalHandlers()
{
    return int(s_signalHandlers.size());
}

bool waitForSignal(QObject *object, const QString &signature, int timeoutMs)
{
    if (timeoutMs <= 0)
        return false;
    // Held by guard: clearing, or the last handler's removal during the
    // wait, may delete it.
    const QPointer<SignalCatcher> catcher = SignalCatcher::create(nullptr);
    QEventLoop loop;
    QMetaObject::Connection connection;
    if (Application *application = Application::self())
        connection = QObject::connect(catcher, SIGNAL(caughtSignal(QObject*,QString,int,void**)), application,
                                      SLOT(onWaitForSignalCaught(QObject*,QString)));
    else
        connection = QObject::connect(catcher, &SignalCatcher::caughtSignal, &loop,
                                      [](QObject *sender, const QString &caught) { finishWaitForSignal(sender, caught); });

    // A wait inside a wait hands the outer one back its state.
    const SignalSource outerSource = s_waitForSignalSource;
    const bool outerWaiting = s_isWaitingForSignal;
    const QPointer<QEventLoop> outerLoop = s_waitLoop;
    s_waitForSignalSource = SignalSource(object, QString(), normalizeSignature(signature));
    s_isWaitingForSignal = true;
    s_waitLoop = &loop;
    updateWatchedNames();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    const bool arrived = !s_isWaitingForSignal;

    s_waitForSignalSource = outerSource;
    s_isWaitingForSignal = outerWaiting;
    s_waitLoop = outerLoop;
    if (catcher)
        QObject::disconnect(connection);
    if (catcher)
        dropCatcherWhenIdle();
    return arrived;
}

void finishWaitForSignal(QObject *sender, const QString &signature)
{
    if (!s_isWaitingForSignal || !s_waitForSignalSource.matches(signature, sender))
        return;
    s_isWaitingForSignal = false;
    if (s_waitLoop)
        s_waitLoop->quit();
}

void triggerSignalHandlers(QObject *sender, const QString &signature, int signalIndex, void **argv)
{
    Hook *hook = Hook::instance();
    if (!hook) {
        clearSignalHandlers();
        return;
    }
    QStringList matched;
    for (auto it = s_signalHandlers.cbegin(); it != s_signalHandlers.cend(); ++it) {
        if (it.key().matches(signature, sender))
            matched.append(it.value());
    }
    for (const QString &handler : qAsConst(matched)) {
        ObjectList arguments = SignalCatcher::argumentValues(sender, signalIndex, argv);
        arguments.insert(arguments.begin(), wrapAndRegisterQObject(sender));
        hook->sendCallBack(handler, arguments);
    }
    static const bool logUnmatched = logsUnmatchedSignals();
    if (matched.isEmpty() && logUnmatched)
        logUnmatchedSignal(sender, signature);
}

} // namespace QtWrapper
} // namespace Wexel
