#include "settingsdialog.h"

#include "passworddelegate.h"
#include "packagemanagercore.h"
#include "proxyconfiguration.h"
#include "repositoryitem.h"
#include "testrepository.h"
#include "ui_settingsdialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// The dialog shows no proxy credentials, so they stay as stored while the
// proxy itself is the same one.
QNetworkProxy manualProxy(const QString &host, int port, const QNetworkProxy &current)
{
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(port));
    if (current.hostName() == host && current.port() == port) {
        proxy.setUser(current.user());
        proxy.setPassword(current.password());
    }
    return proxy;
}

// The proxies as the dialog shows them, for a test before they are saved.
class ShownProxies : public Tavlo::ProxyConfiguration
{
public:
    int proxyType() const override { return type; }
    QNetworkProxy httpProxy() const override { return http; }
    QNetworkProxy ftpProxy() const override { return ftp; }
    bool isCommandLineInstance() const override { return false; }

    int type = Tavlo::Settings::NoProxy;
    QNetworkProxy http;
    QNetworkProxy ftp;
};

} // namespace

SettingsDialog::SettingsDialog(Tavlo::PackageManagerCore *core, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_SettingsDialog)
    , m_core(core)
{
    qRegisterMetaType<Tavlo::Settings>("Tavlo::Settings");
    m_ui->setupUi(this);
    setupRepositoriesTreeWidget();

    const Tavlo::Settings &settings = m_core->settings();
    switch (settings.proxyType()) {
    case Tavlo::Settings::SystemProxy:
        m_ui->m_systemProxySettings->setChecked(true);
        break;
    case Tavlo::Settings::ManualProxy:
        m_ui->m_manualProxySettings->setChecked(true);
        break;
    default:
        m_ui->m_noProxySettings->setChecked(true);
        break;
    }

    const QNetworkProxy ftpProxy = settings.ftpProxy();
    m_ui->m_ftpProxy->setText(ftpProxy.hostName());
    m_ui->m_ftpProxyPort->setValue(ftpProxy.port());
    const QNetworkProxy httpProxy = settings.httpProxy();
    m_ui->m_httpProxy->setText(httpProxy.hostName());
    m_ui->m_httpProxyPort->setValue(httpProxy.port());

    connect(m_ui->m_addRepository, &QPushButton::clicked, this, &SettingsDialog::addRepository);
    connect(m_ui->m_showPasswords, &QPushButton::clicked, this, &SettingsDialog::updatePasswords);
    connect(m_ui->m_removeRepository, &QPushButton::clicked, this, &SettingsDialog::removeRepository);
    connect(m_ui->m_useTmpRepositories, &QCheckBox::clicked, this, &SettingsDialog::useTmpRepositoriesOnly);
    connect(m_ui->m_repositoriesView, &QTreeWidget::currentItemChanged, this,
            &SettingsDialog::currentRepositoryChanged);
    connect(m_ui->m_testRepository, &QPushButton::clicked, this, &SettingsDialog::testRepository);
    connect(m_ui->m_selectAll, &QPushButton::clicked, this, &SettingsDialog::selectAll);
    connect(m_ui->m_deselectAll, &QPushButton::clicked, this, &SettingsDialog::deselectAll);
    connect(m_ui->m_clearPushButton, &QPushButton::clicked, this, &SettingsDialog::clearLocalCacheClicked);
    connect(m_ui->m_clearPushButton, &QPushButton::clicked, this, [this]() {
        m_ui->m_clearPushButton->setEnabled(false);
        m_cacheCleared = true;
    });
    connect(m_ui->m_cachePathLineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_cacheCleared)
            m_ui->m_clearPushButton->setEnabled(text == m_core->settings().localCachePath());
    });

    const bool replace = settings.hasReplacementRepos();
    useTmpRepositoriesOnly(replace);
    m_ui->m_useTmpRepositories->setChecked(replace);
    m_ui->m_useTmpRepositories->setEnabled(replace);
    m_ui->m_repositoriesView->setCurrentItem(m_rootItems.at(replace ? 1 : 0));

    if (!settings.repositorySettingsPageVisible()) {
        // Out of the tab widget; the tree stays filled for accept().
        m_ui->m_repositories->setParent(this);
        m_ui->m_repositories->hide();
    }

    m_ui->m_cachePathLineEdit->setText(settings.localCachePath());
    m_ui->m_clearPushButton->setEnabled(m_core->isValidCache());
    showClearCacheProgress(false);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::showClearCacheProgress(bool show)
{
    m_ui->m_clearCacheProgressLabel->setVisible(show);
    m_ui->m_clearCacheProgressBar->setVisible(show);
}

