#include "readyforinstallationpage.h"

#include "componentmodel.h"
#include "componentselectedproxymodel.h"
#include "globals.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "readyforinstallationpage_p.h"
#include "settings.h"
#include "spacewidget.h"
#include "treeitemdelegate.h"
#include "ui_componentsummaryform.h"
#include "utils.h"

#include <QtCore/QDir>
#include <QtGui/QFontInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

namespace {

ComponentModel *currentModel(PackageManagerCore *core)
{
    return core->isUpdater() ? core->updaterComponentModel() : core->defaultComponentModel();
}

} // namespace

ReadyForInstallationPage::ReadyForInstallationPage(PackageManagerCore *core)
    : PackageManagerPage(core)
    , d(new ReadyForInstallationPagePrivate(this, core))
{
    setPixmap(QWizard::WatermarkPixmap, QPixmap());
    setObjectName(QLatin1String("ReadyForInstallationPage"));
    setColoredTitle(tr("Installation Summary"));
    setCommitPage(true);
}

ReadyForInstallationPage::~ReadyForInstallationPage() = default;

void ReadyForInstallationPage::entering()
{
    setComplete(d->entering());
}

void ReadyForInstallationPage::leaving()
{
    if (PackageManagerGui *wizard = gui())
        setButtonText(QWizard::CommitButton, wizard->defaultButtonText(QWizard::CommitButton));
}

ReadyForInstallationPagePrivate::ReadyForInstallationPagePrivate(ReadyForInstallationPage *page,
                                                                 PackageManagerCore *core)
    : m_ui(new Ui_ComponentSummaryForm)
    , m_page(page)
    , m_core(core)
{
    m_ui->setupUi(page);
    m_ui->UninstallComponentsWidget->setVisible(false);
    m_ui->InstallComponentsWidget->setVisible(false);
    initializeTitleLabel(m_ui->InstallMsgLabel);
    initializeTitleLabel(m_ui->UninstallMsgLabel);
    if (core->settings().wizardShowPageList()) {
        QMargins margins = m_ui->mainVLayout->contentsMargins();
        margins.setLeft(0);
        m_ui->mainVLayout->setContentsMargins(margins);
    }
}

ReadyForInstallationPagePrivate::~ReadyForInstallationPagePrivate()
{
    delete m_ui;
}

void ReadyForInstallationPagePrivate::initializeTitleLabel(QLabel *label)
{
    QFont font = label->font();
    font.setPixelSize(QFontInfo(font).pixelSize() + 3);
    label->setFont(font);
}

bool ReadyForInstallationPagePrivate::entering()
{
    m_ui->RemoveAllMsgLabel->setVisible(false);
    m_ui->UninstallComponentsWidget->setVisible(false);
    m_ui->InstallComponentsWidget->setVisible(false);

    if (m_core->isUpdater()) {
        initializeInstallTree(ReadyForInstallationPage::tr("You are updating"));
        m_page->setButtonText(QWizard::CommitButton, ReadyForInstallationPage::tr("U&pdate"));
    } else if (m_core->isPackageManager()) {
        initializeInstallTree(ReadyForInstallationPage::tr("You are installing"));
        initializeUninstallTree();
        m_page->setButtonText(QWizard::CommitButton, ReadyForInstallationPage::tr("U&pdate"));
    } else if (m_core->isUninstaller()) {
        initializeUninstaller();
        m_page->setButtonText(QWizard::CommitButton, ReadyForInstallationPage::tr("U&ninstall"));
    } else if (m_core->isOfflineGenerator()) {
        initializeInstallTree(ReadyForInstallationPage::tr("You are including following packages"));
        m_page->setButtonText(QWizard::CommitButton,
                              ReadyForInstallationPage::tr("Create Offline Installer"));
    } else {
        initializeInstallTree(ReadyForInstallationPage::tr("You are installing"));
        m_page->setButtonText(QWizard::CommitButton, ReadyForInstallationPage::tr("&Install"));
    }

    if (m_core->isUninstaller()) {
        showSpaceWidget(false);
        return true;
    }

    const bool resolved = m_core->recalculateAllComponents();
    qCDebug(lcInstallerInstallLog).noquote() << htmlToString(m_core->componentResolveReasons());
    showSpaceWidget(true);
    if (!m_core->checkAvailableSpace())
        return false;
    return resolved;
}

