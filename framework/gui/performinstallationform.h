#ifndef TAVLO_PERFORMINSTALLATIONFORM_H
#define TAVLO_PERFORMINSTALLATIONFORM_H

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QTimer;
class QWidget;
QT_END_NAMESPACE

namespace Tavlo {

class AspectRatioLabel;
class PackageManagerCore;

// The run page's contents: the progress bar and texts, polled from the
// progress coordinator while a run is under way, the details log and the
// product slides in its place.
class PerformInstallationForm : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PerformInstallationForm)

public:
    PerformInstallationForm(PackageManagerCore *core, QObject *parent);

    void setupUi(QWidget *widget);
    void setDetailsWidgetVisible(bool visible);
    void setDetailsButtonEnabled(bool enabled);
    void enableDetails();
    void startUpdateProgress();
    void stopUpdateProgress();
    // Blank bar, texts and details, as before a run.
    void clearProgress();
    bool isShowingDetails() const;

Q_SIGNALS:
    void showDetailsChanged();

public Q_SLOTS:
    void appendProgressDetails(const QString &details);
    void updateProgress();
    void toggleDetails();
    void clearDetailsBrowser();
    void onAdditionalProgressStatusChanged(const QString &status);
    void setImageFromFileName(const QString &fileName, const QString &url);

private:
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_downloadStatus = nullptr;
    QScrollArea *m_productImagesScrollArea = nullptr;
    AspectRatioLabel *m_productImagesLabel = nullptr;
    QPushButton *m_detailsButton = nullptr;
    QTextEdit *m_detailsBrowser = nullptr;
    QTimer *m_updateTimer = nullptr;
    PackageManagerCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_PERFORMINSTALLATIONFORM_H
