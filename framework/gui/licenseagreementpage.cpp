/*
 * Shows the licenses of the components about to be installed and keeps the page incomplete until
 * the check box is ticked. On entering, the components' licenses go into the core, come back
 * grouped by priority and become list items that carry their text in Qt::UserRole. Selecting an
 * item puts that text into the browser, so the list drives the browser even while it is hidden.
 * The core serves only as a collecting place and is emptied again before the visit's setup ends.
 */
#include "licenseagreementpage.h"

#include "component.h"
#include "externallinks.h"
#include "packagemanagercore.h"
#include "settings.h"

#include <QtCore/QUrl>
#include <QtGui/QFontDatabase>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace Tavlo {

// The button is also the parent, so the filter cannot outlive the button it clicks.
LicenseAgreementPage::ClickForwarder::ClickForwarder(QAbstractButton *button)
    : QObject(button)
    , m_abstractButton(button)
{
}

bool LicenseAgreementPage::ClickForwarder::eventFilter(QObject *object, QEvent *event)
{
    // Only the release counts, and it is consumed here so that the label does not handle it as
    // well. A disabled button ignores click().
    if (event->type() == QEvent::MouseButtonRelease) {
        m_abstractButton->click();
        return true;
    }
    return QObject::eventFilter(object, event);
}

LicenseAgreementPage::LicenseAgreementPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setPixmap(QWizard::WatermarkPixmap, QPixmap());
    setObjectName(QLatin1String("LicenseAgreementPage"));
    setColoredTitle(tr("License Agreement"));

    m_licenseInfoLabel = new QLabel(this);
    m_licenseInfoLabel->setObjectName(QLatin1String("LicenseInfoLabel"));
    m_licenseInfoLabel->setWordWrap(true);
    m_licenseInfoLabel->setVisible(false);

    m_licenseListWidget = new QListWidget(this);
    m_licenseListWidget->setObjectName(QLatin1String("LicenseListWidget"));
    connect(m_licenseListWidget, &QListWidget::currentItemChanged,
            this, &LicenseAgreementPage::currentItemChanged);

    // The browser follows no link itself and hands none to the desktop on
    // its own: every activated link comes to openLicenseUrl, which decides.
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setReadOnly(true);
    m_textBrowser->setOpenLinks(false);
    m_textBrowser->setOpenExternalLinks(false);
    m_textBrowser->setObjectName(QLatin1String("LicenseTextBrowser"));
    m_textBrowser->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(m_textBrowser, &QTextBrowser::anchorClicked,
            this, &LicenseAgreementPage::openLicenseUrl);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_licenseListWidget);
    splitter->addWidget(m_textBrowser);
    // Spare height is shared 1 to 3, so the text gets the larger part.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_licenseInfoLabel);
    layout->addWidget(splitter);

    m_acceptCheckBox = new QCheckBox(this);
    // The check box has no text that could carry a mnemonic, so the shortcut is set directly. Its
    // wording sits in a separate label because a QCheckBox does not wrap text.
    m_acceptCheckBox->setShortcut(QKeySequence(tr("Alt+A", "Agree license")));
    m_acceptCheckBox->setObjectName(QLatin1String("AcceptLicenseCheckBox"));
    auto *forwarder = new ClickForwarder(m_acceptCheckBox);

    m_acceptLabel = new QLabel;
    m_acceptLabel->setWordWrap(true);
    m_acceptLabel->installEventFilter(forwarder);
    m_acceptLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_acceptLabel->setObjectName(QLatin1String("AcceptLicenseLabel"));

    auto *gridLayout = new QGridLayout;
    gridLayout->setColumnStretch(1, 1);
    gridLayout->addWidget(m_acceptCheckBox, 0, 0);
    gridLayout->addWidget(m_acceptLabel, 0, 1);
    // The value -1 leaves a margin to the style; only the left one is dropped beside the page
    // list.
    if (core->settings().wizardShowPageList())
        layout->setContentsMargins(0, -1, -1, -1);
    layout->addLayout(gridLayout);

    // Makes the wizard ask isComplete() again and update its Next button.
    connect(m_acceptCheckBox, &QAbstractButton::toggled, this, &QWizardPage::completeChanged);
}

bool LicenseAgreementPage::isComplete() const
{
    return m_acceptCheckBox->isChecked();
}

void LicenseAgreementPage::entering()
{
    // The browser has to be emptied separately, because currentItemChanged ignores a null item and
    // would leave the old text standing.
    m_licenseListWidget->clear();
    m_textBrowser->setText(QString());
    m_licenseListWidget->setVisible(false);

    PackageManagerCore *core = packageManagerCore();
    const QList<Component *> components = core->orderedComponentsToInstall();
    for (const Component *component : components)
        core->addLicenseItem(component->licenses());

    createLicenseWidgets();
    const int count = m_licenseListWidget->count();
    // A single license needs no list to choose from. Making the first item current fires
    // currentItemChanged, which fills the browser.
    if (count > 0) {
        m_licenseListWidget->setVisible(count > 1);
        m_licenseListWidget->setCurrentItem(m_licenseListWidget->item(0));
    }

    // The items hold their own texts by now, so the collection can go; the next visit gathers it
    // anew from the components chosen then.
    core->clearLicenses();
    updateUi();
}

void LicenseAgreementPage::openLicenseUrl(const QUrl &url)
{
    openExternalLink(url);
}

void LicenseAgreementPage::currentItemChanged(QListWidgetItem *current)
{
    if (current)
        m_textBrowser->setText(current->data(Qt::UserRole).toString());
}

void LicenseAgreementPage::setInfoText(const QString &text)
{
    m_licenseInfoLabel->setText(text);
    m_licenseInfoLabel->setVisible(true);
}

void LicenseAgreementPage::createLicenseWidgets()
{
    const QHash<QString, QMap<QString, QString>> groups = packageManagerCore()->sortedLicenses();
    // Priorities compare as text, the greatest first: "9" comes before "10".
    QStringList priorities = groups.keys();
    priorities.sort(Qt::CaseSensitive);
    for (auto priority = priorities.crbegin(); priority != priorities.crend(); ++priority) {
        const QMap<QString, QString> licenses = groups.value(*priority);
        QStringList names = licenses.keys();
        // The map's keys come sorted by case, with "MIT" before "apache"; this sort puts "apache"
        // first.
        names.sort(Qt::CaseInsensitive);
        for (const QString &name : std::as_const(names)) {
            // Constructing the item with the list appends it and gives the list ownership, so the
            // loop order is the display order.
            auto *item = new QListWidgetItem(name, m_licenseListWidget);
            item->setData(Qt::UserRole, licenses.value(name));
        }
    }
}

void LicenseAgreementPage::updateUi()
{
    // The plural wording also covers an empty list.
    if (m_licenseListWidget->count() == 1) {
        setColoredSubTitle(tr("Please read the following license agreement. You must accept the "
                              "terms contained in this agreement before continuing with the "
                              "installation."));
        m_acceptLabel->setText(tr("I accept the license."));
    } else {
        setColoredSubTitle(tr("Please read the following license agreements. You must accept the "
                              "terms contained in these agreements before continuing with the "
                              "installation."));
        m_acceptLabel->setText(tr("I accept the licenses."));
    }
    m_licenseListWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

} // namespace Tavlo
