/*
 * Tests the page on which an installer asks for its target directory: the path it proposes, its
 * verdict on typed text, the questions Next raises and the folder dialog. TargetWizard brings a
 * fresh wizard to that page. The cases then change the line edit and read the warning label, the
 * current page and the TargetDir value of the core. Answers stored in the message box handler
 * outlive a case, and Qt Test runs the slots in the order of their declaration, so that order
 * matters here.
 */
#include "pagefixture.h"

#include "binarymarker.h"
#include "init.h"
#include "logcollector.h"
#include "messageboxhandler.h"
#include "packagemanagergui.h"
#include "targetdirectorypage.h"
#include "testwizard.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace Tavlo;
using PageFixture::Setup;

namespace {

// Null when the page is missing or of another class. TargetWizard::ready reports that as a
// failure, so cases can use the page after checking ready.
TargetDirectoryPage *targetPage(PackageManagerGui *wizard)
{
    return qobject_cast<TargetDirectoryPage *>(wizard->page(PackageManagerCore::TargetDirectory));
}

// Finds the field by its object name, which makes that name part of what these tests fix.
QLineEdit *lineEdit(QWidget *page)
{
    return page->findChild<QLineEdit *>(QStringLiteral("TargetDirectoryLineEdit"));
}

QLabel *warningLabel(QWidget *page)
{
    return page->findChild<QLabel *>(QStringLiteral("WarningLabel"));
}

// An installer wizard on its target directory page; the fetch is done.
struct TargetWizard
{
    // When the repository cannot be written, the constructor returns early with core, wizard and
    // page still null. It cannot report this itself, so each case checks ready before anything
    // else.
    explicit TargetWizard(Setup &setup, const QString &config = QString())
    {
        if (!setup.writeRepository({ PageFixture::package(QStringLiteral("A")) }))
            return;
        core = setup.makeCore(BinaryMarker::Installer, true);
        // A configuration without a TargetDir of its own.
        QDir().mkpath(setup.path(QStringLiteral("config")));
        TestWizard::configure(core.get(), setup.path(QStringLiteral("config")), config);
        // The cache lies in the case's own folder, so no case finds what an earlier one fetched.
        core->settings().setLocalCachePath(setup.path(QStringLiteral("cache")));
        core->setTemporaryRepositories({ setup.repositoryUrl() }, true);
        // The proposal is built from this name when TargetDir is empty, which gives "HOME/Sample
        // SDK".
        core->setValue(QStringLiteral("ProductName"), QStringLiteral("Sample SDK"));
        wizard = Setup::makeWizard(core.get());
        // One Next leads from the start to the directory page. ready checks that it really got
        // there.
        PageFixture::clickNext(wizard.get());
        page = targetPage(wizard.get());
    }

    // The test of page comes first because it also covers the wizard: page is set only once a
    // wizard exists.
    bool ready() const { return page && wizard->currentId() == PackageManagerCore::TargetDirectory; }

    // The wizard is built on a pointer to the core. Members are destroyed in reverse order, so the
    // core has to be declared first to outlive it. The page belongs to the wizard.
    std::unique_ptr<PackageManagerCore> core;
    std::unique_ptr<PackageManagerGui> wizard;
    TargetDirectoryPage *page = nullptr;
};

} // namespace

class tst_TargetDirectoryPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        // The file dialog saves its state in the user's settings, whose
        // folder Qt fixes at the first use: one of the test's own, not the
        // HOME of the first case, which is gone when later cases write.
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        Tavlo::init();
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    }
    // Runs after each case, so a default action that a case has set does not reach the next one.
    void cleanup()
    {
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::AskUser);
    }

    void proposal_data();
    void proposal();
    void judging_data();
    void judging();
    // Before the cases that store automatic answers, which stay for the process.
    void overwriteQuestionDefaultsToNo();
    void existingDirectory_data();
    void existingDirectory();
    void leavingStoresTypedText_data();
    void leavingStoresTypedText();
    void browse_data();
    void browse();
};