void ReadyForInstallationPagePrivate::initializeUninstaller()
{
    m_ui->RemoveAllMsgLabel->setText(ReadyForInstallationPage::tr(
        "All required information is now available to begin removing %1 from your computer.<br>"
        "<font color=\"red\">The program directory %2 will be deleted completely</font>, "
        "including all content in that directory!")
        .arg(m_page->productName(),
             QDir::toNativeSeparators(QDir(m_core->value(QLatin1String("TargetDir"))).absolutePath())));
    m_ui->RemoveAllMsgLabel->setVisible(true);
}

void ReadyForInstallationPagePrivate::initializeInstallTree(const QString &text)
{
    m_ui->InstallMsgLabel->setText(text);
    if (!m_installFilter) {
        m_installFilter = new ComponentSelectedProxyModel(m_core, Install, this);
        initializeTree(m_installFilter, m_ui->InstallComponentsTreeview, m_ui->InstallComponentsWidget);
    } else {
        m_installFilter->setSourceModel(currentModel(m_core));
        updateView(m_installFilter, m_ui->InstallComponentsTreeview, m_ui->InstallComponentsWidget);
    }
}

void ReadyForInstallationPagePrivate::initializeUninstallTree()
{
    if (!m_uninstallFilter) {
        m_uninstallFilter = new ComponentSelectedProxyModel(m_core, Uninstall, this);
        initializeTree(m_uninstallFilter, m_ui->UninstallComponentsTreeview,
                       m_ui->UninstallComponentsWidget);
    } else {
        updateView(m_uninstallFilter, m_ui->UninstallComponentsTreeview, m_ui->UninstallComponentsWidget);
    }
}

void ReadyForInstallationPagePrivate::initializeTree(ComponentSelectedProxyModel *filter, QTreeView *view,
                                                     QWidget *widget)
{
    filter->setSourceModel(currentModel(m_core));
    view->setModel(filter);
    if (filter->rowCount() > 0)
        widget->setVisible(true);
    decorateTreeView(view);
    adjustTreeWidgetHeight(view);
}

void ReadyForInstallationPagePrivate::updateView(ComponentSelectedProxyModel *filter, QTreeView *view,
                                                 QWidget *widget)
{
    filter->invalidate();
    if (filter->rowCount() == 0) {
        widget->setVisible(false);
        return;
    }
    widget->setVisible(true);
    view->expandAll();
    adjustTreeWidgetHeight(view);
}

void ReadyForInstallationPagePrivate::decorateTreeView(QTreeView *view)
{
    view->setHeaderHidden(true);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setStretchLastSection(false);
    for (int column = 1; column <= 4; ++column)
        view->hideColumn(column);
    view->setIndentation(0);
    view->setRootIsDecorated(false);
    view->expandAll();
    view->setItemDelegate(new TreeItemDelegate(this));
}

void ReadyForInstallationPagePrivate::adjustTreeWidgetHeight(QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    int height = view->header()->height();
    // Depth first, each row before its children.
    QList<QModelIndex> pending;
    for (int row = model->rowCount() - 1; row >= 0; --row)
        pending.append(model->index(row, 0));
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        height += view->visualRect(index).height();
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.append(model->index(row, 0, index));
    }
    view->setFixedHeight(height);
}

void ReadyForInstallationPagePrivate::showSpaceWidget(bool show)
{
    if (!show) {
        if (m_spaceWidget)
            m_spaceWidget->setVisible(false);
        return;
    }
    if (m_spaceWidget) {
        m_spaceWidget->setVisible(true);
        m_spaceWidget->updateSpaceRequiredText();
        return;
    }
    m_spaceWidget = new SpaceWidget(m_core, true);
    m_ui->mainVLayout->addWidget(m_spaceWidget);
    // Now, not when the layout gets round to it.
    m_spaceWidget->show();
}

} // namespace Tavlo