void SettingsDialog::setupRepositoriesTreeWidget()
{
    QTreeWidget *treeWidget = m_ui->m_repositoriesView;
    treeWidget->header()->setVisible(true);
    treeWidget->setHeaderLabels(QStringList() << QString() << tr("Use") << tr("Username")
                                              << tr("Password") << tr("Repository"));
    m_rootItems.append(new RepositoryItem(tr("Default repositories")));
    m_rootItems.append(new RepositoryItem(tr("Temporary repositories")));
    m_rootItems.append(new RepositoryItem(tr("User defined repositories")));
    treeWidget->addTopLevelItems(m_rootItems);

    const Tavlo::Settings &settings = m_core->settings();
    insertRepositories(settings.userRepositories(), m_rootItems.at(2));
    insertRepositories(settings.defaultRepositories(), m_rootItems.at(0));
    insertRepositories(settings.temporaryRepositories(), m_rootItems.at(1));

    treeWidget->expandAll();
    for (int i = 0; i < treeWidget->columnCount(); ++i)
        treeWidget->resizeColumnToContents(i);
    treeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    treeWidget->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    treeWidget->header()->setMinimumSectionSize(treeWidget->columnWidth(1));

    // Columns 0 and 1 are read-only; column 3 holds the passwords.
    for (int column : { 0, 1 }) {
        auto *readOnly = new PasswordDelegate(treeWidget);
        readOnly->showPasswords(true);
        readOnly->disableEditing(true);
        treeWidget->setItemDelegateForColumn(column, readOnly);
    }
    m_delegate = new PasswordDelegate(treeWidget);
    m_delegate->showPasswords(false);
    m_delegate->disableEditing(false);
    treeWidget->setItemDelegateForColumn(3, m_delegate);
}

void SettingsDialog::insertRepositories(const QSet<Tavlo::Repository> &repositories, QTreeWidgetItem *root)
{
    root->setFirstColumnSpanned(true);
    for (const Tavlo::Repository &repository : repositories)
        root->addChild(new RepositoryItem(repository));
}

void SettingsDialog::currentRepositoryChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!current)
        return;
    m_ui->m_testRepository->setEnabled(!m_rootItems.contains(current));
    m_ui->m_removeRepository->setEnabled(!current->data(0, Qt::UserRole).toBool());
    QTreeWidgetItem *defaults = m_rootItems.at(0);
    m_ui->m_addRepository->setEnabled(current != defaults && current->parent() != defaults);
}

void SettingsDialog::addRepository()
{
    QTreeWidget *treeWidget = m_ui->m_repositoriesView;
    QTreeWidgetItem *current = treeWidget->currentItem();
    if (!current)
        return;
    QTreeWidgetItem *parent = current;
    int index = 0;
    if (!m_rootItems.contains(current)) {
        parent = current->parent();
        index = parent ? parent->indexOfChild(current) : 0;
    }
    if (!parent)
        return;

    Tavlo::Repository repository;
    repository.setEnabled(true);
    auto *item = new RepositoryItem(repository);
    parent->insertChild(index, item);
    treeWidget->editItem(item, 4);
    treeWidget->scrollToItem(item);
    treeWidget->setCurrentItem(item);

    if (parent == m_rootItems.at(1))
        m_ui->m_useTmpRepositories->setEnabled(parent->childCount() > 0);
}

void SettingsDialog::removeRepository()
{
    QTreeWidgetItem *item = m_ui->m_repositoriesView->currentItem();
    if (!item || m_rootItems.contains(item))
        return;
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return;
    delete parent->takeChild(parent->indexOfChild(item));
    if (parent == m_rootItems.at(1) && parent->childCount() <= 0) {
        useTmpRepositoriesOnly(false);
        m_ui->m_useTmpRepositories->setChecked(false);
        m_ui->m_useTmpRepositories->setEnabled(false);
    }
}

void SettingsDialog::useTmpRepositoriesOnly(bool use)
{
    m_rootItems.at(0)->setDisabled(use);
    m_rootItems.at(2)->setDisabled(use);
}

void SettingsDialog::selectAll()
{
    for (QTreeWidgetItem *item : qAsConst(m_rootItems))
        checkSubTree(item, Qt::Checked);
}

void SettingsDialog::deselectAll()
{
    for (QTreeWidgetItem *item : qAsConst(m_rootItems))
        checkSubTree(item, Qt::Unchecked);
}

void SettingsDialog::checkSubTree(QTreeWidgetItem *item, Qt::CheckState state)
{
    if (item->data(1, Qt::CheckStateRole).isValid() && (item->flags() & Qt::ItemIsUserCheckable))
        item->setData(1, Qt::CheckStateRole, state);
    for (int i = 0; i < item->childCount(); ++i)
        checkSubTree(item->child(i), state);
}

void SettingsDialog::updatePasswords()
{
    m_showPasswords = !m_showPasswords;
    m_delegate->showPasswords(m_showPasswords);
    m_ui->m_showPasswords->setText(m_showPasswords ? tr("Hide Passwords") : tr("Show Passwords"));
    m_ui->m_repositoriesView->viewport()->update();
}

