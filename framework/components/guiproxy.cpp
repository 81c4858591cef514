#include "guiproxy.h"

#include "scriptengine.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

namespace Tavlo {

namespace {

// The wizard's signals that `gui` passes on under the same names.
const char *const scRelayedSignals[] = {
    SIGNAL(interrupted()),
    SIGNAL(languageChanged()),
    SIGNAL(finishButtonClicked()),
    SIGNAL(gotRestarted()),
    SIGNAL(settingsButtonClicked()),
};

bool hasSignal(const QObject *object, const char *signal)
{
    // SIGNAL() prefixes the signature with its kind code.
    return object->metaObject()->indexOfSignal(signal + 1) >= 0;
}

} // namespace

GuiProxy::GuiProxy(ScriptEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

void GuiProxy::setPackageManagerGui(QObject *gui)
{
    if (m_gui) {
        for (const char *signal : scRelayedSignals) {
            if (hasSignal(m_gui, signal))
                disconnect(m_gui, signal, this, signal);
        }
    }
    m_gui = gui;
    if (m_gui) {
        for (const char *signal : scRelayedSignals) {
            if (hasSignal(m_gui, signal))
                connect(m_gui, signal, this, signal);
        }
    }
}

// The wizard stands in the layer above the scripts: `gui` reaches it through
// its meta-object, in which every member called here is invokable, and only
// when it is the installer's wizard.
QObject *GuiProxy::wizard() const
{
    QObject *gui = m_gui.data();
    return gui && gui->inherits("Tavlo::PackageManagerGui") ? gui : nullptr;
}

QWidget *GuiProxy::page(const char *member, QGenericArgument argument) const
{
    QWidget *widget = nullptr;
    QMetaObject::invokeMethod(wizard(), member, Qt::DirectConnection, Q_RETURN_ARG(QWidget *, widget),
                              argument);
    return widget;
}

// Without a wizard every call below gives its empty answer.

QJSValue GuiProxy::wrapped(QObject *object) const
{
    if (!object)
        return QJSValue(QJSValue::NullValue);
    return m_engine->newQObject(object, true);
}

QJSValue GuiProxy::pageById(int id) const
{
    return wizard() ? wrapped(page("pageById", Q_ARG(int, id))) : QJSValue();
}

QJSValue GuiProxy::pageByObjectName(const QString &name) const
{
    return wizard() ? wrapped(page("pageByObjectName", Q_ARG(QString, name))) : QJSValue();
}

QJSValue GuiProxy::currentPageWidget() const
{
    return wizard() ? wrapped(page("currentPageWidget", QGenericArgument())) : QJSValue();
}

QJSValue GuiProxy::pageWidgetByObjectName(const QString &name) const
{
    return wizard() ? wrapped(page("pageWidgetByObjectName", Q_ARG(QString, name))) : QJSValue();
}

QString GuiProxy::defaultButtonText(int wizardButton) const
{
    QString text;
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "defaultButtonText", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, text), Q_ARG(int, wizardButton));
    }
    return text;
}

void GuiProxy::clickButton(int wizardButton, int delayInMs)
{
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "clickButton", Qt::DirectConnection, Q_ARG(int, wizardButton),
                                  Q_ARG(int, delayInMs));
    }
}

void GuiProxy::clickButton(const QString &objectName, int delayInMs) const
{
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "clickButton", Qt::DirectConnection, Q_ARG(QString, objectName),
                                  Q_ARG(int, delayInMs));
    }
}

bool GuiProxy::isButtonEnabled(int wizardButton)
{
    bool enabled = false;
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "isButtonEnabled", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, enabled), Q_ARG(int, wizardButton));
    }
    return enabled;
}

void GuiProxy::setWizardPageButtonText(int pageId, int buttonId, const QString &buttonText)
{
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "setWizardPageButtonText", Qt::DirectConnection,
                                  Q_ARG(int, pageId), Q_ARG(int, buttonId), Q_ARG(QString, buttonText));
    }
}

void GuiProxy::showSettingsButton(bool show)
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "showSettingsButton", Qt::DirectConnection, Q_ARG(bool, show));
}

void GuiProxy::setSettingsButtonEnabled(bool enable)
{
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "setSettingsButtonEnabled", Qt::DirectConnection,
                                  Q_ARG(bool, enable));
    }
}

QJSValue GuiProxy::findChild(QObject *parent, const QString &objectName)
{
    return wrapped(parent ? parent->findChild<QObject *>(objectName, Qt::FindChildrenRecursively)
                          : nullptr);
}

QList<QJSValue> GuiProxy::findChildren(QObject *parent, const QString &objectName)
{
    QList<QJSValue> result;
    if (!parent)
        return result;
    const QList<QObject *> children =
        parent->findChildren<QObject *>(objectName, Qt::FindChildrenRecursively);
    for (QObject *child : children)
        result.append(m_engine->newQObject(child, true));
    return result;
}

void GuiProxy::setSilent(bool silent)
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "setSilent", Qt::DirectConnection, Q_ARG(bool, silent));
}

void GuiProxy::setTextItems(QObject *object, const QStringList &items)
{
    if (wizard()) {
        QMetaObject::invokeMethod(wizard(), "setTextItems", Qt::DirectConnection, Q_ARG(QObject *, object),
                                  Q_ARG(QStringList, items));
    }
}

void GuiProxy::cancelButtonClicked()
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "cancelButtonClicked", Qt::DirectConnection);
}

void GuiProxy::reject()
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "reject", Qt::DirectConnection);
}

void GuiProxy::rejectWithoutPrompt()
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "rejectWithoutPrompt", Qt::DirectConnection);
}

void GuiProxy::showFinishedPage()
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "showFinishedPage", Qt::DirectConnection);
}

void GuiProxy::setModified(bool value)
{
    if (wizard())
        QMetaObject::invokeMethod(wizard(), "setModified", Qt::DirectConnection, Q_ARG(bool, value));
}

} // namespace Tavlo
