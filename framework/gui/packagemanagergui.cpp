/*
 * Runs the wizard window and links it to the core. The constructor applies the settings, builds
 * the optional page list and connects the signals; after that, requests from the core arrive as
 * signals and the user's actions go back the same way. A page change passes through
 * onCurrentIdChanged, which leaves the old page, enters the new one, rebuilds the page list, fits
 * the window to the page and then runs the control script. The private m_currentId remembers the
 * page on show, since QWizard reports a change only after it has happened. Closing the window
 * normally passes through cancelButtonClicked, which may ask first.
 */
#include "packagemanagergui.h"

#include "component.h"
#include "dynamicinstallerpage.h"
#include "fileutils.h"
#include "globals.h"
#include "messageboxhandler.h"
#include "packagemanagergui_p.h"
#include "packagemanagerpage.h"
#include "settings.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

PackageManagerGui::PackageManagerGui(PackageManagerCore *core, QWidget *parent)
    : QWizard(parent)
    , d(new Private(this))
    , m_core(core)
{
    const Settings &settings = m_core->settings();
    const QString title = m_core->value(QLatin1String("Title"));
    // Anything but an installer, the uninstaller included, gets the "Maintain" title.
    setWindowTitle(m_core->isInstaller() ? tr("%1 Setup").arg(title) : tr("Maintain %1").arg(title));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QIcon(settings.installerWindowIcon()));

    if (!settings.wizardShowPageList()) {
        QString background = settings.background();
        replaceHighDpiImage(background);
        setPixmap(QWizard::BackgroundPixmap, QPixmap(background));
    }

    setWizardStyle(QWizard::ModernStyle);
    setSizeGripEnabled(true);
    // Modern style, set above, stays in force for an empty or unknown name. The comparison is
    // case-sensitive, so "mac" also leaves it at Modern.
    const QString style = settings.wizardStyle();
    if (!style.isEmpty()) {
        if (style == QLatin1String("Classic"))
            setWizardStyle(QWizard::ClassicStyle);
        else if (style == QLatin1String("Mac"))
            setWizardStyle(QWizard::MacStyle);
        else if (style == QLatin1String("Aero"))
            setWizardStyle(QWizard::AeroStyle);
    }

    // The sheet is set on the application, so it reaches message boxes and other windows too. A
    // missing or unreadable file is only logged, and the wizard opens without it.
    const QString styleSheet = settings.styleSheet();
    if (!styleSheet.isEmpty()) {
        QFile file(styleSheet);
        if (!file.exists()) {
            qCWarning(lcDeveloperBuild) << "A style sheet file is specified, but it does not exist.";
        } else if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcDeveloperBuild) << "The specified style sheet file can not be opened.";
        } else {
            qApp->setStyleSheet(QString::fromLatin1(file.readAll()));
        }
    }

    setOption(QWizard::NoBackButtonOnStartPage);
    setOption(QWizard::NoBackButtonOnLastPage);

    if (settings.wizardShowPageList())
        buildPageList();

    connectCore();

    // Keeps the texts of the six standard buttons, Back to Help, before a page can replace them;
    // defaultButtonText hands them out later.
    for (int id = QWizard::BackButton; id <= QWizard::HelpButton; ++id)
        d->m_defaultButtonText.insert(id, buttonText(QWizard::WizardButton(id)));

    m_core->setGuiObject(this);
    // Until a window is shown, frameGeometry() equals geometry() and the frame would count as 0
    // high in largestSize, so the limit is set a little later.
    QTimer::singleShot(30, this, &PackageManagerGui::setMaxSize);
}

// Both steps run before the base class destructor deletes the pages and other child widgets.
// Resetting the GUI object keeps the core from holding a pointer to a destroyed window.
PackageManagerGui::~PackageManagerGui()
{
    d->releaseComponentWidgets();
    m_core->setGuiObject(nullptr);
}

