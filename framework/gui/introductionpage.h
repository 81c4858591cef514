#ifndef TAVLO_INTRODUCTIONPAGE_H
#define TAVLO_INTRODUCTIONPAGE_H

#include "packagemanagerpage.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QProgressBar;
class QRadioButton;
QT_END_NAMESPACE

namespace Tavlo {

// The first page. The installer welcomes the user and fetches the package
// tree on Next; the maintenance tool offers its three actions, switches the
// core's run mode on every choice and fetches what the chosen mode needs.
class IntroductionPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(IntroductionPage)

public:
    explicit IntroductionPage(PackageManagerCore *core);

    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;
    void entering() override;
    void leaving() override;

    // The text above the actions ("MessageLabel").
    void setText(const QString &text);

    void showAll();
    void hideAll();
    void showMetaInfoUpdate();
    void showMaintenanceTools();
    void setMaintenanceToolsEnabled(bool enable);
    void setMaintainerToolsEnabled(bool enable);

    // The next Next fetches again.
    void resetFetchedState();

Q_SIGNALS:
    void packageManagerCoreTypeChanged();

public Q_SLOTS:
    void onCoreNetworkSettingsChanged();
    void setMessage(const QString &msg);
    void onProgressChanged(int progress);
    void setTotalProgress(int totalProgress);
    void setErrorMessage(const QString &error);

private Q_SLOTS:
    void setUpdater(bool value);
    void setUninstaller(bool value);
    void setPackageManager(bool value);

private:
    void showWidgets(bool show);
    void resetProgress();
    void switchMode(bool value, void (PackageManagerCore::*setMode)());
    bool fetch();

    bool m_updatesFetched = false;
    bool m_allPackagesFetched = false;
    bool m_forceUpdate = false;
    bool m_offlineMaintenanceTool = false;

    QLabel *m_label = nullptr;
    QLabel *m_msgLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QRadioButton *m_packageManager = nullptr;
    QRadioButton *m_updateComponents = nullptr;
    QRadioButton *m_removeAllComponents = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_INTRODUCTIONPAGE_H
