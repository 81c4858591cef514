/*
 * Shows the component tree with its search, selection and archive controls, and works out whether
 * the wizard may go on with the current selection. Entering the page prepares the tree and calls
 * onModelStateChanged by hand; after that the models' checkStateChanged signal leads there. That
 * slot recalculates, checks the space and stores m_componentsResolved and m_spaceShort, which
 * isComplete reads together with the model's own answer. A fetch turns a stacked layout to a busy
 * view and back to the tree when it ends. The page class holds the wizard's entry points, the
 * private class the widgets and their state.
 */
#include "componentselectionpage.h"
#include "componentselectionpage_p.h"

#include "componentmodelhelper.h"

#include "categorycombobox.h"
#include "clickablelabel.h"
#include "component.h"
#include "componentnotelabel.h"
#include "componentsortfilterproxymodel.h"
#include "errors.h"
#include "externallinks.h"
#include "fileutils.h"
#include "globals.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "repositorycategory.h"
#include "settings.h"
#include "spacewidget.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QShowEvent>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

namespace {

// Columns past this number would be neither hidden for an installer nor frozen while search
// results are expanded, so it has to keep up with the columns of the models.
constexpr int ColumnCount = 6;

// The label starts without a parent. It gets one when the layout it is put in becomes part of a
// widget's layout, and is deleted with that widget.
QLabel *headingLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    return label;
}

} // namespace

// -- private part

