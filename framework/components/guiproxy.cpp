#include "guiproxy.h"

#include "packagemanagergui.h"
#include "scriptengine.h"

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

PackageManagerGui *GuiProxy::wizard() const
{
    return qobject_cast<PackageManagerGui *>(m_gui.data());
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
    return wizard() ? wrapped(wizard()->pageById(id)) : QJSValue();
}

QJSValue GuiProxy::pageByObjectName(const QString &name) const
{
    return wizard() ? wrapped(wizard()->pageByObjectName(name)) : QJSValue();
}

QJSValue GuiProxy::currentPageWidget() const
{
    return wizard() ? wrapped(wizard()->currentPageWidget()) : QJSValue();
}

QJSValue GuiProxy::pageWidgetByObjectName(const QString &name) const
{
    return wizard() ? wrapped(wizard()->pageWidgetByObjectName(name)) : QJSValue();
}

QString GuiProxy::defaultButtonText(int wizardButton) const
{
    return wizard() ? wizard()->defaultButtonText(wizardButton) : QString();
}

void GuiProxy::clickButton(int wizardButton, int delayInMs)
{
    if (wizard())
        wizard()->clickButton(wizardButton, delayInMs);
}

void GuiProxy::clickButton(const QString &objectName, int delayInMs) const
{
    if (wizard())
        wizard()->clickButton(objectName, delayInMs);
}

bool GuiProxy::isButtonEnabled(int wizardButton)
{
    return wizard() && wizard()->isButtonEnabled(wizardButton);
}

void GuiProxy::setWizardPageButtonText(int pageId, int buttonId, const QString &buttonText)
{
    if (wizard())
        wizard()->setWizardPageButtonText(pageId, buttonId, buttonText);
}

void GuiProxy::showSettingsButton(bool show)
{
    if (wizard())
        wizard()->showSettingsButton(show);
}

void GuiProxy::setSettingsButtonEnabled(bool enable)
{
    if (wizard())
        wizard()->setSettingsButtonEnabled(enable);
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
        wizard()->setSilent(silent);
}

void GuiProxy::setTextItems(QObject *object, const QStringList &items)
{
    if (wizard())
        wizard()->setTextItems(object, items);
}

void GuiProxy::cancelButtonClicked()
{
    if (wizard())
        wizard()->cancelButtonClicked();
}

void GuiProxy::reject()
{
    if (wizard())
        wizard()->reject();
}

void GuiProxy::rejectWithoutPrompt()
{
    if (wizard())
        wizard()->rejectWithoutPrompt();
}

void GuiProxy::showFinishedPage()
{
    if (wizard())
        wizard()->showFinishedPage();
}

void GuiProxy::setModified(bool value)
{
    if (wizard())
        wizard()->setModified(value);
}

} // namespace Tavlo
