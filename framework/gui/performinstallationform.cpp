#include "performinstallationform.h"

#include "aspectratiolabel.h"
#include "fileutils.h"
#include "globals.h"
#include "packagemanagercore.h"
#include "progresscoordinator.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

namespace {

const int scUpdateIntervalMs = 30;

// One for all forms: a second run page does not rewrite a label the first
// one already set to the same text.
QString &lastLabelText()
{
    static QString text;
    return text;
}

} // namespace

PerformInstallationForm::PerformInstallationForm(PackageManagerCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
}

void PerformInstallationForm::setupUi(QWidget *widget)
{
    auto *baseLayout = new QVBoxLayout(widget);
    baseLayout->setObjectName(QLatin1String("BaseLayout"));
    if (m_core->settings().wizardShowPageList()) {
        QMargins margins = baseLayout->contentsMargins();
        margins.setLeft(0);
        baseLayout->setContentsMargins(margins);
    }

    auto *topLayout = new QVBoxLayout;
    topLayout->setObjectName(QLatin1String("TopLayout"));

    m_progressBar = new QProgressBar(widget);
    m_progressBar->setObjectName(QLatin1String("ProgressBar"));
    topLayout->addWidget(m_progressBar);

    m_progressLabel = new QLabel(widget);
    m_progressLabel->setObjectName(QLatin1String("ProgressLabel"));
    m_progressLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    topLayout->addWidget(m_progressLabel);

    m_downloadStatus = new QLabel(widget);
    m_downloadStatus->setObjectName(QLatin1String("DownloadStatus"));
    m_downloadStatus->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    m_downloadStatus->setWordWrap(true);
    m_downloadStatus->setTextFormat(Qt::RichText);
    topLayout->addWidget(m_downloadStatus);
    connect(ProgressCoordinator::instance(), &ProgressCoordinator::additionalProgressStatusChanged,
            this, &PerformInstallationForm::onAdditionalProgressStatusChanged);

    m_detailsButton = new QPushButton(tr("&Show Details"), widget);
    m_detailsButton->setObjectName(QLatin1String("DetailsButton"));
    m_detailsButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_detailsButton, &QAbstractButton::clicked, this, &PerformInstallationForm::toggleDetails);
    topLayout->addWidget(m_detailsButton);

    auto *bottomLayout = new QVBoxLayout;
    bottomLayout->setObjectName(QLatin1String("BottomLayout"));
    bottomLayout->addStretch();

    m_productImagesScrollArea = new QScrollArea(widget);
    m_productImagesScrollArea->setObjectName(QLatin1String("ProductImagesScrollArea"));
    m_productImagesScrollArea->setWidgetResizable(true);
    m_productImagesScrollArea->setFrameShape(QFrame::NoFrame);
    m_productImagesScrollArea->setStyleSheet(QLatin1String("background-color:transparent;"));
    m_productImagesLabel = new AspectRatioLabel;
    m_productImagesLabel->setObjectName(QLatin1String("ProductImagesLabel"));
    m_productImagesScrollArea->setWidget(m_productImagesLabel);
    bottomLayout->addWidget(m_productImagesScrollArea, 10);

    m_detailsBrowser = new QTextEdit(widget);
    m_detailsBrowser->setReadOnly(true);
    m_detailsBrowser->setWordWrapMode(QTextOption::NoWrap);
    m_detailsBrowser->setObjectName(QLatin1String("DetailsBrowser"));
    m_detailsBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bottomLayout->addWidget(m_detailsBrowser, 10);

    baseLayout->addLayout(topLayout);
    baseLayout->addLayout(bottomLayout);

    m_updateTimer = new QTimer(widget);
    connect(m_updateTimer, &QTimer::timeout, this, &PerformInstallationForm::updateProgress);
    m_updateTimer->setInterval(scUpdateIntervalMs);

    m_progressBar->setRange(0, 100);
}

void PerformInstallationForm::setDetailsWidgetVisible(bool visible)
{
    m_detailsButton->setVisible(visible);
}

void PerformInstallationForm::setDetailsButtonEnabled(bool enabled)
{
    m_detailsButton->setEnabled(enabled);
}

void PerformInstallationForm::enableDetails()
{
    m_detailsButton->setEnabled(true);
    m_detailsButton->setText(tr("&Show Details"));
    m_detailsBrowser->setVisible(false);
    m_productImagesScrollArea->setVisible(true);
}

void PerformInstallationForm::startUpdateProgress()
{
    m_updateTimer->start();
    updateProgress();
}

void PerformInstallationForm::stopUpdateProgress()
{
    m_updateTimer->stop();
    updateProgress();
}

void PerformInstallationForm::clearProgress()
{
    m_progressBar->setValue(0);
    m_progressLabel->clear();
    lastLabelText().clear();
    m_downloadStatus->clear();
    m_detailsBrowser->clear();
}

bool PerformInstallationForm::isShowingDetails() const
{
    // Asked of the widget itself, so that a hidden (silent) wizard answers
    // the same.
    return !m_detailsBrowser->isHidden();
}

void PerformInstallationForm::appendProgressDetails(const QString &details)
{
    m_detailsBrowser->append(details);
}

void PerformInstallationForm::clearDetailsBrowser()
{
    m_detailsBrowser->clear();
}

void PerformInstallationForm::updateProgress()
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    m_progressBar->setValue(coordinator->progressInPercentage());
    const QString text = coordinator->labelText();
    if (text == lastLabelText())
        return;
    lastLabelText() = text;
    m_progressLabel->setText(m_progressLabel->fontMetrics().elidedText(text, Qt::ElideRight,
                                                                       m_progressLabel->width()));
}

void PerformInstallationForm::toggleDetails()
{
    const bool showing = isShowingDetails();
    m_detailsButton->setText(showing ? tr("&Show Details") : tr("&Hide Details"));
    m_detailsBrowser->setVisible(!showing);
    m_productImagesScrollArea->setVisible(showing);
    emit showDetailsChanged();
}

void PerformInstallationForm::onAdditionalProgressStatusChanged(const QString &status)
{
    m_downloadStatus->setText(status);
}

void PerformInstallationForm::setImageFromFileName(const QString &fileName, const QString &url)
{
    QString path = QFileInfo(fileName).isRelative()
        ? m_core->settings().value(QLatin1String("Prefix")).toString() + QLatin1Char('/') + fileName
        : fileName;
    replaceHighDpiImage(path);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcInstallerInstallLog) << "Image file does not exist:" << fileName;
        return;
    }
    QImageReader reader(path);
    const QPixmap pixmap = QPixmap::fromImageReader(&reader);
    if (pixmap.isNull()) {
        qCWarning(lcInstallerInstallLog).noquote()
            << QString::fromLatin1("Failed to load image '%1' : %2.").arg(path, reader.errorString());
        return;
    }
    m_productImagesLabel->setPixmapAndUrl(pixmap, url);
}

} // namespace Tavlo