ComponentSelectionPagePrivate::ComponentSelectionPagePrivate(ComponentSelectionPage *page,
                                                             PackageManagerCore *core)
    : q(page)
    , m_core(core)
    , m_allModel(core->defaultComponentModel())
    , m_updaterModel(core->updaterComponentModel())
    , m_currentModel(m_allModel)
    , m_proxyModel(core->componentSortFilterProxyModel())
{
    // Kept as a callable member, so vmpkButtonClicked asks for file names without knowing the
    // dialog. A cancelled dialog gives an empty list.
    m_chooseArchives = [] {
        return QFileDialog::getOpenFileNames(nullptr, ComponentSelectionPage::tr("Open File"),
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
            ComponentSelectionPage::tr("VMPK or 7z Files (*.vmpk *.7z)"));
    };

    m_treeView = new QTreeView(q);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setObjectName(QLatin1String("ComponentsTreeView"));
    // The rows open now, so that a new visit closes just those.
    connect(m_treeView, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { m_expandedRows.insert(index); });
    connect(m_treeView, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { m_expandedRows.remove(index); });
    QFont headingFont = m_treeView->font();
    headingFont.setPixelSize(16);

    m_descriptionVLayout = new QVBoxLayout;
    m_descriptionVLayout->setObjectName(QLatin1String("DescriptionLayout"));
    m_descriptionVLayout->addWidget(headingLabel(ComponentSelectionPage::tr("Details"), headingFont));

    auto *descriptionScrollArea = new QScrollArea(q);
    descriptionScrollArea->setWidgetResizable(true);
    descriptionScrollArea->setFrameShape(QFrame::NoFrame);
    descriptionScrollArea->setObjectName(QLatin1String("DescriptionScrollArea"));
    m_descriptionLabel = new QLabel(descriptionScrollArea);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse
        | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Descriptions come from repositories: links go through the filter.
    m_descriptionLabel->setOpenExternalLinks(false);
    connect(m_descriptionLabel, &QLabel::linkActivated, this,
            [](const QString &link) { openExternalLink(QUrl(link)); });
    m_descriptionLabel->setAlignment(Qt::AlignTop);
    m_descriptionLabel->setObjectName(QLatin1String("ComponentDescriptionLabel"));
    descriptionScrollArea->setWidget(m_descriptionLabel);
    m_descriptionVLayout->addWidget(descriptionScrollArea);

    m_advancedLabel = headingLabel(ComponentSelectionPage::tr("Advanced"), headingFont);
    m_advancedLabel->hide();
    m_descriptionVLayout->addWidget(m_advancedLabel);

    m_createOfflinePushButton = new QPushButton(q);
    m_createOfflinePushButton->setVisible(false);
    m_createOfflinePushButton->setText(ComponentSelectionPage::tr("Create Offline Installer"));
    m_createOfflinePushButton->setToolTip(ComponentSelectionPage::tr(
        "Create offline installer from selected components, instead of installing now."));
    m_createOfflinePushButton->setObjectName(QLatin1String("CreateOfflineInstallerButton"));
    m_descriptionVLayout->addWidget(m_createOfflinePushButton);
    connect(m_createOfflinePushButton, &QAbstractButton::clicked,
            this, &ComponentSelectionPagePrivate::createOfflineButtonClicked);
    // The button starts from the same selection as Next, so it follows the page's completeness.
    connect(q, &QWizardPage::completeChanged, this,
            [this] { m_createOfflinePushButton->setEnabled(q->isComplete()); });

    m_vmpkPushButton = new QPushButton(q);
    m_vmpkPushButton->setVisible(false);
    m_vmpkPushButton->setText(ComponentSelectionPage::tr("Browse &VMPK files"));
    m_vmpkPushButton->setToolTip(ComponentSelectionPage::tr(
        "Select a Board Support Package file to install additional content that is not "
        "directly available from the online repositories."));
    m_vmpkPushButton->setObjectName(QLatin1String("BrowseVmpkButton"));
    m_descriptionVLayout->addWidget(m_vmpkPushButton);
    connect(m_vmpkPushButton, &QAbstractButton::clicked,
            this, &ComponentSelectionPagePrivate::vmpkButtonClicked);

    m_checkDefaultHLayout = new QHBoxLayout;
    m_checkDefaultHLayout->setObjectName(QLatin1String("CheckDefaultHLayout"));
    m_checkDefaultHLayout->addWidget(new QLabel(ComponentSelectionPage::tr("Select")));
    m_checkAll = new ClickableLabel(ComponentSelectionPage::tr("All"), QLatin1String("SelectAll"), q);
    m_checkAll->setToolTip(ComponentSelectionPage::tr("Select all components in the tree view."));
    m_checkDefaultHLayout->addWidget(m_checkAll);
    connect(m_checkAll, &ClickableLabel::clicked, this, &ComponentSelectionPagePrivate::selectAll);
    m_checkDefaultHLayout->addWidget(new QLabel(QLatin1String("|")));
    m_uncheckAll = new ClickableLabel(ComponentSelectionPage::tr("None"), QLatin1String("SelectNone"), q);
    m_uncheckAll->setToolTip(ComponentSelectionPage::tr("Deselect all components in the tree view."));
    m_checkDefaultHLayout->addWidget(m_uncheckAll);
    connect(m_uncheckAll, &ClickableLabel::clicked, this, &ComponentSelectionPagePrivate::deselectAll);
    m_checkDefaultHLayout->addWidget(new QLabel(QLatin1String("|")));
    // The two labels differ in wording only: both lead to selectDefault, which asks the model for
    // DefaultChecked.
    if (m_core->isInstaller()) {
        m_checkDefault = new ClickableLabel(ComponentSelectionPage::tr("Default"),
                                            QLatin1String("Default"), q);
        m_checkDefault->setToolTip(ComponentSelectionPage::tr(
            "Select default components in the tree view."));
    } else {
        m_checkDefault = new ClickableLabel(ComponentSelectionPage::tr("Reset"),
                                            QLatin1String("Reset"), q);
        m_checkDefault->setToolTip(ComponentSelectionPage::tr(
            "Reset all components to their original selection state in the tree view."));
    }
    m_checkDefaultHLayout->addWidget(m_checkDefault);
    connect(m_checkDefault, &ClickableLabel::clicked,
            this, &ComponentSelectionPagePrivate::selectDefault);

    auto *progressStackedWidget = new QWidget(q);
    auto *busyLayout = new QVBoxLayout(progressStackedWidget);
    busyLayout->addSpacing(20);
    m_busyLabel = new QLabel(progressStackedWidget);
    m_busyLabel->setObjectName(QLatin1String("CompressedInstallLabel"));
    busyLayout->addWidget(m_busyLabel);
    m_busyProgressBar = new QProgressBar(progressStackedWidget);
    // With minimum and maximum both 0, Qt shows a moving busy indicator. It stays until
    // setTotalProgress gives a real maximum.
    m_busyProgressBar->setRange(0, 0);
    m_busyProgressBar->setObjectName(QLatin1String("CompressedInstallProgressBar"));
    busyLayout->addWidget(m_busyProgressBar);
    busyLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_searchLineEdit = new QLineEdit(q);
    m_searchLineEdit->setPlaceholderText(ComponentSelectionPage::tr("Search"));
    m_searchLineEdit->setObjectName(QLatin1String("SearchLineEdit"));
    m_searchLineEdit->setClearButtonEnabled(true);
    QString searchIcon = QLatin1String(":/search.png");
    replaceHighDpiImage(searchIcon);
    // Owned by this object and not by the line edit, because setSearchPattern takes the action off
    // the field and puts it back later.
    m_searchAction = new QAction(QIcon(searchIcon), QString(), this);
    m_searchLineEdit->addAction(m_searchAction, QLineEdit::TrailingPosition);
    m_checkDefaultHLayout->addWidget(m_searchLineEdit);

    auto *treeViewVLayout = new QVBoxLayout;
    treeViewVLayout->setObjectName(QLatin1String("TreeviewLayout"));
    treeViewVLayout->addWidget(m_treeView, 3);
    m_installationNote = new ComponentNoteLabel(ComponentNoteLabel::Installation, m_core, q);
    treeViewVLayout->addWidget(m_installationNote);
    m_removalNote = new ComponentNoteLabel(ComponentNoteLabel::Removal, m_core, q);
    treeViewVLayout->addWidget(m_removalNote);
    m_repositoryFailures = new QLabel(q);
    m_repositoryFailures->setObjectName(QLatin1String("RepositoryFailuresLabel"));
    m_repositoryFailures->setWordWrap(true);
    // Failure texts are shown as they are, without reading markup in them. The line breaks that
    // entering puts between them work in plain text too.
    m_repositoryFailures->setTextFormat(Qt::PlainText);
    m_repositoryFailures->hide();
    treeViewVLayout->addWidget(m_repositoryFailures);
    // A shortage is told here, where the sizes are, before the licence.
    m_spaceWidget = new SpaceWidget(m_core, true, q);
    treeViewVLayout->addWidget(m_spaceWidget);

    auto *mainStackedWidget = new QWidget(q);
    m_mainGLayout = new QGridLayout(mainStackedWidget);
    m_mainGLayout->setSpacing(10);
    m_mainGLayout->addLayout(m_checkDefaultHLayout, 0, 0);
    m_mainGLayout->addLayout(treeViewVLayout, 1, 0);
    // A row span of -1 reaches to the bottom edge, so the details stand beside both the link row
    // and the tree.
    m_mainGLayout->addLayout(m_descriptionVLayout, 0, 1, -1, 1);
    const int defaultWidth = m_core->settings().wizardDefaultWidth();
    // A default width of 800 reserves 200 pixels for the details. At 400 the quarter is 100, which
    // is also the value for anything smaller, so the column never gets less than 100.
    m_mainGLayout->setColumnMinimumWidth(1, defaultWidth >= 400 ? defaultWidth / 4 : 100);
    m_mainGLayout->setColumnStretch(0, 3);
    m_mainGLayout->setColumnStretch(1, 0);
    // A margin of -1 leaves that side to the style; just the left one is removed, where the page
    // list stands.
    if (m_core->settings().wizardShowPageList())
        m_mainGLayout->setContentsMargins(0, -1, -1, -1);

    m_stackedLayout = new QStackedLayout(q);
    // The order counts: updateWidgetVisibility picks the tree as index 0 and the busy view as
    // index 1.
    m_stackedLayout->addWidget(mainStackedWidget);
    m_stackedLayout->addWidget(progressStackedWidget);
    m_stackedLayout->setCurrentIndex(0);

    connect(m_searchLineEdit, &QLineEdit::textChanged,
            this, &ComponentSelectionPagePrivate::setSearchPattern);
    // Clearing a field that held text emits textChanged, so a search left from the last visit is
    // undone through setSearchPattern.
    connect(q, &PackageManagerPage::entered, m_searchLineEdit, &QLineEdit::clear);
    // Both models stay connected for the life of the page, whichever of them updateTreeView makes
    // the current one.
    connect(m_allModel, &ComponentModel::checkStateChanged,
            this, &ComponentSelectionPagePrivate::onModelStateChanged);
    connect(m_updaterModel, &ComponentModel::checkStateChanged,
            this, &ComponentSelectionPagePrivate::onModelStateChanged);
    connect(m_core, &PackageManagerCore::metaJobProgress,
            this, &ComponentSelectionPagePrivate::onProgressChanged);
    connect(m_core, &PackageManagerCore::metaJobInfoMessage,
            this, &ComponentSelectionPagePrivate::setMessage);
    connect(m_core, &PackageManagerCore::metaJobTotalProgress,
            this, &ComponentSelectionPagePrivate::setTotalProgress);
}

