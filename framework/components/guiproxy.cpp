#include "guiproxy.h"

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

// The page queries, buttons and window switches below belong to the wizard
// front end; this build has none, so each gives its empty answer.

QJSValue GuiProxy::pageById(int) const
{
    return QJSValue();
}

QJSValue GuiProxy::pageByObjectName(const QString &) const
{
    return QJSValue();
}

QJSValue GuiProxy::currentPageWidget() const
{
    return QJSValue();
}

QJSValue GuiProxy::pageWidgetByObjectName(const QString &) const
{
    return QJSValue();
}

QString GuiProxy::defaultButtonText(int) const
{
    return QString();
}

void GuiProxy::clickButton(int, int)
{
}

void GuiProxy::clickButton(const QString &, int) const
{
}

bool GuiProxy::isButtonEnabled(int)
{
    return false;
}

void GuiProxy::setWizardPageButtonText(int, int, const QString &)
{
}

void GuiProxy::showSettingsButton(bool)
{
}

void GuiProxy::setSettingsButtonEnabled(bool)
{
}

QJSValue GuiProxy::findChild(QObject *parent, const QString &objectName)
{
    QObject *child = parent ? parent->findChild<QObject *>(objectName, Qt::FindChildrenRecursively)
                            : nullptr;
    if (!child)
        return QJSValue(QJSValue::NullValue);
    return m_engine->newQObject(child, true);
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

void GuiProxy::setSilent(bool)
{
}

void GuiProxy::setTextItems(QObject *, const QStringList &)
{
}

void GuiProxy::cancelButtonClicked()
{
}

void GuiProxy::reject()
{
}

void GuiProxy::rejectWithoutPrompt()
{
}

void GuiProxy::showFinishedPage()
{
}

void GuiProxy::setModified(bool)
{
}

} // namespace Tavlo
