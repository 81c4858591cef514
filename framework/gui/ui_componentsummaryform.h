/*
 * Declares the form as a plain struct-like class whose pointers are filled by setupUi() and stay
 * valid as long as the form's widgets live.
 */
#ifndef TAVLO_UI_COMPONENTSUMMARYFORM_H
#define TAVLO_UI_COMPONENTSUMMARYFORM_H

#include <QtCore/QCoreApplication>

QT_BEGIN_NAMESPACE
class QLabel;
class QScrollArea;
class QSpacerItem;
class QTreeView;
class QVBoxLayout;
class QWidget;
QT_END_NAMESPACE

namespace Tavlo {

// The summary page's widgets: a removal notice and two titled lists in a
// scroll area.
class Ui_ComponentSummaryForm
{
    // The class is no QObject, so this macro supplies tr(), with "ComponentSummaryForm" as the
    // translation context; existing translations are found under that name.
    Q_DECLARE_TR_FUNCTIONS(ComponentSummaryForm)

public:
    // All pointers are null before setupUi() and own nothing: the widgets belong to the form.
    QVBoxLayout *mainVLayout = nullptr;
    QScrollArea *ComponentSummaryScrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *ScrollAreaLayout = nullptr;
    QLabel *RemoveAllMsgLabel = nullptr;
    QWidget *InstallComponentsWidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *InstallMsgLabel = nullptr;
    QTreeView *InstallComponentsTreeview = nullptr;
    QWidget *UninstallComponentsWidget = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *UninstallMsgLabel = nullptr;
    QTreeView *UninstallComponentsTreeview = nullptr;
    QSpacerItem *verticalSpacer = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

} // namespace Tavlo

#endif // TAVLO_UI_COMPONENTSUMMARYFORM_H