ComponentSelectionPagePrivate::~ComponentSelectionPagePrivate() = default;

void ComponentSelectionPagePrivate::setAdvancedTitleVisibility()
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // page is not on screen, and entering may run before it is.
    m_advancedLabel->setVisible(!m_createOfflinePushButton->isHidden()
                                || !m_vmpkPushButton->isHidden());
}

void ComponentSelectionPagePrivate::showCreateOfflineInstallerButton(bool show)
{
    // The argument is one condition of several: true shows the button only if creating is allowed,
    // the core is an installer and it is not limited to offline use. False hides it in every case.
    m_createOfflinePushButton->setVisible(show && m_allowCreateOfflineInstaller
                                          && m_core->isInstaller() && !m_core->isOfflineOnly());
    setAdvancedTitleVisibility();
}

void ComponentSelectionPagePrivate::showCompressedRepositoryButton()
{
    // This method never hides the button; that is left to hideCompressedRepositoryButton, which
    // leaving calls.
    if (m_core->allowCompressedRepositoryInstall())
        m_vmpkPushButton->setVisible(true);
    setAdvancedTitleVisibility();
}

void ComponentSelectionPagePrivate::hideCompressedRepositoryButton()
{
    m_vmpkPushButton->setVisible(false);
    setAdvancedTitleVisibility();
}

