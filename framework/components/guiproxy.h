/*
 * Declares the object that scripts know as `gui`; ScriptEngine makes it with itself as parent.
 * Scripts act on the wizard through the invokable methods and slots, and the signals bring the
 * wizard's events back to them. The wizard can be set, replaced or cleared during the proxy's life
 * through ScriptEngine::setGuiQObject.
 */
#ifndef TAVLO_GUIPROXY_H
#define TAVLO_GUIPROXY_H

#include <QtCore/QObject>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/QJSValue>

class QWidget;

namespace Tavlo {

class ScriptEngine;

// The script object `gui`: forwards to the wizard. While no wizard is bound
// every member answers its empty value; findChild and findChildren work on
// any object.
class GuiProxy : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(GuiProxy)

public:
    GuiProxy(ScriptEngine *engine, QObject *parent);

    // Relays the wizard's signals; null unbinds.
    void setPackageManagerGui(QObject *gui);

    Q_INVOKABLE QJSValue pageById(int id) const;
    Q_INVOKABLE QJSValue pageByObjectName(const QString &name) const;
    Q_INVOKABLE QJSValue currentPageWidget() const;
    Q_INVOKABLE QJSValue pageWidgetByObjectName(const QString &name) const;
    Q_INVOKABLE QString defaultButtonText(int wizardButton) const;
    // The button numbers are QWizard values, which scripts take from the global `buttons`:
    // buttons.NextButton is 1.
    Q_INVOKABLE void clickButton(int wizardButton, int delayInMs = 0);
    Q_INVOKABLE void clickButton(const QString &objectName, int delayInMs = 0) const;
    Q_INVOKABLE bool isButtonEnabled(int wizardButton);
    Q_INVOKABLE void setWizardPageButtonText(int pageId, int buttonId, const QString &buttonText);
    Q_INVOKABLE void showSettingsButton(bool show);
    Q_INVOKABLE void setSettingsButtonEnabled(bool enable);
    // ScriptEngine::newQObject adds a findChild to its wrappers that calls this one by name with
    // the wrapper as parent, so the name and the order of arguments are tied to that script text.
    Q_INVOKABLE QJSValue findChild(QObject *parent, const QString &objectName);
    Q_INVOKABLE QList<QJSValue> findChildren(QObject *parent, const QString &objectName);
    Q_INVOKABLE void setSilent(bool silent);
    Q_INVOKABLE void setTextItems(QObject *object, const QStringList &items);

Q_SIGNALS:
    void interrupted();
    void languageChanged();
    void finishButtonClicked();
    void gotRestarted();
    void settingsButtonClicked();

public Q_SLOTS:
    void cancelButtonClicked();
    void reject();
    void rejectWithoutPrompt();
    void showFinishedPage();
    void setModified(bool value);

private:
    QObject *wizard() const;
    QWidget *page(const char *member, QGenericArgument argument) const;
    QJSValue wrapped(QObject *object) const;

    ScriptEngine *m_engine;
    // Not owned: the pointer turns null by itself when the wizard is destroyed.
    QPointer<QObject> m_gui;
};

} // namespace Tavlo

#endif // TAVLO_GUIPROXY_H