void tst_TargetDirectoryPage::proposal_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("spaceAllowed");
    QTest::addColumn<QString>("expected");

    // "HOME" stands for the case's home directory.
    QTest::newRow("value made absolute") << "/opt/a/../Sample" << "home" << true << "/opt/Sample";
    // A leading tilde is replaced by the home directory.
    QTest::newRow("value below home") << "~/SDK" << "home" << true << "HOME/SDK";
    QTest::newRow("no value") << "" << "home" << true << "HOME/Sample SDK";
    QTest::newRow("no value, home with a space") << "" << "my home" << true << "HOME/Sample SDK";
    // Where blanks are not allowed, they are taken out of the product name.
    QTest::newRow("no spaces, home without one") << "" << "home" << false << "HOME/SampleSDK";
    // A home directory that itself has a blank cannot be used then, so the proposal moves to the
    // root.
    QTest::newRow("no spaces, home with one") << "" << "my home" << false << "/SampleSDK";
}

void tst_TargetDirectoryPage::proposal()
{
    QFETCH(QString, value);
    QFETCH(QString, home);
    QFETCH(bool, spaceAllowed);
    QFETCH(QString, expected);

    Setup setup;
    // The home directory has to change before the wizard exists, and only this call knows its full
    // path, so the placeholder is filled in afterwards.
    const QString homePath = setup.setHome(home);
    expected.replace(QLatin1String("HOME"), homePath);
    TargetWizard target(setup, spaceAllowed ? QString()
                                            : QStringLiteral("<AllowSpaceInPath>false</AllowSpaceInPath>"));
    QVERIFY(target.ready());
    // Going back stores the shown text; the value is set after that.
    target.wizard->back();
    target.core->setValue(QStringLiteral("TargetDir"), value);
    // Entering the page again makes it work out its proposal anew from the value just set.
    PageFixture::clickNext(target.wizard.get());
    QVERIFY(target.ready());
    QCOMPARE(lineEdit(target.page)->text(), expected);
}

void tst_TargetDirectoryPage::judging_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    // The argument is the offending character, so the rows also check which one is named.
    const QString forbidden = QStringLiteral("The installation path must not contain \"%1\", "
                                             "please specify a valid directory.");
    // An empty text stands for an accepted path.
    QTest::newRow("acceptable") << "CASE/new" << "";
    QTest::newRow("blanks around") << "  CASE/new  " << "";
    // Blanks around the path are ignored, so a field with nothing else counts as empty and not as
    // relative.
    QTest::newRow("empty") << "   "
                           << "The installation path cannot be empty, please specify a valid "
                              "directory.";
    QTest::newRow("relative") << "some/where"
                              << "The installation path cannot be relative, please specify an "
                                 "absolute path.";
    QTest::newRow("non-ASCII") << "CASE/gr\u00fcn"
                               << "The path or installation directory contains non ASCII "
                                  "characters. This is currently not supported! Please choose a "
                                  "different path or installation directory.";
    QTest::newRow("home itself") << "HOME"
                                 << "As the install directory is completely deleted on uninstall, "
                                    "installing in HOME is forbidden.";
    QTest::newRow("root") << "/"
                          << "As the install directory is completely deleted on uninstall, "
                             "installing in / is forbidden.";
    QTest::newRow("number sign") << "CASE/a#b" << forbidden.arg(QLatin1Char('#'));
    QTest::newRow("colon") << "CASE/a:b" << forbidden.arg(QLatin1Char(':'));
    // With two bad characters, the one that comes first in the path is named.
    QTest::newRow("first bad character") << "CASE/a?b*c" << forbidden.arg(QLatin1Char('?'));
}