void ComponentSelectionPagePrivate::showRepositoryCategories()
{
    // The page can be entered many times, but the box is built once. Later visits find it as the
    // user left it, with its connections in place.
    if (m_categoryComboBox)
        return;
    m_categoryComboBox = new CategoryComboBox(ComponentSelectionPage::tr("Show"), q);
    m_categoryComboBox->setObjectName(QLatin1String("CategoryGroupBox"));
    m_checkDefaultHLayout->addWidget(m_categoryComboBox);
    const QMap<QString, RepositoryCategory> categories
        = m_core->settings().organizedRepositoryCategories();
    for (const RepositoryCategory &category : categories)
        m_categoryComboBox->addCheckableItem(category.displayname(), category.tooltip(),
                                             category.isEnabled());
    // No entry is current at first. The connections follow after the filling and this reset, so
    // neither of them starts a fetch.
    m_categoryComboBox->setCurrentIndex(-1);
    connect(m_categoryComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged),
            m_categoryComboBox, &CategoryComboBox::updateCheckbox);
    connect(m_categoryComboBox, &CheckableComboBox::currentIndexesChanged,
            this, &ComponentSelectionPagePrivate::fetchRepositoryCategories);
}

// With its header shown the list is never narrower than its columns, each
// as wide as its contents: the rest of the window gives way instead of the
// list scrolling sideways, as long as the window fits its screen. Past
// that the columns give way: their texts are elided and the list scrolls.
void ComponentSelectionPagePrivate::fitTreeToColumns()
{
    // The minimum of an earlier visit is dropped first. Otherwise it would remain when the header
    // is hidden, and would count into the page's own minimum that is read below.
    m_treeView->setMinimumWidth(0);
    if (m_treeView->isHeaderHidden())
        return;
    const QHeaderView *header = m_treeView->header();
    int columns = 0;
    for (int column = 0; column < header->count(); ++column) {
        // The larger value is taken: a section may be wider than its hint, or may have been
        // dragged narrower than its contents.
        if (!header->isSectionHidden(column))
            columns += qMax(header->sectionSize(column), header->sectionSizeHint(column));
    }
    // Columns of 600 in all, a frame of 1 on each side and a scroll bar of 15 make 617. The scroll
    // bar is counted whether or not it is showing, so its appearance does not cover a column.
    int wanted = columns + 2 * m_treeView->frameWidth() + m_treeView->verticalScrollBar()->sizeHint().width();
    if (PackageManagerGui *wizard = q->gui()) {
        // The pages share one frame: what the window takes beside it, less
        // what the side bar can give up, and what the page takes beside the
        // list at its least.
        const QWidget *shown = wizard->currentPage() ? wizard->currentPage() : q;
        int beside = wizard->width() - shown->width();
        if (const QWidget *side = wizard->sideWidget())
            beside -= qMax(0, side->width() - side->minimumSizeHint().width());
        const int least = m_treeView->minimumSizeHint().width();
        const int onPage = q->minimumSizeHint().width() - least;
        // With 617 wanted, a largest window of 1000, 200 beside the page and 250 beside the list,
        // 550 are left and become the minimum. The list's own least width is the floor, even where
        // the window has less room than that.
        wanted = qMin(wanted, qMax(least, wizard->largestSize().width() - beside - onPage));
    }
    m_treeView->setMinimumWidth(wanted);
}

void ComponentSelectionPagePrivate::updateTreeView()
{
    m_checkDefault->setEnabled(!(m_core->isUpdater() || m_core->isUninstaller()));
    // On a later visit the view keeps its selection model if its model did not change. A second
    // connection beside the old one would then run currentSelectedChanged twice for each move.
    if (m_currentChangedConnection)
        disconnect(m_currentChangedConnection);

    m_currentModel = m_core->isUpdater() ? m_updaterModel : m_allModel;
    // Setting the same source again would reset the filter and make the view
    // lay out every row anew; closing the tree starts each visit alike.
    if (m_proxyModel->sourceModel() != m_currentModel)
        m_proxyModel->setSourceModel(m_currentModel);
    if (m_treeView->model() != m_proxyModel)
        m_treeView->setModel(m_proxyModel);
    // Runs after both models are in place, because the default rows are looked up in the current
    // model and mapped through the proxy. Closing comes before expandDefault, so rows that stay
    // open are not closed and opened again.
    closeOtherRows();
    m_treeView->scrollToTop();
    expandDefault();

    QHeaderView *header = m_treeView->header();
    const bool installer = m_core->isInstaller();
    // An installer gets no header and no columns from 2 on. The other modes show the header and
    // fit each column to its contents. The setting decides about column 1 in both cases.
    if (m_core->settings().installActionColumnVisible()) {
        m_treeView->showColumn(1);
        if (installer) {
            m_treeView->setHeaderHidden(true);
            for (int column = 2; column < ColumnCount; ++column)
                m_treeView->hideColumn(column);
            // The last visible section would otherwise stretch as well and compete with column 0
            // for the spare width.
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        } else {
            m_treeView->setHeaderHidden(false);
            header->setStretchLastSection(true);
            // Set before the widths: a section in Stretch or ResizeToContents mode is sized by the
            // header and takes no width from a caller, nor can the user drag it.
            header->setSectionResizeMode(0, QHeaderView::Interactive);
            header->setSectionResizeMode(1, QHeaderView::Interactive);
            for (int column = 0; column < ColumnCount; ++column)
                m_treeView->resizeColumnToContents(column);
        }
    } else {
        m_treeView->hideColumn(1);
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        if (installer) {
            m_treeView->setHeaderHidden(true);
            for (int column = 2; column < ColumnCount; ++column)
                m_treeView->hideColumn(column);
        } else {
            m_treeView->setHeaderHidden(false);
            header->setStretchLastSection(true);
            for (int column = 0; column < ColumnCount; ++column)
                m_treeView->resizeColumnToContents(column);
        }
    }

    // Comes after the columns have their modes and widths, since these are what it adds up.
    fitTreeToColumns();

    bool hasChildren = false;
    const int rows = m_currentModel->rowCount();
    // The first top-level row with children settles it. A flat list does without the space for
    // expand arrows at its left edge.
    for (int row = 0; row < rows && !hasChildren; ++row)
        hasChildren = m_currentModel->hasChildren(m_currentModel->index(row, 0));
    m_treeView->setRootIsDecorated(hasChildren);

    // Connected after setModel, which gives the view a new selection model, and before the first
    // row is made current, so that its description appears when the current row changes by that.
    m_currentChangedConnection = connect(m_treeView->selectionModel(),
        &QItemSelectionModel::currentChanged, this,
        &ComponentSelectionPagePrivate::currentSelectedChanged);
    m_treeView->setCurrentIndex(m_proxyModel->index(0, 0));
}