void SettingsDialog::testRepository()
{
    QTreeWidgetItem *current = m_ui->m_repositoriesView->currentItem();
    if (!current || current->type() != QTreeWidgetItem::UserType || m_rootItems.contains(current))
        return;
    auto *item = static_cast<RepositoryItem *>(current);

    m_ui->tabWidget->setEnabled(false);
    m_ui->buttonBox->setEnabled(false);

    // The proxies being edited are the ones a saved repository would use.
    ShownProxies proxies;
    proxies.type = shownProxyType();
    if (proxies.type == Tavlo::Settings::ManualProxy) {
        const Tavlo::Settings &settings = m_core->settings();
        proxies.http = manualProxy(m_ui->m_httpProxy->text(), m_ui->m_httpProxyPort->value(),
                                   settings.httpProxy());
        proxies.ftp = manualProxy(m_ui->m_ftpProxy->text(), m_ui->m_ftpProxyPort->value(),
                                  settings.ftpProxy());
    }
    Tavlo::TestRepository testJob(m_core);
    testJob.setProxyConfiguration(&proxies);
    testJob.setRepository(item->repository());
    testJob.start();
    testJob.waitForFinished();
    // The job keeps the login the user gave it on the way.
    item->setRepository(testJob.repository());

    QMessageBox msgBox(this);
    // Without a title of its own the box would show the executable's name.
    msgBox.setWindowTitle(windowTitle());
    msgBox.setIcon(QMessageBox::Question);
    msgBox.setWindowModality(Qt::WindowModal);
    msgBox.setDetailedText(testJob.errorString());
    const bool succeeded = testJob.error() <= 0;
    msgBox.setText(succeeded ? tr("The repository was tested successfully.")
                             : tr("An error occurred while testing this repository."));
    const bool enabled = item->data(1, Qt::CheckStateRole).toInt() == Qt::Checked;
    if ((!succeeded && enabled) || (succeeded && !enabled)) {
        msgBox.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        msgBox.setDefaultButton(QMessageBox::Yes);
        msgBox.setInformativeText(enabled ? tr("Do you want to disable the repository?")
                                          : tr("Do you want to enable the repository?"));
    } else {
        msgBox.setStandardButtons(QMessageBox::Close);
        msgBox.setDefaultButton(QMessageBox::Close);
    }
    if (msgBox.exec() == QMessageBox::Yes)
        item->setData(1, Qt::CheckStateRole, enabled ? Qt::Unchecked : Qt::Checked);

    m_ui->tabWidget->setEnabled(true);
    m_ui->buttonBox->setEnabled(true);
}

Tavlo::Settings::ProxyType SettingsDialog::shownProxyType() const
{
    if (m_ui->m_systemProxySettings->isChecked())
        return Tavlo::Settings::SystemProxy;
    if (m_ui->m_manualProxySettings->isChecked())
        return Tavlo::Settings::ManualProxy;
    return Tavlo::Settings::NoProxy;
}

void SettingsDialog::accept()
{
    bool changed = false;
    Tavlo::Settings newSettings;
    const Tavlo::Settings &settings = m_core->settings();

    newSettings.setDefaultRepositories(static_cast<RepositoryItem *>(m_rootItems.at(0))->repositories());
    changed |= (settings.defaultRepositories() != newSettings.defaultRepositories());

    newSettings.setTemporaryRepositories(static_cast<RepositoryItem *>(m_rootItems.at(1))->repositories(),
                                         m_ui->m_useTmpRepositories->isChecked());
    changed |= (settings.temporaryRepositories() != newSettings.temporaryRepositories());
    changed |= (settings.hasReplacementRepos() != newSettings.hasReplacementRepos());

    newSettings.setUserRepositories(static_cast<RepositoryItem *>(m_rootItems.at(2))->repositories());
    changed |= (settings.userRepositories() != newSettings.userRepositories());

    const Tavlo::Settings::ProxyType type = shownProxyType();
    newSettings.setProxyType(type);
    changed |= (settings.proxyType() != newSettings.proxyType());

    if (type == Tavlo::Settings::ManualProxy) {
        newSettings.setFtpProxy(manualProxy(m_ui->m_ftpProxy->text(), m_ui->m_ftpProxyPort->value(),
                                            settings.ftpProxy()));
        changed |= (settings.ftpProxy() != newSettings.ftpProxy());
        newSettings.setHttpProxy(manualProxy(m_ui->m_httpProxy->text(), m_ui->m_httpProxyPort->value(),
                                             settings.httpProxy()));
        changed |= (settings.httpProxy() != newSettings.httpProxy());
    }

    const bool cacheCleared = m_cacheCleared;
    m_cacheCleared = false;
    newSettings.setLocalCachePath(m_ui->m_cachePathLineEdit->text());
    changed |= (settings.localCachePath() != newSettings.localCachePath());

    if (changed || cacheCleared)
        emit networkSettingsChanged(newSettings);
    QDialog::accept();
}