// Typing is judged once it has paused; an acceptable path is passed on.
void tst_TargetDirectoryPage::judging()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);

    Setup setup;
    TargetWizard target(setup);
    QVERIFY(target.ready());
    // Read after Setup has been made, so that it is the home directory the page sees as well.
    const QString home = QDir::homePath();
    typed.replace(QLatin1String("CASE"), setup.path(QStringLiteral("dirs")))
        .replace(QLatin1String("HOME"), home);
    text.replace(QLatin1String("HOME"), home);
    QLabel *warning = warningLabel(target.page);
    // The spy starts on the page, so a change announced on the way there is not counted.
    QSignalSpy changed(target.core.get(), &PackageManagerCore::installDirectoryChanged);

    const QString before = warning->text();
    QElapsedTimer typing;
    typing.start();
    lineEdit(target.page)->setText(typed);
    QCoreApplication::processEvents();
    // On a slow machine the delay may be over by now and the verdict already shown. Only when it
    // is certainly too early must the text still be the old one.
    if (typing.elapsed() < TargetDirectoryPage::JudgeDelay)
        QCOMPARE(warning->text(), before);
    QTRY_COMPARE(warning->text(), text);
    QCOMPARE(target.page->isComplete(), text.isEmpty());
    QCOMPARE(target.wizard->button(QWizard::NextButton)->isEnabled(), text.isEmpty());
    // The last announcement must carry the path without its surrounding blanks. For a refused path
    // there must be none at all, so nobody is told of a directory that cannot be used.
    if (text.isEmpty())
        QCOMPARE(changed.last().first().toString(), typed.trimmed());
    else
        QVERIFY(changed.isEmpty());
    // The color belongs to the label and not to the message, so it is red even while the text is
    // empty.
    QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(Qt::red));
    if (QByteArray(QTest::currentDataTag()) == "number sign")
        PageFixture::saveScreenshot(target.wizard.get(), QStringLiteral("target-directory-refused"));
}

void tst_TargetDirectoryPage::existingDirectory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("removeTargetDir");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("goesOn");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("missing") << "missing" << "true" << yes << "" << true;
    QTest::newRow("empty directory") << "empty" << "true" << yes << "" << true;
    QTest::newRow("non-empty, yes") << "full" << "true" << yes << "OverwriteTargetDirectory" << true;
    QTest::newRow("non-empty, no") << "full" << "true" << no << "OverwriteTargetDirectory" << false;
    // The answer is No and the wizard still goes on, which shows that the question was not asked.
    QTest::newRow("non-empty, RemoveTargetDir false") << "full" << "false" << no << "" << true;
    // This directory is not empty either, but the installation in it decides: it is refused
    // outright, without the overwrite question.
    QTest::newRow("installation there") << "installed" << "true" << yes << "TargetDirectoryInUse"
                                        << false;
    QTest::newRow("a file") << "file" << "true" << yes << "WrongTargetDirectory" << false;
    QTest::newRow("a symbolic link to a file") << "link" << "true" << yes << "WrongTargetDirectory" << false;
}