// Closes the open rows that expandDefault would not open, one by one: closing
// the whole tree would lay out every row again.
void ComponentSelectionPagePrivate::closeOtherRows()
{
    // A copy is walked because collapse emits collapsed, and the slot for that removes the row
    // from m_expandedRows in the middle of the loop.
    const QSet<QPersistentModelIndex> open = m_expandedRows;
    const QList<QModelIndex> defaults = defaultExpandedIndexes();
    for (const QPersistentModelIndex &index : open) {
        // The row has gone from the model, so there is nothing to collapse and no signal to
        // expect; the entry is just forgotten.
        if (!index.isValid())
            m_expandedRows.remove(index);
        else if (!defaults.contains(index))
            m_treeView->collapse(index);
    }
}

QList<QModelIndex> ComponentSelectionPagePrivate::defaultExpandedIndexes()
{
    // The names are looked for again only after a component changed.
    const quint64 generation = ComponentModelHelper::stateGeneration();
    // The flag covers the first call, when no generation has been stored that could be compared.
    if (!m_expandedNamesKnown || generation != m_expandedNamesGeneration) {
        m_expandedNames.clear();
        const QList<Component *> components = m_core->components(PackageManagerCore::Root
            | PackageManagerCore::Descendants | PackageManagerCore::Dependencies
            | PackageManagerCore::Replacements);
        for (const Component *component : components) {
            if (component->isExpandedByDefault())
                m_expandedNames.append(component->treeName());
        }
        m_expandedNamesGeneration = generation;
        m_expandedNamesKnown = true;
    }
    // The first row is opened whether or not its component asks for it. With no rows the index is
    // invalid, and the view ignores that.
    QList<QModelIndex> indexes = { m_proxyModel->index(0, 0) };
    for (const QString &name : std::as_const(m_expandedNames)) {
        const QModelIndex index = m_currentModel->indexFromComponentName(name);
        // A row that the proxy filters out maps to an invalid index. That does no harm: expand
        // ignores it, and closeOtherRows merely compares against the list.
        if (index.isValid())
            indexes.append(m_proxyModel->mapFromSource(index));
    }
    return indexes;
}

void ComponentSelectionPagePrivate::expandDefault()
{
    const QList<QModelIndex> indexes = defaultExpandedIndexes();
    for (const QModelIndex &index : indexes)
        m_treeView->expand(index);
}

void ComponentSelectionPagePrivate::expandSearchResults()
{
    // Fixed sections keep the view from measuring every row as it expands.
    storeHeaderResizeModes();
    const QModelIndexList accepted = m_proxyModel->directlyAcceptedIndexes();
    for (const QModelIndex &index : accepted) {
        // Just the parents are opened, enough to bring the match into view; the matching row
        // itself is left as it is.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
            // After the collapseAll in setSearchPattern, an open parent was opened for an earlier
            // match, whose walk went on upwards. With matches A.B.C and A.B.D the first opens A.B
            // and A, and the second stops at A.B.
            if (m_treeView->isExpanded(parent))
                break;
            m_treeView->expand(parent);
        }
    }
    restoreHeaderResizeModes();
}

// Has to be paired with restoreHeaderResizeModes. A second call before that would record Fixed as
// the mode to go back to, and the columns would stay frozen.
void ComponentSelectionPagePrivate::storeHeaderResizeModes()
{
    QHeaderView *header = m_treeView->header();
    m_headerStretchLastSection = header->stretchLastSection();
    for (int column = 0; column < ColumnCount; ++column)
        m_headerResizeModes.insert(column, header->sectionResizeMode(column));
    header->setStretchLastSection(false);
    for (int column = 0; column < ColumnCount; ++column)
        header->setSectionResizeMode(column, QHeaderView::Fixed);
}

