#ifndef TAVLO_PACKAGEMANAGERGUI_H
#define TAVLO_PACKAGEMANAGERGUI_H

#include "packagemanagercore.h"

#include <QtWidgets/QWizard>

#include <memory>

QT_BEGIN_NAMESPACE
class QListWidget;
QT_END_NAMESPACE

namespace Tavlo {

class Component;

// The installer's wizard window. The application's installer and
// maintenance wizards derive from it and register the pages; this class
// drives every page change, lays out and names the buttons, keeps the page
// list, asks before cancelling and carries out the core's requests.
class PackageManagerGui : public QWizard
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageManagerGui)
    Q_MOC_INCLUDE("component.h")

public:
    explicit PackageManagerGui(PackageManagerCore *core, QWidget *parent = nullptr);
    ~PackageManagerGui() override = 0;

    PackageManagerCore *packageManagerCore() const { return m_core; }

    void loadControlScript(const QString &scriptPath);

    Q_INVOKABLE QString defaultButtonText(int wizardButton) const;
    Q_INVOKABLE void setWizardPageButtonText(int pageId, int buttonId, const QString &buttonText);
    Q_INVOKABLE void clickButton(int wizardButton, int delayInMs = 0);
    Q_INVOKABLE void clickButton(const QString &objectName, int delayInMs = 0) const;
    Q_INVOKABLE bool isButtonEnabled(int wizardButton);

    Q_INVOKABLE void showSettingsButton(bool show);
    void requestSettingsButtonByInstaller(bool request);
    Q_INVOKABLE void setSettingsButtonEnabled(bool enable);

    Q_INVOKABLE void setSilent(bool silent);
    bool isSilent() const;
    // True while a control script callback runs, also where it lets events through.
    bool isInControlScript() const;
    Q_INVOKABLE void setTextItems(QObject *object, const QStringList &items);

    Q_INVOKABLE QWidget *pageById(int id) const;
    Q_INVOKABLE QWidget *pageByObjectName(const QString &name) const;
    Q_INVOKABLE QWidget *currentPageWidget() const;
    Q_INVOKABLE QWidget *pageWidgetByObjectName(const QString &name) const;

    // Lays the buttons out again after a page changed the options.
    void updateButtonLayout();
    // The largest size the window may take: its screen's available
    // geometry, less the window frame's extra height.
    QSize largestSize() const;

Q_SIGNALS:
    void interrupted();
    void languageChanged();
    void finishButtonClicked();
    void gotRestarted();
    void settingsButtonClicked();
    void aboutApplicationClicked();
    void currentPageChanged(int oldId, int newId);

public Q_SLOTS:
    void cancelButtonClicked();
    void reject() override;
    void rejectWithoutPrompt();
    void showFinishedPage();
    void setModified(bool value);
    void setMaxSize();
    void updatePageListWidget();

protected Q_SLOTS:
    void wizardPageInsertionRequested(QWidget *widget, Tavlo::PackageManagerCore::WizardPage page);
    void wizardPageRemovalRequested(QWidget *widget);
    void wizardWidgetInsertionRequested(QWidget *widget, Tavlo::PackageManagerCore::WizardPage page,
                                        int position);
    void wizardWidgetRemovalRequested(QWidget *widget);
    void wizardPageWarningInsertionRequested(const QString &message,
                                             Tavlo::PackageManagerCore::WizardPage page,
                                             const QString &id, int position);
    void wizardPageWarningRemovalRequested(const QString &id);
    void wizardPageVisibilityChangeRequested(bool visible, int page);
    void setValidatorForCustomPageRequested(Tavlo::Component *component, const QString &name,
                                            const QString &callbackName);
    void setAutomatedPageSwitchEnabled(bool request);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onLanguageChanged();
    void onCustomButtonClicked(int which);
    void dependsOnLocalInstallerBinary();
    void onCurrentIdChanged(int newId);

private:
    class Private;

    void buildPageList();
    void fitMinimumSizeToPage();
    void connectCore();
    void applySettingsButton(bool show);
    QAbstractButton *mappedButton(int wizardButton) const;
    void executeControlScript(int pageId);
    void callControlScriptMethod(const QString &methodName);

    std::unique_ptr<Private> d;
    PackageManagerCore *m_core;
    QListWidget *m_pageListWidget = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERGUI_H