// Next asks about an existing directory only when it is wiped on removal.
void tst_TargetDirectoryPage::existingDirectory()
{
    QFETCH(QString, kind);
    QFETCH(QString, removeTargetDir);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, goesOn);

    Setup setup;
    const QString dir = setup.path(QStringLiteral("chosen"));
    // Only these kinds need a directory. For "file" and "link" the path itself becomes the file or
    // the link, and for "missing" nothing is created.
    if (kind == QLatin1String("empty") || kind == QLatin1String("full")
        || kind == QLatin1String("installed")) {
        QVERIFY(QDir().mkpath(dir));
    }
    // Creates a file of one byte and reports whether both steps worked. The file is closed when
    // the object goes out of scope.
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    if (kind == QLatin1String("full"))
        QVERIFY(touch(dir + QStringLiteral("/readme.txt")));
    else if (kind == QLatin1String("installed"))
        QVERIFY(touch(dir + QStringLiteral("/maintenancetool")));
    else if (kind == QLatin1String("file"))
        QVERIFY(touch(dir));
    else if (kind == QLatin1String("link"))
        QVERIFY(touch(setup.path(QStringLiteral("file"))) && QFile::link(setup.path(QStringLiteral("file")), dir));

    TargetWizard target(setup);
    QVERIFY(target.ready());
    // Set after the walk to the page and before Next, which is the moment the value decides about
    // the question.
    target.core->setValue(QStringLiteral("RemoveTargetDir"), removeTargetDir);
    for (const char *identifier : { "OverwriteTargetDirectory", "TargetDirectoryInUse",
                                    "WrongTargetDirectory" }) {
        // Each question gets an answer in advance, as an open box would block the test. Only the
        // overwrite question takes the row's answer. Comparing with a QByteArray compares the
        // characters and not the pointers.
        MessageBoxHandler::instance()->setAutomaticAnswer(QLatin1String(identifier),
            identifier == QByteArray("OverwriteTargetDirectory")
                ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
    }
    lineEdit(target.page)->setText(dir);

    LogCollector::MessageCollector log;
    // Clicked straight after the text is set, without waiting for the typing delay, so Next has to
    // deal with the new text itself.
    PageFixture::clickNext(target.wizard.get());
    QStringList boxes;
    // With automatic answers the log tells which questions came up. Joining them all means that an
    // additional, unexpected one fails the comparison too.
    for (const char *identifier : { "OverwriteTargetDirectory", "TargetDirectoryInUse",
                                    "WrongTargetDirectory" }) {
        if (!log.questions(QLatin1String(identifier)).isEmpty())
            boxes.append(QLatin1String(identifier));
    }
    QCOMPARE(boxes.join(QLatin1Char(',')), asked);
    // Compares two truth values, so the rows that are held back are checked by the same line as
    // those that go on.
    QCOMPARE(target.wizard->currentId() == PackageManagerCore::ComponentSelection, goesOn);
    // Refused: nothing is stored.
    if (!goesOn)
        QVERIFY(target.core->value(QStringLiteral("TargetDir")) != dir);
}

// Asked by the user, the question about a folder with files in it has No as
// its default button: Return keeps the wizard on the page.
void tst_TargetDirectoryPage::overwriteQuestionDefaultsToNo()
{
    Setup setup;
    const QString dir = setup.path(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(dir));
    QFile file(dir + QStringLiteral("/readme.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    // Closing writes the buffered bytes out, so the folder really holds a file with content when
    // Next looks at it.
    file.close();

    TargetWizard target(setup);
    QVERIFY(target.ready());
    target.core->setValue(QStringLiteral("RemoveTargetDir"), QStringLiteral("true"));
    lineEdit(target.page)->setText(dir);

    // Stays as it is when no box appears, so the failed comparison below says what happened.
    QString defaultButton = QStringLiteral("no box was shown");
    // The box runs its own event loop inside the click on Next, so only something like a timer can
    // look at it meanwhile.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The box may be active before it is painted; the next tick tries again.
        if (!box || !box->isVisible())
            return;
        // Stopped before the key is pressed, so that no second tick handles the box while it is
        // closing.
        poll.stop();
        // Yields "No" for the expected button, the text of any other default button, or "none", so
        // a failure names the wrong one.
        defaultButton = box->defaultButton()
            ? box->button(QMessageBox::No) == box->defaultButton() ? QStringLiteral("No")
                                                                   : box->defaultButton()->text()
            : QStringLiteral("none");
        PageFixture::saveScreenshot(box, QStringLiteral("overwrite-target-directory"));
        // Return triggers the default button, which is the behavior this case is about.
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(20);
    PageFixture::clickNext(target.wizard.get());
    QCOMPARE(defaultButton, QStringLiteral("No"));
    QCOMPARE(target.wizard->currentId(), int(PackageManagerCore::TargetDirectory));
    QVERIFY(target.core->value(QStringLiteral("TargetDir")) != dir);
    // Declining must also leave the user's file in place.
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/readme.txt")));
}

void tst_TargetDirectoryPage::leavingStoresTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("blanks trimmed") << "  CASE/sdk \t" << "CASE/sdk";
    // The typed path is stored with its "..", whereas a proposal made from a preset value is
    // cleaned, as "/opt/a/../Sample" in proposal_data shows.
    QTest::newRow("not canonical") << "CASE/a/../sdk" << "CASE/a/../sdk";
}

void tst_TargetDirectoryPage::leavingStoresTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    Setup setup;
    TargetWizard target(setup);
    QVERIFY(target.ready());
    const QString base = setup.path(QStringLiteral("dirs"));
    // replace changes the string in place and returns it, so the field receives the complete path.
    lineEdit(target.page)->setText(typed.replace(QLatin1String("CASE"), base));
    PageFixture::clickNext(target.wizard.get());
    QCOMPARE(target.wizard->currentId(), int(PackageManagerCore::ComponentSelection));
    QCOMPARE(target.core->value(QStringLiteral("TargetDir")), stored.replace(QLatin1String("CASE"), base));
}