void ComponentSelectionPagePrivate::restoreHeaderResizeModes()
{
    QHeaderView *header = m_treeView->header();
    header->setStretchLastSection(m_headerStretchLastSection);
    for (int column = 0; column < ColumnCount; ++column)
        header->setSectionResizeMode(column, m_headerResizeModes.value(column, QHeaderView::Interactive));
}

void ComponentSelectionPagePrivate::currentSelectedChanged(const QModelIndex &current)
{
    // Without a current row the last description stays on show.
    if (!current.isValid() || !current.model())
        return;
    // The text is read from column 0 of the row, so the description is the same whichever cell of
    // the row was picked.
    m_descriptionLabel->setText(m_proxyModel->data(m_proxyModel->index(current.row(), 0,
        current.parent()), Qt::ToolTipRole).toString());
}

void ComponentSelectionPagePrivate::selectAll()
{
    // Just the model is changed here. Recalculating and updating the links follow in
    // onModelStateChanged, which the model's signal reaches.
    m_currentModel->setCheckedState(ComponentModel::AllChecked);
}

void ComponentSelectionPagePrivate::deselectAll()
{
    m_currentModel->setCheckedState(ComponentModel::AllUnchecked);
}

void ComponentSelectionPagePrivate::selectDefault()
{
    m_currentModel->setCheckedState(ComponentModel::DefaultChecked);
}

// True brings up the busy view, false the tree. While it is busy, the archive button and the
// wizard's Next and Back are disabled, so that no second archive fetch starts and the page is not
// left in the middle of one.
void ComponentSelectionPagePrivate::updateWidgetVisibility(bool show)
{
    m_stackedLayout->setCurrentIndex(show ? 1 : 0);
    m_vmpkPushButton->setEnabled(!show);
    setAdvancedTitleVisibility();
    if (!show)
        return;
    if (QWizard *wizard = q->wizard()) {
        if (QAbstractButton *button = wizard->button(QWizard::NextButton))
            button->setEnabled(false);
        if (QAbstractButton *button = wizard->button(QWizard::BackButton))
            button->setEnabled(false);
    }
}

// The text is the core's current error, so this has to be called right after the fetch that
// failed, before another core call can replace it.
void ComponentSelectionPagePrivate::fetchFailed() const
{
    MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
        QLatin1String("FailToFetchPackages"), ComponentSelectionPage::tr("Error"), m_core->error());
}

void ComponentSelectionPagePrivate::fetchRepositoryCategories()
{
    updateWidgetVisibility(true);
    const QStringList checked = m_categoryComboBox->checkedItems();
    // Both groups are passed on, because a category unticked since the last fetch has to be
    // disabled as well. The fetch comes after the two loops and so sees the whole choice.
    for (const QString &name : checked)
        m_core->enableRepositoryCategory(name, true);
    const QStringList unchecked = m_categoryComboBox->uncheckedItems();
    for (const QString &name : unchecked)
        m_core->enableRepositoryCategory(name, false);
    if (!m_core->fetchRemotePackagesTree())
        fetchFailed();
    // Done after a failure too, so the user gets back to the tree once the message is closed.
    updateWidgetVisibility(false);
    // After the fetch the rows are opened again to fit the field: the matches while a search is
    // active, otherwise the default rows.
    if (!m_searchLineEdit->text().isEmpty())
        expandSearchResults();
    else
        expandDefault();
}

void ComponentSelectionPagePrivate::createOfflineButtonClicked()
{
    // Set before moving on, so that the pages that follow already find the core in this mode.
    m_core->setOfflineGenerator();
    if (QWizard *wizard = q->wizard())
        wizard->next();
}

void ComponentSelectionPagePrivate::vmpkButtonClicked()
{
    const QStringList files = m_chooseArchives();
    // The busy view comes up after the repositories were added. When addVmpkRepositories returns
    // false, nothing is fetched and the last call leaves the tree on show.
    if (m_core->addVmpkRepositories(files)) {
        updateWidgetVisibility(true);
        if (!m_core->fetchCompressedPackagesTree())
            fetchFailed();
    }
    updateWidgetVisibility(false);
}

void ComponentSelectionPagePrivate::onProgressChanged(int progress)
{
    m_busyProgressBar->setValue(progress);
}

void ComponentSelectionPagePrivate::setMessage(const QString &msg)
{
    QWizard *wizard = q->wizard();
    // The core's messages can arrive while another page is current. The label takes them only on
    // this page, which is told by the object name set in its constructor.
    if (wizard && wizard->currentPage()
        && wizard->currentPage()->objectName() == QLatin1String("ComponentSelectionPage")) {
        m_busyLabel->setText(msg);
    }
}

void ComponentSelectionPagePrivate::setTotalProgress(int totalProgress)
{
    // A total above 0 turns the busy indicator into a bar that onProgressChanged fills. A total of
    // 0 brings the indicator back.
    m_busyProgressBar->setRange(0, totalProgress);
}

