/*
 * Builds the summary page's widgets and hands them out as public members. One scroll area holds a
 * notice and two lists of the same make, each a label above a tree. The trees grow with their rows
 * and do not scroll vertically themselves, so the page moves as a whole. Two local helpers create
 * the lists' parts, while setupUi() nests them and sets the texts last.
 */
#include "ui_componentsummaryform.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

namespace {

// The tree asks for a size that fits its contents and has no vertical scroll bar, leaving that
// scrolling to the surrounding area. Rows cannot be selected, as the list only informs.
QTreeView *summaryTree(QWidget *parent, const char *name, QSizePolicy::Policy vertical)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    QSizePolicy policy(QSizePolicy::Expanding, vertical);
    // setSizePolicy() replaces the whole policy, so the height-for-width flag of the view's own
    // policy is carried over.
    policy.setHeightForWidth(view->sizePolicy().hasHeightForWidth());
    view->setSizePolicy(policy);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    view->setAutoScroll(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    return view;
}

// A titled list: the widget, its layout without a left margin, the label.
QWidget *listWidget(QWidget *parent, const char *name, const char *layoutName, QVBoxLayout **layout,
                    QLabel **label, const char *labelName)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    *layout = new QVBoxLayout(widget);
    (*layout)->setObjectName(QLatin1String(layoutName));
    // Margins can only be set together, so the style's values are read first and just the left one
    // is changed.
    QMargins margins = (*layout)->contentsMargins();
    margins.setLeft(0);
    (*layout)->setContentsMargins(margins);
    *label = new QLabel(widget);
    (*label)->setObjectName(QLatin1String(labelName));
    (*label)->setWordWrap(true);
    (*layout)->addWidget(*label);
    return widget;
}

} // namespace

void Ui_ComponentSummaryForm::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QLatin1String("ComponentSummaryForm"));
    form->resize(546, 238);

    mainVLayout = new QVBoxLayout(form);
    mainVLayout->setObjectName(QLatin1String("mainVLayout"));
    QMargins margins = mainVLayout->contentsMargins();
    margins.setLeft(0);
    margins.setTop(0);
    mainVLayout->setContentsMargins(margins);

    ComponentSummaryScrollArea = new QScrollArea(form);
    ComponentSummaryScrollArea->setObjectName(QLatin1String("ComponentSummaryScrollArea"));
    // Lets the contents follow the width of the viewport, so that the labels wrap and the trees
    // fill the page.
    ComponentSummaryScrollArea->setWidgetResizable(true);
    // Created without a parent, because setWidget() below hands it to the scroll area.
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QLatin1String("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 538, 230));

    ScrollAreaLayout = new QVBoxLayout(scrollAreaWidgetContents);
    ScrollAreaLayout->setObjectName(QLatin1String("ScrollAreaLayout"));
    margins = ScrollAreaLayout->contentsMargins();
    margins.setTop(0);
    ScrollAreaLayout->setContentsMargins(margins);

    RemoveAllMsgLabel = new QLabel(scrollAreaWidgetContents);
    RemoveAllMsgLabel->setObjectName(QLatin1String("RemoveAllMsgLabel"));
    RemoveAllMsgLabel->setWordWrap(true);
    ScrollAreaLayout->addWidget(RemoveAllMsgLabel);

    // The call also fills in verticalLayout_2 and InstallMsgLabel, so it must come before the tree
    // is added to that layout.
    InstallComponentsWidget = listWidget(scrollAreaWidgetContents, "InstallComponentsWidget",
                                         "verticalLayout_2", &verticalLayout_2, &InstallMsgLabel,
                                         "InstallMsgLabel");
    InstallComponentsTreeview = summaryTree(InstallComponentsWidget, "InstallComponentsTreeview",
                                            QSizePolicy::Minimum);
    verticalLayout_2->addWidget(InstallComponentsTreeview);
    ScrollAreaLayout->addWidget(InstallComponentsWidget);

    UninstallComponentsWidget = listWidget(scrollAreaWidgetContents, "UninstallComponentsWidget",
                                           "verticalLayout_3", &verticalLayout_3, &UninstallMsgLabel,
                                           "UninstallMsgLabel");
    // The vertical policies differ: Minimum lets the installation tree grow beyond its size hint,
    // Maximum keeps this one from doing so.
    UninstallComponentsTreeview = summaryTree(UninstallComponentsWidget, "UninstallComponentsTreeview",
                                              QSizePolicy::Maximum);
    verticalLayout_3->addWidget(UninstallComponentsTreeview);
    ScrollAreaLayout->addWidget(UninstallComponentsWidget);

    // Takes up the height that is left over, so short lists stay at the top.
    verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ScrollAreaLayout->addItem(verticalSpacer);

    // Must follow the creation of the contents' layout; a layout added after setWidget() would
    // leave the contents invisible.
    ComponentSummaryScrollArea->setWidget(scrollAreaWidgetContents);
    mainVLayout->addWidget(ComponentSummaryScrollArea);

    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui_ComponentSummaryForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QLatin1String("Form"));
    // The notice is blank until a user of the form fills it in, and a later retranslateUi() blanks
    // it again.
    RemoveAllMsgLabel->setText(QString());
    InstallMsgLabel->setText(tr("You are installing"));
    UninstallMsgLabel->setText(tr("You are uninstalling"));
}

} // namespace Tavlo