void tst_TargetDirectoryPage::browse_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");

    // The blanks around the shown path reveal whether the field was touched: writing the chosen
    // path back would lose them.
    QTest::newRow("same directory") << " CASE/one " << "CASE/one" << " CASE/one ";
    QTest::newRow("other directory") << " CASE/one " << "CASE/two" << "CASE/two";
    // An empty choice stands for closing the dialog without one.
    QTest::newRow("canceled") << " CASE/one " << "" << " CASE/one ";
}

// The dialog's answer replaces the text only when it names another
// directory; the same one leaves the line edit alone.
void tst_TargetDirectoryPage::browse()
{
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);

    Setup setup;
    const QString base = setup.path(QStringLiteral("dirs"));
    // Both folders must exist, as the dialog opens in the first and is asked to accept either of
    // them.
    QVERIFY(QDir().mkpath(base + QStringLiteral("/one")));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/two")));
    shown.replace(QLatin1String("CASE"), base);
    chosen.replace(QLatin1String("CASE"), base);
    expected.replace(QLatin1String("CASE"), base);

    TargetWizard target(setup);
    QVERIFY(target.ready());
    QLineEdit *edit = lineEdit(target.page);
    edit->setText(shown);
    // Created after the field is filled, so that only changes made by browsing count.
    QSignalSpy edits(edit, &QLineEdit::textChanged);

    QString caption;
    QString startDirectory;
    bool answered = false;
    // The dialog is modal: answer it from the event loop it runs.
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The dialog may not be up yet, so the function schedules itself again every 20 ms. It
        // needs a std::function because a plain lambda cannot refer to itself by name.
        if (!dialog) {
            QTimer::singleShot(20, answer);
            return;
        }
        caption = dialog->windowTitle();
        startDirectory = dialog->directory().absolutePath();
        if (chosen.isEmpty()) {
            dialog->reject();
        } else {
            // The dialog moves to the parent folder and selects the wanted one in it, so for
            // "CASE/two" it stands in "CASE" with "two" selected.
            dialog->setDirectory(QFileInfo(chosen).absolutePath());
            dialog->selectFile(chosen);
            // QFileDialog makes accept protected, so it is called by name through the meta-object
            // system.
            QMetaObject::invokeMethod(dialog, "accept");
        }
        answered = true;
    };
    // Queued before the click, because the click returns only when the dialog has been closed.
    QTimer::singleShot(0, answer);
    QTest::mouseClick(target.page->findChild<QPushButton *>(QStringLiteral("BrowseDirectoryButton")),
                      Qt::LeftButton);
    // Stays false if the click opened no dialog, in which case the values below would mean
    // nothing.
    QVERIFY(answered);
    QCOMPARE(caption, "Select Installation Folder");
    // The dialog starts in the shown directory, with the blanks around it ignored.
    QCOMPARE(startDirectory, base + QStringLiteral("/one"));
    QCOMPARE(edit->text(), expected);
    // A new directory may change the field once only; otherwise not even a change to the same text
    // is allowed.
    QCOMPARE(edits.count(), expected == shown ? 0 : 1);
    PageFixture::saveScreenshot(target.wizard.get(), QStringLiteral("target-directory"));
}

QTEST_MAIN(tst_TargetDirectoryPage)

#include "tst_targetdirectorypage.moc"
