#ifndef TAVLO_COMPONENTSELECTIONPAGE_P_H
#define TAVLO_COMPONENTSELECTIONPAGE_P_H

#include "componentmodel.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtWidgets/QHeaderView>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTreeView;
class QVBoxLayout;
QT_END_NAMESPACE

namespace Tavlo {

class CategoryComboBox;
class ClickableLabel;
class ComponentNoteLabel;
class ComponentSelectionPage;
class ComponentSortFilterProxyModel;
class PackageManagerCore;
class SpaceWidget;

class ComponentSelectionPagePrivate : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentSelectionPagePrivate)

public:
    ComponentSelectionPagePrivate(ComponentSelectionPage *page, PackageManagerCore *core);
    ~ComponentSelectionPagePrivate() override;

    bool componentsResolved() const { return m_componentsResolved; }
    void setAllowCreateOfflineInstaller(bool allow) { m_allowCreateOfflineInstaller = allow; }
    void showCreateOfflineInstallerButton(bool show);
    void showCompressedRepositoryButton();
    void hideCompressedRepositoryButton();
    void setAdvancedTitleVisibility();
    void showRepositoryCategories();
    void updateTreeView();
    void fitTreeToColumns();
    void expandDefault();
    void closeOtherRows();
    QList<QModelIndex> defaultExpandedIndexes();
    void expandSearchResults();
    void storeHeaderResizeModes();
    void restoreHeaderResizeModes();

    // The archives' file dialog; tests put an answer in its place.
    std::function<QStringList()> m_chooseArchives;

public Q_SLOTS:
    void currentSelectedChanged(const QModelIndex &current);
    void selectAll();
    void deselectAll();
    void updateWidgetVisibility(bool show);
    void fetchRepositoryCategories();
    void createOfflineButtonClicked();
    void vmpkButtonClicked();
    void onProgressChanged(int progress);
    void setMessage(const QString &msg);
    void setTotalProgress(int totalProgress);
    void selectDefault();
    void onModelStateChanged(Tavlo::ComponentModel::ModelState state);
    void setSearchPattern(const QString &text);

private:
    void fetchFailed() const;

public:
    ComponentSelectionPage *q;
    PackageManagerCore *m_core;
    QTreeView *m_treeView = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_createOfflinePushButton = nullptr;
    QPushButton *m_vmpkPushButton = nullptr;
    QLabel *m_busyLabel = nullptr;
    QProgressBar *m_busyProgressBar = nullptr;
    QGridLayout *m_mainGLayout = nullptr;
    QHBoxLayout *m_checkDefaultHLayout = nullptr;
    QVBoxLayout *m_descriptionVLayout = nullptr;
    bool m_allowCreateOfflineInstaller = true;
    ComponentModel *m_allModel = nullptr;
    ComponentModel *m_updaterModel = nullptr;
    ComponentModel *m_currentModel = nullptr;
    QStackedLayout *m_stackedLayout = nullptr;
    ComponentSortFilterProxyModel *m_proxyModel = nullptr;
    QLineEdit *m_searchLineEdit = nullptr;
    bool m_componentsResolved = false;
    bool m_spaceShort = false;
    CategoryComboBox *m_categoryComboBox = nullptr;
    ClickableLabel *m_checkAll = nullptr;
    ClickableLabel *m_uncheckAll = nullptr;
    ClickableLabel *m_checkDefault = nullptr;
    QLabel *m_advancedLabel = nullptr;
    SpaceWidget *m_spaceWidget = nullptr;
    ComponentNoteLabel *m_installationNote = nullptr;
    ComponentNoteLabel *m_removalNote = nullptr;
    QLabel *m_repositoryFailures = nullptr;
    QAction *m_searchAction = nullptr;
    bool m_headerStretchLastSection = false;
    QHash<int, QHeaderView::ResizeMode> m_headerResizeModes;
    QMetaObject::Connection m_currentChangedConnection;
    QSet<QPersistentModelIndex> m_expandedRows;
    QStringList m_expandedNames;
    quint64 m_expandedNamesGeneration = 0;
    bool m_expandedNamesKnown = false;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTSELECTIONPAGE_P_H