void ComponentSelectionPagePrivate::onModelStateChanged(ComponentModel::ModelState state)
{
    // Tested before any flag, because in a value of -1 every bit is set and each testFlag would
    // answer yes. All three links are disabled, and the results of the last calculation stay as
    // they were.
    if (state == ComponentModel::ModelState(-1)) {
        m_checkAll->setEnabled(false);
        m_uncheckAll->setEnabled(false);
        m_checkDefault->setEnabled(false);
        return;
    }

    // Entering again, or a link that changed nothing, needs no new calculation.
    m_componentsResolved = m_core->recalculateAllComponentsIfChanged();
    if (!m_componentsResolved) {
        // One message is shown: the error of the installation list goes first, that of the removal
        // list is used when the first is empty.
        const QString error = !m_core->componentsToInstallError().isEmpty()
            ? m_core->componentsToInstallError() : m_core->componentsToUninstallError();
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("CalculateComponentsError"), ComponentSelectionPage::tr("Error"), error,
            QMessageBox::Ok);
    }

    // The check reports to the indicator; Next waits for enough space.
    m_spaceShort = m_componentsResolved && !m_core->isUninstaller() && !m_core->checkAvailableSpace();

    // A selection that differs from the default counts as modified, and this is also what enables
    // the Default or Reset link.
    const bool modified = !state.testFlag(ComponentModel::DefaultChecked);
    // Follows the calculation and the space check, because isComplete reads the results of both
    // and has to find the new ones.
    q->setModified(modified);
    // Only what cannot be unchecked is checked: "None" has nothing to do.
    if (!PackageManagerCore::noForceInstallation()
        && m_currentModel->checked() == m_currentModel->uncheckable()) {
        // With three components checked and the same three impossible to uncheck, the added flag
        // disables "None". One more checked component makes the two differ, and the link stays
        // usable.
        state |= ComponentModel::AllUnchecked;
    }
    m_checkAll->setEnabled(!state.testFlag(ComponentModel::AllChecked));
    m_uncheckAll->setEnabled(!state.testFlag(ComponentModel::AllUnchecked));
    m_checkDefault->setEnabled(modified);

    // The current row has not moved, so no currentChanged arrives; the description is read again
    // in case the new state altered it. The selection model is missing until updateTreeView has
    // given the view a model.
    if (QItemSelectionModel *selection = m_treeView->selectionModel())
        currentSelectedChanged(selection->currentIndex());
    // The notes explain the calculated lists, so they are hidden when the calculation failed.
    // updateNote makes them visible again by itself when it has lines to show.
    if (m_componentsResolved) {
        m_installationNote->updateNote();
        m_removalNote->updateNote();
    } else {
        m_installationNote->hide();
        m_removalNote->hide();
    }
    m_spaceWidget->updateSpaceRequiredText();
}

void ComponentSelectionPagePrivate::setSearchPattern(const QString &text)
{
    // The filter goes first: the rows are then closed and opened as they stand under the new
    // pattern.
    m_proxyModel->setFilterWildcard(text);
    m_treeView->collapseAll();
    if (text.isEmpty()) {
        const QModelIndex current = m_treeView->currentIndex();
        // Starts at the current row itself and goes up to the top level, so that the row found by
        // the search stays in view once the whole tree is back.
        for (QModelIndex index = current; index.isValid(); index = index.parent())
            m_treeView->expand(index);
        expandDefault();
        m_treeView->scrollTo(current, QAbstractItemView::EnsureVisible);
        // The icon shares the right end of the field with the clear button, which appears when
        // there is text. So it is shown just while the field is empty.
        m_searchLineEdit->addAction(m_searchAction, QLineEdit::TrailingPosition);
    } else {
        expandSearchResults();
        m_searchLineEdit->removeAction(m_searchAction);
    }
}

// -- page

ComponentSelectionPage::ComponentSelectionPage(PackageManagerCore *core)
    : PackageManagerPage(core)
    , d_ptr(new ComponentSelectionPagePrivate(this, core))
{
    setPixmap(QWizard::WatermarkPixmap, QPixmap());
    setObjectName(QLatin1String("ComponentSelectionPage"));
    setColoredTitle(tr("Select Components"));
    // The page already has its layout here: the private part, built in the initializer list, puts
    // the stacked layout on the page.
    if (core->settings().wizardShowPageList())
        layout()->setContentsMargins(0, -1, -1, -1);
}

ComponentSelectionPage::~ComponentSelectionPage() = default;

