#include "packagemanagerpage.h"

#include "component.h"
#include "componentmodelhelper.h"
#include "fileutils.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "settings.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

namespace Tavlo {

PackageManagerPage::PackageManagerPage(PackageManagerCore *core)
    : m_core(core)
{
    const QString titleColor = m_core->settings().titleColor();
    if (!titleColor.isEmpty())
        m_titleColor = titleColor;

    if (!m_core->settings().wizardShowPageList())
        setPixmap(QWizard::WatermarkPixmap, wizardPixmap(QLatin1String("Watermark")));
    setPixmap(QWizard::BannerPixmap, wizardPixmap(QLatin1String("Banner")));
    setPixmap(QWizard::LogoPixmap, wizardPixmap(QLatin1String("Logo")));

    if (auto *wizard = qobject_cast<PackageManagerGui *>(m_core->guiObject())) {
        connect(this, &PackageManagerPage::showOnPageListChanged,
                wizard, &PackageManagerGui::updatePageListWidget);
    }
}

PackageManagerGui *PackageManagerPage::gui() const
{
    return qobject_cast<PackageManagerGui *>(wizard());
}

QString PackageManagerPage::productName() const
{
    return m_core->value(QLatin1String("ProductName"));
}

QPixmap PackageManagerPage::wizardPixmap(const QString &pixmapType) const
{
    QString path = m_core->value(pixmapType);
    replaceHighDpiImage(path);
    QPixmap pixmap(path);
    if (pixmapType == QLatin1String("Banner") && !pixmap.isNull()) {
        const Settings &settings = m_core->settings();
        const int bannerWidth = settings.containsValue(QLatin1String("WizardDefaultWidth"))
            ? settings.wizardDefaultWidth() : width();
        pixmap = pixmap.scaledToWidth(bannerWidth, Qt::SmoothTransformation);
    }
    return pixmap;
}

QString PackageManagerPage::colored(const QString &text) const
{
    // One pass, so that "%1" inside the text stays as it is.
    return QString::fromLatin1("<font color=\"%1\">%2</font>").arg(m_titleColor, text);
}

void PackageManagerPage::setColoredTitle(const QString &title)
{
    setTitle(colored(title));
}

void PackageManagerPage::setColoredSubTitle(const QString &subTitle)
{
    setSubTitle(colored(subTitle));
}

void PackageManagerPage::setComplete(bool complete)
{
    m_complete = complete;
    // On a commit page the commit button stands where Next does; Next is
    // hidden there.
    QAbstractButton *next = nullptr;
    if (QWizard *w = wizard())
        next = w->button(isCommitPage() ? QWizard::CommitButton : QWizard::NextButton);
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    emit completeChanged();
    // The wizard enables the commit button only now, at the end of a run
    // whose page has nothing else to take the keyboard; disabled, it took
    // no focus.
    if (next && complete && isCommitPage() && next->isEnabled() && QApplication::focusWidget() != next)
        next->setFocus(Qt::OtherFocusReason);
}

void PackageManagerPage::setShowOnPageList(bool show)
{
    if (m_showOnPageList == show)
        return;
    m_showOnPageList = show;
    emit showOnPageListChanged();
}

bool PackageManagerPage::validatePage()
{
    return m_validatePageComponent ? m_validatePageComponent->validatePage() : true;
}

void PackageManagerPage::removeCustomWidget(const QWidget *widget)
{
    for (auto it = m_customWidgets.begin(); it != m_customWidgets.end();) {
        if (it.value() == widget)
            it = m_customWidgets.erase(it);
        else
            ++it;
    }
}

void PackageManagerPage::insertWidget(QWidget *widget, const QString &siblingName, int offset)
{
    QWidget *sibling = findWidget(siblingName);
    QWidget *parent = sibling ? sibling->parentWidget() : nullptr;
    auto *layout = parent ? qobject_cast<QBoxLayout *>(parent->layout()) : nullptr;
    if (layout)
        layout->insertWidget(layout->indexOf(sibling) + offset, widget);
}

QWidget *PackageManagerPage::findWidget(const QString &objectName) const
{
    return findChild<QWidget *>(objectName, Qt::FindChildrenRecursively);
}

bool PackageManagerPage::licensePageSkipped() const
{
    if (m_core->isUninstaller())
        return true;
    // The calculation's inputs are the check states and the run mode.
    const quint64 generation = ComponentModelHelper::checkStateGeneration();
    const qint64 marker = m_core->isInstaller() ? 1 : m_core->isUpdater() ? 2 : 3;
    if (!m_skipKnown || generation != m_skipCheckStateGeneration || marker != m_skipMarker) {
        // The selection page has most often just calculated the same.
        m_core->recalculateAllComponentsIfChanged();
        m_skipLicensePage = !m_core->hasLicenses();
        m_skipKnown = true;
        m_skipCheckStateGeneration = ComponentModelHelper::checkStateGeneration();
        m_skipMarker = marker;
    }
    return m_skipLicensePage;
}

int PackageManagerPage::nextId() const
{
    const int next = QWizardPage::nextId();
    if (next != PackageManagerCore::LicenseCheck)
        return next;

    if (!licensePageSkipped())
        return next;
    const QList<int> ids = wizard()->pageIds();
    const int index = ids.indexOf(PackageManagerCore::LicenseCheck);
    return index + 1 < ids.size() ? ids.at(index + 1) : -1;
}

} // namespace Tavlo