void PackageManagerGui::buildPageList()
{
    auto *side = new QWidget(this);
    side->setObjectName(QLatin1String("SideWidget"));
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);

    QString pixmapPath = m_core->settings().pageListPixmap();
    if (!pixmapPath.isEmpty()) {
        replaceHighDpiImage(pixmapPath);
        const QPixmap pixmap(pixmapPath);
        auto *label = new QLabel(side);
        label->setObjectName(QLatin1String("PageListPixmapLabel"));
        label->setPixmap(pixmap);
        // Keeps the side bar from being squeezed narrower than its picture. This width also enters
        // the side bar's minimum size hint, which fitMinimumSizeToPage reads.
        label->setMinimumWidth(pixmap.width());
        layout->addWidget(label);
    }

    m_pageListWidget = new QListWidget(side);
    m_pageListWidget->setObjectName(QLatin1String("PageListWidget"));
    // Lets the side widget's own background show through the list.
    m_pageListWidget->viewport()->setAutoFillBackground(false);
    m_pageListWidget->setFrameShape(QFrame::NoFrame);
    // 200 wide where there is room; narrower where a page needs the room,
    // down to the widest title of the list (updatePageListWidget).
    m_pageListWidget->setMaximumWidth(200);
    m_pageListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The list only shows progress: it takes neither keyboard focus nor a selection, so it is no
    // way to jump between pages.
    m_pageListWidget->setFocusPolicy(Qt::NoFocus);
    m_pageListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_pageListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pageListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_pageListWidget);

    setSideWidget(side);
}

void PackageManagerGui::connectCore()
{
    // The order matters: the wizard's own page change (6) runs before the
    // core passes the change on (7).
    connect(this, &QDialog::rejected, m_core, &PackageManagerCore::setCanceled);
    connect(this, &PackageManagerGui::interrupted, m_core, &PackageManagerCore::interrupt);
    // Queued, as are the next two, so that the page switch runs from the event loop and not inside
    // the core's call that emitted the signal.
    connect(m_core, &PackageManagerCore::installationFinished,
            this, &PackageManagerGui::showFinishedPage, Qt::QueuedConnection);
    connect(m_core, &PackageManagerCore::offlineGenerationFinished,
            this, &PackageManagerGui::showFinishedPage, Qt::QueuedConnection);
    connect(m_core, &PackageManagerCore::uninstallationFinished,
            this, &PackageManagerGui::showFinishedPage, Qt::QueuedConnection);
    // Direct connections run in the order they were made, so by the time the core hears of the new
    // page, its entering() has run and m_currentId is up to date.
    connect(this, &QWizard::currentIdChanged, this, &PackageManagerGui::onCurrentIdChanged);
    connect(this, &QWizard::currentIdChanged, m_core, &PackageManagerCore::currentPageChanged);
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked,
            this, &PackageManagerGui::finishButtonClicked);
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked,
            m_core, &PackageManagerCore::finishButtonClicked);
    // event() emits languageChanged before QWizard has handled the language event. Queuing lets
    // that handling finish first, so onLanguageChanged does not read the button texts too early.
    connect(this, &PackageManagerGui::languageChanged,
            m_core, &PackageManagerCore::languageChanged, Qt::QueuedConnection);
    connect(this, &PackageManagerGui::languageChanged,
            this, &PackageManagerGui::onLanguageChanged, Qt::QueuedConnection);
    connect(m_core, &PackageManagerCore::wizardPageInsertionRequested,
            this, &PackageManagerGui::wizardPageInsertionRequested);
    connect(m_core, &PackageManagerCore::wizardPageRemovalRequested,
            this, &PackageManagerGui::wizardPageRemovalRequested);
    connect(m_core, &PackageManagerCore::wizardWidgetInsertionRequested,
            this, &PackageManagerGui::wizardWidgetInsertionRequested);
    connect(m_core, &PackageManagerCore::wizardWidgetRemovalRequested,
            this, &PackageManagerGui::wizardWidgetRemovalRequested);
    connect(m_core, &PackageManagerCore::wizardPageWarningInsertionRequested,
            this, &PackageManagerGui::wizardPageWarningInsertionRequested);
    connect(m_core, &PackageManagerCore::wizardPageWarningRemovalRequested,
            this, &PackageManagerGui::wizardPageWarningRemovalRequested);
    connect(m_core, &PackageManagerCore::wizardPageVisibilityChangeRequested,
            this, &PackageManagerGui::wizardPageVisibilityChangeRequested, Qt::QueuedConnection);
    connect(m_core, &PackageManagerCore::setValidatorForCustomPageRequested,
            this, &PackageManagerGui::setValidatorForCustomPageRequested);
    connect(m_core, &PackageManagerCore::setAutomatedPageSwitchEnabled,
            this, &PackageManagerGui::setAutomatedPageSwitchEnabled);
    connect(this, &QWizard::customButtonClicked, this, &PackageManagerGui::onCustomButtonClicked);
}