void ComponentSelectionPage::entering()
{
    Q_D(ComponentSelectionPage);
    PackageManagerCore *core = packageManagerCore();
    QString subTitle;
    // The order matters: the essential update is asked for first, and an updater without one falls
    // through to the last text.
    if (core->isUpdater() && core->foundEssentialUpdate()) {
        subTitle = tr("Mandatory components need to be updated first before you can select "
                      "other components to update.");
    } else if (core->isPackageManager()) {
        subTitle = tr("Select the components to install. Deselect installed components to "
                      "uninstall them.<br>Any components already installed will not be updated.");
    } else if (core->isUninstaller()) {
        subTitle = tr("Please select the components you want to uninstall.");
    } else if (core->isInstaller()) {
        subTitle = tr("Please select the components you want to install.");
    } else {
        subTitle = tr("Please select the components you want to update.");
    }
    setColoredSubTitle(subTitle);

    // What is listed lacks what the repositories that were not read offer.
    QStringList failures;
    for (const QString &failure : core->repositoryFailures())
        failures.append(tr("Cannot read the repository %1").arg(failure));
    d->m_repositoryFailures->setText(failures.join(QLatin1Char('\n')));
    d->m_repositoryFailures->setVisible(!failures.isEmpty());

    // Has to run before the next call, which reads the model that is chosen here.
    d->updateTreeView();
    // Entering changes no check state, so the model sends no signal; without this call the page
    // would show the results of an earlier visit, or none.
    d->onModelStateChanged(d->m_currentModel->checkedState());
    // The call before has set completeness by whether the selection differs from the default. An
    // installer entered with its default selection would count as incomplete by that, so the real
    // conditions replace it.
    setModified(isComplete());
    if (core->showRepositoryCategories())
        d->showRepositoryCategories();
    d->showCompressedRepositoryButton();
    // True lifts just the hiding done by leaving; the other conditions for the button still apply.
    d->showCreateOfflineInstallerButton(true);
    core->resetBinaryMarkerSupplement();
}

void ComponentSelectionPage::leaving()
{
    Q_D(ComponentSelectionPage);
    d->hideCompressedRepositoryButton();
    d->showCreateOfflineInstallerButton(false);
    // Taken from the model in use, so an updater reports the components checked in the updater
    // model.
    emit componentsSelected(d->m_currentModel->checked());
}

void ComponentSelectionPage::showEvent(QShowEvent *event)
{
    // A spontaneous event comes from the window system, as when a minimized window returns. The
    // check state is restored just when the program itself shows the page, and before the base
    // class handles the event.
    if (!event->spontaneous())
        packageManagerCore()->restoreCheckState();
    PackageManagerPage::showEvent(event);
}

bool ComponentSelectionPage::isComplete() const
{
    Q_D(const ComponentSelectionPage);
    // Nothing is recalculated here: the first two conditions are the stored results of the last
    // onModelStateChanged, the third is asked of the current model. A failed calculation, too
    // little space or no selection each keep the page incomplete.
    return d->componentsResolved() && !d->m_spaceShort && d->m_currentModel->componentsSelected();
}

bool ComponentSelectionPage::validatePage()
{
    PackageManagerCore *core = packageManagerCore();
    try {
        // The scripts are loaded when the page is validated, for the components in the calculated
        // installation order.
        core->loadComponentScripts(core->orderedComponentsToInstall(), true);
    } catch (const Error &error) {
        // The installation list is calculated again before the message appears. Returning false
        // then keeps the wizard on this page, where the selection can be changed.
        core->calculateComponentsToInstall();
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("Error"), tr("Error"), error.message());
        return false;
    }
    return true;
}

void ComponentSelectionPage::setModified(bool modified)
{
    // The value goes to setComplete whatever the caller means by modified; isComplete does not
    // read it and answers from its own conditions.
    setComplete(modified);
}

void ComponentSelectionPage::selectAll()
{
    d_func()->selectAll();
}

void ComponentSelectionPage::deselectAll()
{
    d_func()->deselectAll();
}

void ComponentSelectionPage::selectDefault()
{
    // The link in the page also resets the selection outside an installer, while this entry point
    // does nothing there.
    if (packageManagerCore()->isInstaller())
        d_func()->selectDefault();
}

void ComponentSelectionPage::selectComponent(const QString &id)
{
    packageManagerCore()->selectComponent(id);
}

void ComponentSelectionPage::deselectComponent(const QString &id)
{
    packageManagerCore()->deselectComponent(id);
}

bool ComponentSelectionPage::addVirtualComponentToUninstall(const QString &name)
{
    PackageManagerCore *core = packageManagerCore();
    const QList<Component *> all = core->components(PackageManagerCore::Root
        | PackageManagerCore::Descendants | PackageManagerCore::Dependencies
        | PackageManagerCore::Replacements);
    Component *component = PackageManagerCore::componentByName(name, all);
    // An unknown name, a component that is not installed or one that is not virtual gives false,
    // and nothing has been changed by then.
    if (!component || !component->isInstalled(QString()) || !component->isVirtual())
        return false;
    component->setCheckState(Qt::Unchecked);
    // Calculated here at once, so the core's lists take in the removal without waiting for a
    // signal of the model. The true returned below says that the component was unchecked, not how
    // the calculation went.
    core->recalculateAllComponents();
    qCDebug(lcDeveloperBuild).noquote().nospace() << "Virtual component " << name
                                                  << " was selected for uninstall by script.";
    return true;
}

void ComponentSelectionPage::setAllowCreateOfflineInstaller(bool allow)
{
    d_func()->setAllowCreateOfflineInstaller(allow);
}

} // namespace Tavlo
