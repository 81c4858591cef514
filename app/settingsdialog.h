#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include "settings.h"

#include <QtWidgets/QDialog>

#include <memory>

class PasswordDelegate;
class QTreeWidgetItem;
class Ui_SettingsDialog;

namespace Tavlo {
class PackageManagerCore;
}

// The wizard's settings: proxies, repositories and the local cache. It only
// reads the core's settings; what the user changed leaves as
// networkSettingsChanged() for the controller to apply.
class SettingsDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsDialog)

public:
    explicit SettingsDialog(Tavlo::PackageManagerCore *core, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    void showClearCacheProgress(bool show);

Q_SIGNALS:
    void networkSettingsChanged(const Tavlo::Settings &settings);
    void clearLocalCacheClicked();

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void addRepository();
    void testRepository();
    void updatePasswords();
    void removeRepository();
    void useTmpRepositoriesOnly(bool use);
    void currentRepositoryChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void selectAll();
    void deselectAll();

private:
    Tavlo::Settings::ProxyType shownProxyType() const;
    void setupRepositoriesTreeWidget();
    void insertRepositories(const QSet<Tavlo::Repository> &repositories, QTreeWidgetItem *root);
    void checkSubTree(QTreeWidgetItem *item, Qt::CheckState state);

    std::unique_ptr<Ui_SettingsDialog> m_ui;
    PasswordDelegate *m_delegate = nullptr;
    Tavlo::PackageManagerCore *m_core = nullptr;
    bool m_showPasswords = false;
    bool m_cacheCleared = false;
    QList<QTreeWidgetItem *> m_rootItems;
};

#endif // SETTINGSDIALOG_H