// -- sizes

QSize PackageManagerGui::largestSize() const
{
    // Without a screen the result is Qt's own upper limit for widgets, which amounts to no limit.
    const QScreen *shown = screen();
    if (!shown)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect available = shown->availableGeometry();
    // The size limits of a window exclude its frame, so the title bar's height is taken off. With
    // 1920 by 1040 available and a frame adding 30, the result is 1920 by 1010.
    const int frameExtra = frameGeometry().height() - geometry().height();
    return QSize(available.width(), available.height() - frameExtra);
}

void PackageManagerGui::setMaxSize()
{
    if (screen())
        setMaximumSize(largestSize());
}

void PackageManagerGui::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored; the size the user has chosen by then must stay.
    if (!event->spontaneous()) {
        // In the enum's order this comparison picks Classic and Modern, and leaves out Mac and
        // Aero.
        if (wizardStyle() < QWizard::MacStyle) {
            // Keeps the header the same height on every page.
            const QList<int> ids = pageIds();
            for (int id : ids) {
                if (page(id)->subTitle().isEmpty())
                    page(id)->setSubTitle(QLatin1String(" "));
            }
        }
        const Settings &settings = m_core->settings();
        const int minimumWidth = settings.wizardMinimumWidth();
        int minimumHeight = settings.wizardMinimumHeight();
        // With both heights unset and a default width of 900, the minimum becomes 900 * 2 / 3 =
        // 600: a window 480 high is enlarged to 600, while one already 650 high keeps 650 as its
        // minimum.
        if (!minimumHeight && !settings.wizardDefaultHeight()) {
            // Without a configured height the window takes the proportions
            // of its default width, so that the maintenance tool, whose first
            // page asks for little room, opens as large as the installer.
            minimumHeight = qMax(height(), settings.wizardDefaultWidth() * 2 / 3);
            if (height() < minimumHeight)
                resize(width(), minimumHeight);
        }
        // Zero means not configured; the current size then becomes the lower bound.
        setMinimumSize(minimumWidth ? minimumWidth : width(),
                       minimumHeight ? minimumHeight : height());
        // Has to follow the configured minimum, which it only raises. The default size is applied
        // afterwards, and only where the minimum is still below it: with a default width of 800, a
        // minimum of 640 gives 800, while one of 820 is left alone.
        fitMinimumSizeToPage();
        if (minimumSize().width() < settings.wizardDefaultWidth())
            resize(settings.wizardDefaultWidth(), height());
        if (minimumSize().height() < settings.wizardDefaultHeight())
            resize(width(), settings.wizardDefaultHeight());
    }
    QWizard::showEvent(event);
    // Queued so that the show event is finished before an error box can open and close the wizard.
    QMetaObject::invokeMethod(this, &PackageManagerGui::dependsOnLocalInstallerBinary,
                              Qt::QueuedConnection);
}

// What a page needs (a list's columns, a row of links) is never cut: the
// window's minimum grows to the layout's; it never shrinks below the
// configured one, and never grows past the screen (the page's parts give
// way there: a list's columns scroll).
void PackageManagerGui::fitMinimumSizeToPage()
{
    QWizardPage *shown = currentPage();
    if (!shown || !shown->layout())
        return;
    // Applies pending layout changes first, such as those made by the page's entering(); otherwise
    // the sizes read below could be stale.
    shown->layout()->activate();
    // Spare room counts as 0, not as a negative lack. A page that needs 700 by 400 and has 600 by
    // 450 lacks 100 by 0. If the side bar is 200 wide and can shrink to 140, it covers 60 of that,
    // so a window 800 wide gets a minimum width of 840.
    QSize lacking = (shown->minimumSizeHint() - shown->size()).expandedTo(QSize(0, 0));
    // What the side bar can give up is not needed from the window.
    if (QWidget *side = sideWidget())
        lacking.rwidth() = qMax(0, lacking.width() - (side->width() - side->minimumSizeHint().width()));
    const QSize largest = largestSize();
    if (lacking.width() != 0 || lacking.height() != 0)
        setMinimumSize(minimumSize().expandedTo(size() + lacking).boundedTo(largest));
    if (width() > largest.width() || height() > largest.height())
        resize(size().boundedTo(largest));
}

