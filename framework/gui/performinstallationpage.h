#ifndef TAVLO_PERFORMINSTALLATIONPAGE_H
#define TAVLO_PERFORMINSTALLATIONPAGE_H

#include "packagemanagerpage.h"

#include <QtCore/QTimer>

namespace Tavlo {

class PerformInstallationForm;

// Starts the run of the current mode and shows its progress. With the
// details shown the page waits at the end for the user; otherwise the
// wizard moves on by itself when the run ends.
class PerformInstallationPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(PerformInstallationPage)

public:
    explicit PerformInstallationPage(PackageManagerCore *core);
    ~PerformInstallationPage() override;

    bool isInterruptible() const override { return true; }
    void entering() override;
    void leaving() override;
    // On Restart: the next run does not start below the last one's texts.
    void cleanupPage() override;

    // The product image shown last, empty before the first.
    QString currentImage() const { return m_currentImage; }
    bool isImageTimerActive() const { return m_imageTimer.isActive(); }

Q_SIGNALS:
    void setAutomatedPageSwitchEnabled(bool request);

public Q_SLOTS:
    void setTitleMessage(const QString &title);
    void changeCurrentImage();

private Q_SLOTS:
    void installationStarted();
    void installationFinished();
    void uninstallationStarted();
    void uninstallationFinished();
    void toggleDetailsWereChanged();
    void updatePageListTitle();

private:
    void setCancelEnabled(bool enabled);
    // The run begins once the page's control script callback has returned.
    void startRun();

    PerformInstallationForm *m_performInstallationForm;
    QTimer m_imageTimer;
    QString m_currentImage;
    bool (PackageManagerCore::*m_run)() = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_PERFORMINSTALLATIONPAGE_H
