/*
 * Lets the user type or browse for the installation directory and has the core judge it. Both ways
 * of input end in the line edit, whose changes start a timer; when it fires, the wizard calls
 * isComplete(), which shows the core's warning or announces the directory. Next judges the path
 * once more without waiting, and only leaving() stores it in the core.
 */
#include "targetdirectorypage.h"

#include "packagemanagercore.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QVariant>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

TargetDirectoryPage::TargetDirectoryPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setPixmap(QWizard::WatermarkPixmap, QPixmap());
    setObjectName(QLatin1String("TargetDirectoryPage"));
    setColoredTitle(tr("Installation Folder"));

    auto *layout = new QVBoxLayout(this);

    auto *msgLabel = new QLabel(this);
    msgLabel->setWordWrap(true);
    msgLabel->setObjectName(QLatin1String("MessageLabel"));
    msgLabel->setText(tr("Please specify the directory where %1 will be installed.")
                          .arg(productName()));
    layout->addWidget(msgLabel);

    // The wizard asks isComplete() again when the typing has paused.
    m_textChangeTimer.setSingleShot(true);
    // Each change restarts the timer. With a delay of 200 ms, keys pressed at 0, 150 and 300 ms
    // lead to a single judgement at 500 ms.
    m_textChangeTimer.setInterval(JudgeDelay);
    connect(&m_textChangeTimer, &QTimer::timeout, this, &QWizardPage::completeChanged);

    auto *hlayout = new QHBoxLayout;
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QLatin1String("TargetDirectoryLineEdit"));
    // QTimer::start is overloaded; the cast picks the one without an argument.
    connect(m_lineEdit, &QLineEdit::textChanged,
            &m_textChangeTimer, static_cast<void (QTimer::*)()>(&QTimer::start));
    hlayout->addWidget(m_lineEdit);

    auto *browseButton = new QPushButton(this);
    browseButton->setObjectName(QLatin1String("BrowseDirectoryButton"));
    browseButton->setText(tr("B&rowse..."));
    browseButton->setToolTip(tr("Browse file system to choose the installation directory."));
    // Set after the text, because setText() replaces the shortcut with the mnemonic found in it.
    browseButton->setShortcut(QKeySequence(tr("Alt+R", "Browse file system to choose a file")));
    connect(browseButton, &QAbstractButton::clicked, this, &TargetDirectoryPage::dirRequested);
    hlayout->addWidget(browseButton);
    layout->addLayout(hlayout);

    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::red);
    m_warningLabel = new QLabel(this);
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setObjectName(QLatin1String("WarningLabel"));
    m_warningLabel->setPalette(palette);
    layout->addWidget(m_warningLabel);

    // A margin of -1 leaves that side to the style.
    if (core->settings().wizardShowPageList())
        layout->setContentsMargins(0, -1, -1, 0);
}

// Judging, storing and browsing all use this trimmed form, so stray blanks never reach the core.
QString TargetDirectoryPage::targetDir() const
{
    return m_lineEdit->text().trimmed();
}

void TargetDirectoryPage::initializePage()
{
    PackageManagerCore *core = packageManagerCore();
    QString dir = core->value(QLatin1String("TargetDir"));
    // A stored directory wins over the proposal. For a product "My App" and home "/home/u", the
    // proposal is "/home/u/My App", or "/home/u/MyApp" where spaces are not allowed. If the home
    // path itself has a space, the root directory takes its place.
    if (dir.isEmpty()) {
        dir = QDir::homePath() + QLatin1Char('/');
        if (core->settings().allowSpaceInPath()) {
            dir += productName();
        } else {
            if (dir.contains(QLatin1Char(' ')))
                dir = QDir::rootPath();
            dir += productName().remove(QLatin1Char(' '));
        }
    }
    m_lineEdit->setText(QDir::toNativeSeparators(QDir(dir).absolutePath()));
    PackageManagerPage::initializePage();
}

void TargetDirectoryPage::entering()
{
    // Makes Enter press Next instead of another button such as Browse.
    if (QWizard *w = wizard()) {
        if (auto *next = qobject_cast<QPushButton *>(w->button(QWizard::NextButton)))
            next->setDefault(true);
    }
}

void TargetDirectoryPage::leaving()
{
    packageManagerCore()->setValue(QLatin1String("TargetDir"), targetDir());
}

// Const, yet with effects: each call rewrites the warning label, and each accepted path is
// announced, even an unchanged one. SpaceWidget updates the available space from that signal.
bool TargetDirectoryPage::isComplete() const
{
    PackageManagerCore *core = packageManagerCore();
    const QString dir = targetDir();
    const QString warning = core->targetDirWarning(dir);
    if (warning.isEmpty())
        emit core->installDirectoryChanged(dir);
    m_warningLabel->setText(warning);
    return warning.isEmpty();
}

bool TargetDirectoryPage::validatePage()
{
    // Next may be pressed while the timer still runs, so the pending judgement is dropped and made
    // here.
    m_textChangeTimer.stop();
    const bool complete = isComplete();
    // The question about an existing directory is asked only for an acceptable path and a visible
    // page. RemoveTargetDir is text; empty, "0" and "false" count as no.
    if (complete && isVisible()) {
        PackageManagerCore *core = packageManagerCore();
        if (QVariant(core->value(QLatin1String("RemoveTargetDir"))).toBool())
            return core->installationAllowedToDirectory(targetDir());
    }
    return complete;
}

void TargetDirectoryPage::dirRequested()
{
    const QString current = targetDir();
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select Installation Folder"),
                                                             current);
    // An empty result means the dialog was cancelled. A new choice goes through the line edit and
    // is judged like typed text.
    if (chosen.isEmpty() || chosen == current)
        return;
    m_lineEdit->setText(QDir::toNativeSeparators(chosen));
}

} // namespace Tavlo
