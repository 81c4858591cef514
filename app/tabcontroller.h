#ifndef TABCONTROLLER_H
#define TABCONTROLLER_H

#include <QtCore/QObject>

#include <memory>

namespace Tavlo {
class PackageManagerCore;
class IntroductionPage;
class PackageManagerGui;
class Settings;
}

// Ties the wizard to the core: loads the control script once, starts the
// wizard at its first page, follows page changes for the settings button and
// starts the wizard over when asked to.
class TabController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TabController)

public:
    explicit TabController(QObject *parent = nullptr);
    ~TabController() override;

    void setManager(Tavlo::PackageManagerCore *core);
    void setControlScript(const QString &path);
    // Takes ownership of the wizard.
    void setGui(Tavlo::PackageManagerGui *gui);

public Q_SLOTS:
    int init();
    void restartWizard();
    void onSettingsButtonClicked();
    void onAboutApplicationClicked();
    void onClearCacheClicked();
    void onCurrentIdChanged(int newId);
    void onNetworkSettingsChanged(const Tavlo::Settings &settings);

private:
    // Empties the introduction page's texts; null when the wizard has none.
    Tavlo::IntroductionPage *clearIntroductionPage();

    class Private;
    std::unique_ptr<Private> d;
};

#endif // TABCONTROLLER_H