void PackageManagerGui::dependsOnLocalInstallerBinary()
{
    if (m_core->settings().dependsOnLocalInstallerBinary() && !m_core->localInstallerBinaryUsed()) {
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("Installer_Needs_To_Be_Local_Error"), tr("Error"),
            tr("It is not possible to install from network location.\n"
               "Please copy the installer to a local drive"), QMessageBox::Ok);
        // The installation cannot go on, so the window closes without the question that reject()
        // would ask.
        rejectWithoutPrompt();
    }
}

bool PackageManagerGui::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        emit languageChanged();
    return QWizard::event(event);
}

void PackageManagerGui::onLanguageChanged()
{
    // The stored texts are in the previous language and have to be read again.
    d->m_defaultButtonText.clear();
    for (int id = QWizard::BackButton; id <= QWizard::HelpButton; ++id)
        d->m_defaultButtonText.insert(id, buttonText(QWizard::WizardButton(id)));
}

// -- page changes and the page list

void PackageManagerGui::onCurrentIdChanged(int newId)
{
    // QWizard has already switched, so currentId() would give the new page; the old one is known
    // only from m_currentId. If there is no old page, or it is of another class, the cast gives
    // null and the leaving step is skipped.
    const int oldId = d->m_currentId;
    if (auto *oldPage = qobject_cast<PackageManagerPage *>(page(oldId))) {
        oldPage->leaving();
        emit oldPage->left();
    }
    // Set before entering() and before the list is rebuilt, because updatePageListWidget picks the
    // bold row by it.
    d->m_currentId = newId;
    if (auto *newPage = qobject_cast<PackageManagerPage *>(page(newId))) {
        newPage->entering();
        // The list and the size follow entering(), which may change the page's title and contents.
        // Listeners to entered() and the control script then meet a page that is already set up
        // and fitted.
        updatePageListWidget();
        fitMinimumSizeToPage();
        emit newPage->entered();
    }
    executeControlScript(newId);
    emit currentPageChanged(oldId, newId);
}

namespace {

// Takes the first of three sources that gives a text: the page's own list title, its title
// stripped of HTML, or its object name split into words.
QString pageListText(const PackageManagerPage *page)
{
    QString text = page->pageListTitle();
    if (text.isEmpty() && !page->title().isEmpty())
        text = QTextDocumentFragment::fromHtml(page->title()).toPlainText().trimmed();
    if (text.isEmpty()) {
        // "LicenseAgreementPage" loses "Page" and becomes "License Agreement" through the first
        // pattern. The second is for runs of capitals: "UseHTTPServer" turns into "UseHTTP Server"
        // first and then into "Use HTTP Server".
        static const QRegularExpression word(QLatin1String("(.)([A-Z][a-z]+)"));
        static const QRegularExpression join(QLatin1String("([a-z0-9])([A-Z])"));
        text = page->objectName();
        text.remove(QLatin1String("Page"), Qt::CaseInsensitive);
        text.replace(word, QLatin1String("\\1 \\2"));
        text.replace(join, QLatin1String("\\1 \\2"));
    }
    return text;
}

} // namespace

