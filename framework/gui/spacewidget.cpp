/*
 * Shows the disk space needed and the space left, and keeps both texts current through two signals
 * of the core. A changed directory refreshes only the available space, while a changed space
 * status refreshes the required space and picks at most one of the two warnings. The verdict
 * itself comes from the core; this widget only words it.
 */
#include "spacewidget.h"

#include "flowlayout.h"
#include "horizontalruler.h"
#include "humanreadablesize.h"
#include "labelwithpixmap.h"
#include "sysinfo.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyleOption>

namespace Tavlo {

namespace {

// The limits the core's space check reports against.
const qint64 scExecutableSizeLimit = 4294967295LL;
// 50 * 1024 * 1024 * 1024 = 53687091200, while the limit above is 2^32 - 1. Both only fill in
// message texts here, so they must match what the core compares with.
const qint64 scLargeInstallationSize = 53687091200LL;

} // namespace

SpaceWidget::SpaceWidget(PackageManagerCore *core, bool showWarnings, QWidget *parent)
    : QWidget(parent)
    , m_core(core)
    , m_spaceRequiredLabel(new QLabel)
    , m_spaceAvailableLabel(new QLabel)
    , m_showWarnings(showWarnings)
{
    setObjectName(QLatin1String("SpaceItem"));
    auto *layout = new QVBoxLayout(this);
    // The texts keep their words together: on a narrow page the available
    // space moves below the required space instead of both being cut.
    auto *line = new FlowLayout(0, -1, -1);
    layout->setContentsMargins(0, 0, 0, 0);
    line->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HorizontalRuler);
    // The line joins the outer layout before it gets its labels, which were created without a
    // parent.
    layout->addLayout(line);

    line->addWidget(m_spaceRequiredLabel);
    line->addWidget(new QLabel(QLatin1String("|")));
    line->addWidget(m_spaceAvailableLabel);

    // Without warnings both pointers stay null, which is why availableSpaceChanged() returns
    // before touching them.
    if (m_showWarnings) {
        const QString text = tr("There is not enough disk space for the installation");
        m_spaceWarning = new LabelWithPixmap(text, QLatin1String(":/Notification-Type.png"));
        m_spaceWarning->setObjectName(QLatin1String("SpaceWarning"));
        // Hidden explicitly, so that showing the page does not show the warning along with it.
        m_spaceWarning->hide();
        m_spaceRecommendation = new LabelWithPixmap(text, QLatin1String(":/warning.png"));
        m_spaceRecommendation->setObjectName(QLatin1String("SpaceRecommendation"));
        m_spaceRecommendation->hide();
        line->addWidget(m_spaceWarning);
        line->addWidget(m_spaceRecommendation);
    }

    // Called once by hand, as the signal only reports later changes. The required space stays
    // blank until one of the slots that set it runs.
    installDirectoryChanged(m_core->value(QLatin1String("TargetDir")));
    connect(m_core, &PackageManagerCore::installDirectoryChanged,
            this, &SpaceWidget::installDirectoryChanged);
    connect(m_core, &PackageManagerCore::availableSpaceChanged,
            this, &SpaceWidget::availableSpaceChanged);
}

void SpaceWidget::installDirectoryChanged(const QString &newDirectory)
{
    // The volume is found by its mount path, so the directory need not exist.
    const LumoUpdater::VolumeInfo volume = LumoUpdater::VolumeInfo::fromPath(newDirectory);
    const qint64 available = qint64(volume.availableSize());
    m_spaceAvailableLabel->setText(tr("Space available: %1").arg(humanReadableSize(available)));
}

void SpaceWidget::updateSpaceRequiredText()
{
    // A negative requirement means that the selection frees more than it takes; zero still reads
    // as required.
    const qint64 required = m_core->requiredDiskSpace();
    const QString size = humanReadableSize(required);
    m_spaceRequiredLabel->setText(required < 0 ? tr("Space freed: %1").arg(size)
                                               : tr("Space required: %1").arg(size));
}

void SpaceWidget::availableSpaceChanged(PackageManagerCore::SpaceInfo spaceStatus)
{
    updateSpaceRequiredText();
    if (!m_showWarnings)
        return;

    // Both are hidden first, so a warning from the previous status cannot stay beside the new one,
    // and a status without a case below leaves none.
    m_spaceWarning->hide();
    m_spaceRecommendation->hide();
    switch (spaceStatus) {
    case PackageManagerCore::Insufficient:
        // The core's reason names the folder and how much more it needs.
        m_spaceWarning->setWarningText(m_core->availableSpaceMessage().isEmpty()
            ? tr("There is not enough disk space for the installation") : m_core->availableSpaceMessage());
        m_spaceWarning->show();
        break;
    case PackageManagerCore::ExecutableSizeExceeded:
        m_spaceWarning->setWarningText(tr("Space exceeds the supported executable size %1 in Windows")
                                           .arg(humanReadableSize(scExecutableSizeLimit)));
        m_spaceWarning->show();
        break;
    case PackageManagerCore::LargeInstallation:
        // This status is advice and uses the other label; the two cases above share the warning
        // label and replace its text each time.
        m_spaceRecommendation->setWarningText(tr("Space required on your hard drive is more than %1")
                                                  .arg(humanReadableSize(scLargeInstallationSize)));
        m_spaceRecommendation->show();
        break;
    default:
        break;
    }
}

// A plain QWidget subclass does not draw style sheet backgrounds or borders by itself; drawing
// PE_Widget through the style makes them appear.
void SpaceWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Tavlo
