#ifndef TAVLO_READYFORINSTALLATIONPAGE_P_H
#define TAVLO_READYFORINSTALLATIONPAGE_P_H

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QLabel;
class QTreeView;
class QWidget;
QT_END_NAMESPACE

namespace Tavlo {

class ComponentSelectedProxyModel;
class PackageManagerCore;
class ReadyForInstallationPage;
class SpaceWidget;
class Ui_ComponentSummaryForm;

class ReadyForInstallationPagePrivate : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReadyForInstallationPagePrivate)

public:
    ReadyForInstallationPagePrivate(ReadyForInstallationPage *page, PackageManagerCore *core);
    ~ReadyForInstallationPagePrivate() override;

    bool entering();

private:
    void initializeUninstaller();
    void initializeInstallTree(const QString &text);
    void initializeUninstallTree();
    void initializeTree(ComponentSelectedProxyModel *filter, QTreeView *view, QWidget *widget);
    void updateView(ComponentSelectedProxyModel *filter, QTreeView *view, QWidget *widget);
    void decorateTreeView(QTreeView *view);
    void adjustTreeWidgetHeight(QTreeView *view);
    void showSpaceWidget(bool show);
    static void initializeTitleLabel(QLabel *label);

    Ui_ComponentSummaryForm *m_ui;
    ReadyForInstallationPage *m_page;
    PackageManagerCore *m_core;
    SpaceWidget *m_spaceWidget = nullptr;
    ComponentSelectedProxyModel *m_installFilter = nullptr;
    ComponentSelectedProxyModel *m_uninstallFilter = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_READYFORINSTALLATIONPAGE_P_H