void PackageManagerGui::updatePageListWidget()
{
    if (!m_pageListWidget)
        return;
    // The list is rebuilt from scratch on each page change, so pages added, removed, hidden or
    // renamed in between are picked up. The rows follow the page ids.
    m_pageListWidget->clear();
    const QList<int> ids = pageIds();
    for (int id : ids) {
        const auto *listed = qobject_cast<const PackageManagerPage *>(page(id));
        if (!listed || !listed->showOnPageList())
            continue;
        auto *item = new QListWidgetItem(pageListText(listed), m_pageListWidget);
        // Rows are 30 high; the width of 0 keeps a long title from widening the contents.
        item->setSizeHint(QSize(0, 30));
        if (id == d->m_currentId) {
            QFont font = item->font();
            font.setWeight(QFont::Bold);
            item->setFont(font);
            m_pageListWidget->scrollToItem(item);
        } else {
            // Disabling the other rows greys them out, which sets off the current page.
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
    // The side bar gives way to a page down to its widest title, in bold.
    QFont bold = m_pageListWidget->font();
    // Titles are measured in bold although only one row is bold at a time. This way the minimum
    // width does not change with the current page, and no title is cut when its turn comes.
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (int row = 0; row < m_pageListWidget->count(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(m_pageListWidget->item(row)->text()));
    // With a widest title of 110 and no spacing, the minimum is 126. The cap of 200 matches the
    // maximum width set in buildPageList; a title 230 wide would otherwise push the minimum above
    // it.
    m_pageListWidget->setMinimumWidth(qMin(200, widest + 2 * m_pageListWidget->spacing() + 16));
}

QWidget *PackageManagerGui::pageById(int id) const
{
    return page(id);
}

QWidget *PackageManagerGui::currentPageWidget() const
{
    return currentPage();
}

// Finds only pages derived from PackageManagerPage. If two share a name, the one with the lowest
// id is returned; if none matches, the result is null and callers have to check for it.
QWidget *PackageManagerGui::pageByObjectName(const QString &name) const
{
    const QList<int> ids = pageIds();
    for (int id : ids) {
        auto *found = qobject_cast<PackageManagerPage *>(page(id));
        if (found && found->objectName() == name)
            return found;
    }
    qCDebug(lcDeveloperBuild).noquote() << "No page found for object name" << name;
    return nullptr;
}

QWidget *PackageManagerGui::pageWidgetByObjectName(const QString &name) const
{
    QWidget *found = pageByObjectName(name);
    if (!found) {
        qCDebug(lcDeveloperBuild).noquote() << "No page found for object name" << name;
        return nullptr;
    }
    // A script-defined page stands for the form it shows.
    if (auto *dynamicPage = qobject_cast<DynamicInstallerPage *>(found))
        return dynamicPage->widget();
    return found;
}

void PackageManagerGui::setWizardPageButtonText(int pageId, int buttonId, const QString &buttonText)
{
    if (auto *target = qobject_cast<PackageManagerPage *>(page(pageId)))
        target->setButtonText(QWizard::WizardButton(buttonId), buttonText);
}

// -- buttons

QString PackageManagerGui::defaultButtonText(int wizardButton) const
{
    // Gives an empty string for the custom buttons, since only Back to Help are stored.
    return d->m_defaultButtonText.value(wizardButton);
}

// Both clickButton by id and isButtonEnabled go through this mapping, so a script that asks about
// a button and then clicks it reaches the same one. The result can be null.
QAbstractButton *PackageManagerGui::mappedButton(int wizardButton) const
{
    // On the package manager's and updater's finished page Finish is Cancel.
    if (wizardButton == QWizard::FinishButton && currentId() == PackageManagerCore::InstallationFinished
        && !m_core->isInstaller() && !m_core->isUninstaller()) {
        wizardButton = QWizard::CancelButton;
    }
    QAbstractButton *found = button(QWizard::WizardButton(wizardButton));
    if (!found) {
        qCWarning(lcDeveloperBuild).noquote()
            << "Button with type:" << d->buttonType(wizardButton) << "not found!";
    }
    return found;
}

void PackageManagerGui::clickButton(int wizardButton, int delayInMs)
{
    // The button is chosen now, not when the delay is over, so a page change in between does not
    // alter the target. As the timer's context object, a button deleted meanwhile simply gets no
    // click.
    if (QAbstractButton *target = mappedButton(wizardButton))
        QTimer::singleShot(delayInMs, target, &QAbstractButton::click);
}

void PackageManagerGui::clickButton(const QString &objectName, int delayInMs) const
{
    // Searches the whole window, nested widgets included, for a push button of that name. The swap
    // of Finish for Cancel does not apply here.
    if (auto *target = findChild<QPushButton *>(objectName)) {
        QTimer::singleShot(delayInMs, target, &QAbstractButton::click);
        return;
    }
    qCWarning(lcDeveloperBuild).noquote() << "Button with objectname:" << objectName << "not found!";
}

bool PackageManagerGui::isButtonEnabled(int wizardButton)
{
    QAbstractButton *target = mappedButton(wizardButton);
    return target && target->isEnabled();
}

void PackageManagerGui::updateButtonLayout()
{
    // Each button has a fixed slot, and slots left at NoButton are dropped at the end, so the
    // order holds whatever is switched on. With only the first custom button and Cancel on the
    // right, the row is Custom 1, stretch, Back, Next, Commit, Finish, Cancel.
    QVector<QWizard::WizardButton> buttons(12, QWizard::NoButton);
    if (options() & QWizard::HaveHelpButton)
        buttons[(options() & QWizard::HelpButtonOnRight) ? 11 : 0] = QWizard::HelpButton;
    buttons[1] = QWizard::Stretch;
    // The stretch moves one slot on, so the custom button stays at the left edge and the others
    // are pushed right.
    if (options() & QWizard::HaveCustomButton1) {
        buttons[1] = QWizard::CustomButton1;
        buttons[2] = QWizard::Stretch;
    }
    if (options() & QWizard::HaveCustomButton2)
        buttons[3] = QWizard::CustomButton2;
    if (options() & QWizard::HaveCustomButton3)
        buttons[4] = QWizard::CustomButton3;
    if (!(options() & QWizard::NoCancelButton))
        buttons[(options() & QWizard::CancelButtonOnLeft) ? 5 : 10] = QWizard::CancelButton;
    buttons[6] = QWizard::BackButton;
    buttons[7] = QWizard::NextButton;
    buttons[8] = QWizard::CommitButton;
    buttons[9] = QWizard::FinishButton;

    setOption(QWizard::NoBackButtonOnLastPage, true);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    buttons.removeAll(QWizard::NoButton);
    // An explicit layout replaces the one QWizard derives from its options, so a later option
    // change shows only after this method runs again.
    setButtonLayout(buttons.toList());
}

void PackageManagerGui::applySettingsButton(bool show)
{
    if (d->m_showSettingsButton == show)
        return;
    // The option comes first, because updateButtonLayout reads it to decide whether the button
    // gets a slot.
    setOption(QWizard::HaveCustomButton1, show);
    setButtonText(QWizard::CustomButton1, tr("&Settings"));
    button(QWizard::CustomButton1)->setToolTip(
        tr("Specify proxy settings and configure repositories for add-on components."));
    updateButtonLayout();
    d->m_showSettingsButton = show;
}

void PackageManagerGui::showSettingsButton(bool show)
{
    // Storing the choice makes requestSettingsButtonByInstaller ignore later requests. "0" counts
    // as a choice just as "1" does, since only an empty value leaves the decision to the page.
    m_core->setValue(QLatin1String("ShowSettingsButton"), show ? QLatin1String("1")
                                                               : QLatin1String("0"));
    applySettingsButton(show);
}

void PackageManagerGui::requestSettingsButtonByInstaller(bool request)
{
    // An explicit choice wins over what the page asks for.
    if (!m_core->value(QLatin1String("ShowSettingsButton")).isEmpty())
        return;
    applySettingsButton(request);
}

void PackageManagerGui::setSettingsButtonEnabled(bool enable)
{
    if (QAbstractButton *settingsButton = button(QWizard::CustomButton1))
        settingsButton->setEnabled(enable);
}

void PackageManagerGui::onCustomButtonClicked(int which)
{
    if (which == QWizard::CustomButton1 && d->m_showSettingsButton)
        emit settingsButtonClicked();
}

// -- cancelling and finishing

void PackageManagerGui::reject()
{
    // QDialog sends the Escape key here too, so it leads to the same question as Cancel. Code that
    // really means to close calls QDialog::reject() by its qualified name, which avoids coming
    // back here.
    cancelButtonClicked();
}

void PackageManagerGui::rejectWithoutPrompt()
{
    // Still emits rejected(), so the core's setCanceled runs as it does after a confirmed quit.
    QDialog::reject();
}

void PackageManagerGui::cancelButtonClicked()
{
    const int id = currentId();
    // On the first and the finished page no work is in progress, so the window closes without a
    // question.
    if (id == PackageManagerCore::Introduction || id == PackageManagerCore::InstallationFinished) {
        m_core->setNeedsHardRestart(false);
        QDialog::reject();
        return;
    }

    const auto *current = qobject_cast<const PackageManagerPage *>(currentPage());
    const PackageManagerCore::Status status = m_core->status();
    // Interrupting makes sense only on a page that allows it and while the core has neither been
    // cancelled nor failed. Otherwise the same click asks about quitting the program.
    const bool interrupt = current && current->isInterruptible()
        && status != PackageManagerCore::Canceled && status != PackageManagerCore::Failure;
    QString question;
    if (interrupt) {
        question = m_core->isUninstaller() ? tr("Do you want to cancel the removal process?")
                                           : tr("Do you want to cancel the installation process?");
    } else if (m_core->isInstaller()) {
        question = tr("Do you want to quit the installer application?");
    } else if (m_core->isUninstaller()) {
        question = tr("Do you want to quit the uninstaller application?");
    } else {
        question = tr("Do you want to quit the maintenance application?");
    }

    // What the user decides about must not finish meanwhile: a download
    // waits for the answer, and Yes then stops it where it is.
    if (interrupt)
        m_core->setDownloadsHeld(true);
    const QMessageBox::StandardButton answer = MessageBoxHandler::question(
        MessageBoxHandler::currentBestSuitParent(), QLatin1String("cancelInstallation"),
        tr("%1 Question").arg(m_core->value(QLatin1String("Title"))), question,
        QMessageBox::Yes | QMessageBox::No);
    // Yes to an interruption only tells the core to stop and leaves the window open; Yes to
    // quitting closes it.
    if (answer == QMessageBox::Yes) {
        if (interrupt)
            emit interrupted();
        else
            QDialog::reject();
    }
    // The hold is lifted after either answer, but only once interrupted() has been emitted, so on
    // Yes the core is told to stop before downloads may go on.
    if (interrupt)
        m_core->setDownloadsHeld(false);
}

void PackageManagerGui::showFinishedPage()
{
    // Without automatic switching the user stays on the page and moves on by hand; Cancel is
    // switched off because the work is already done.
    if (d->m_autoSwitchPage)
        next();
    else
        button(QWizard::CancelButton)->setEnabled(false);
}

// -- switches

void PackageManagerGui::setModified(bool value)
{
    d->m_modified = value;
}

void PackageManagerGui::setSilent(bool silent)
{
    d->m_silent = silent;
    setVisible(!silent);
}

bool PackageManagerGui::isSilent() const
{
    return d->m_silent;
}

void PackageManagerGui::setTextItems(QObject *object, const QStringList &items)
{
    // The model belongs to the object, and a model an earlier call gave it
    // goes, so that repeated calls do not pile models up.
    if (auto *comboBox = qobject_cast<QComboBox *>(object)) {
        // The box deletes a model it is the parent of itself.
        comboBox->setModel(new QStringListModel(items, comboBox));
        return;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(object)) {
        // Guarded pointers, because replacing the model can destroy the old objects; they then
        // read as null and the deletes below do nothing.
        QPointer<QAbstractItemModel> old = view->model();
        QPointer<QItemSelectionModel> oldSelection = view->selectionModel();
        view->setModel(new QStringListModel(items, view));
        // A view does not delete its former selection model when it gets a new model, so it has to
        // be removed here.
        delete oldSelection;
        // Only a string list model parented to this view is deleted. One owned elsewhere may still
        // serve other views and stays.
        if (qobject_cast<QStringListModel *>(old) && old->parent() == view)
            delete old;
        return;
    }
    // A null object ends up here too, since both casts give null for it, and is logged as "null".
    qCWarning(lcDeveloperBuild).noquote() << "Cannot set text items on object of type"
                                          << (object ? object->metaObject()->className()
                                                     : "null") << ".";
}

} // namespace Tavlo
