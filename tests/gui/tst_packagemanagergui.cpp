// The wizard window over cores in each run mode (offscreen): title, style,
// style sheet, page changes, buttons, cancelling, the page list, sizes and
// the control script.
#include "logcollector.h"
#include "testwizard.h"

#include "binarymarker.h"
#include "componentfixture.h"
#include "messageboxhandler.h"
#include "packagemanagercore_p.h"
#include "scriptengine.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringListModel>
#include <QtTest/QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>

#include <memory>

using namespace Tavlo;
using TestWizard::Gui;
using TestWizard::Page;
using LogCollector::MessageCollector;

namespace {

// The object the control scripts write their notes to.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The list is borrowed, not owned, so it has to outlive the recorder. The object name is the
    // one the hook script in hookOrder uses for it.
    explicit Recorder(QStringList *log)
        : m_log(log)
    {
        setObjectName(QStringLiteral("recorder"));
    }
    // Q_INVOKABLE is what lets script code call this method.
    Q_INVOKABLE void note(const QString &text) { m_log->append(text); }

private:
    QStringList *m_log;
};

// Puts the pictures beside the test program: "wizard-introduction" becomes
// screenshots/wizard-introduction.png there. mkpath also succeeds when the directory already
// exists, so each call may ask for it.
QString screenshotPath(const QString &name)
{
    const QString directory = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(directory);
    return directory + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Plain int copies of the page ids. QCOMPARE and the int data columns need matching types, and
// currentId() returns an int.
const int scIntroduction = PackageManagerCore::Introduction;
const int scSelection = PackageManagerCore::ComponentSelection;
const int scPerform = PackageManagerCore::PerformInstallation;
const int scFinished = PackageManagerCore::InstallationFinished;

} // namespace

// Each test function builds its own core and wizard with makeWizard, and cleanup() takes both down
// again after every data row. Only the temporary directory is kept from one test to the next, so
// files written there are still present in later rows.
class tst_PackageManagerGui : public QObject
{
    Q_OBJECT

private:
    // A core in the given run mode with the given configuration elements,
    // and a wizard with pages at the standard introduction, selection,
    // perform and finished ids.
    void makeWizard(qint64 marker, const QString &elements = QString(), QStringList *log = nullptr)
    {
        // The old wizard holds a pointer to the old core, so it has to go before the next line
        // replaces that core.
        m_gui.reset();
        m_core = ComponentFixture::makeCore(marker);
        // The configuration has to be in place before the wizard is built: window() and
        // styleSheet() check its effect right after construction.
        TestWizard::configure(m_core.get(), m_directory.path(), elements);
        m_gui = std::make_unique<Gui>(m_core.get());
        const QList<QPair<int, QString>> pages = {
            { scIntroduction, QStringLiteral("IntroductionPage") },
            { scSelection, QStringLiteral("ComponentSelectionPage") },
            { scPerform, QStringLiteral("PerformInstallationPage") },
            { scFinished, QStringLiteral("FinishedPage") },
        };
        for (const auto &entry : pages) {
            auto *page = new Page(m_core.get(), entry.second, log);
            // QWizard takes ownership of the page, so m_pages holds borrowed pointers that are
            // valid only while m_gui lives. With a log, the pages write their enter and leave
            // notes to it.
            m_gui->setPage(entry.first, page);
            m_pages.insert(entry.first, page);
        }
    }

    // setStartId() alone does not move the wizard; restart() then enters the page. The id has to
    // belong to a page already set, so makeWizard comes first.
    void startAt(int id)
    {
        m_gui->setStartId(id);
        m_gui->restart();
    }

    QTemporaryDir m_directory;
    // Declared before m_gui, so that the wizard is destroyed first even without cleanup().
    std::unique_ptr<PackageManagerCore> m_core;
    std::unique_ptr<Gui> m_gui;
    QHash<int, Page *> m_pages;

private slots:
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
        // Debug output of these two categories has to be on: controlScript() expects debug
        // messages from both, and the tests that expect silence would prove little with it
        // switched off.
        QLoggingCategory::setFilterRules(QStringLiteral(
            "tavlo.developer.build.debug=true\ntavlo.installer.installlog.debug=true"));
    }

    void init()
    {
        // The handler is one instance for the whole program, so its default action is set again
        // before every test function and data row.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::AskUser);
    }

    // Runs after failed rows too. The wizard goes before the core it points to, and the page
    // pointers are dropped because the wizard took the pages with it.
    void cleanup()
    {
        m_gui.reset();
        m_core.reset();
        m_pages.clear();
    }

    void window_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("wizardStyle");

        // QtTest checks the type of each value against its column, hence the qint64 constant and
        // the casts in the rows.
        const qint64 installer = BinaryMarker::Installer;
        QTest::newRow("installer, no style") << installer << QString() << "Sample SDK Setup"
                                             << int(QWizard::ModernStyle);
        QTest::newRow("uninstaller, Classic") << qint64(BinaryMarker::Uninstaller) << "Classic"
                                              << "Maintain Sample SDK" << int(QWizard::ClassicStyle);
        QTest::newRow("updater, Mac") << qint64(BinaryMarker::Updater) << "Mac"
                                      << "Maintain Sample SDK" << int(QWizard::MacStyle);
        QTest::newRow("package manager, Aero") << qint64(BinaryMarker::PackageManager) << "Aero"
                                               << "Maintain Sample SDK" << int(QWizard::AeroStyle);
        // Style names are matched with case: "classic" is not "Classic" and falls back to the
        // modern style, as an unknown name does.
        QTest::newRow("small first letter") << installer << "classic" << "Sample SDK Setup"
                                            << int(QWizard::ModernStyle);
        QTest::newRow("unknown name") << installer << "Fancy" << "Sample SDK Setup"
                                      << int(QWizard::ModernStyle);
    }
    void window()
    {
        QFETCH(qint64, marker);
        QFETCH(QString, style);
        QFETCH(QString, title);
        QFETCH(int, wizardStyle);

        // An empty style leaves the element out altogether, which tests the default rather than an
        // empty value.
        makeWizard(marker, style.isEmpty() ? QString()
                                           : QStringLiteral("<WizardStyle>%1</WizardStyle>").arg(style));
        QCOMPARE(m_gui->windowTitle(), title);
        QCOMPARE(int(m_gui->wizardStyle()), wizardStyle);
        QVERIFY(!m_gui->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(m_gui->testOption(QWizard::NoBackButtonOnStartPage));
        QVERIFY(m_gui->testOption(QWizard::NoBackButtonOnLastPage));
        QCOMPARE(m_core->guiObject(), m_gui.get());
        // The core must forget the wizard when it is destroyed, or it would go on handing out a
        // dangling pointer.
        m_gui.reset();
        QCOMPARE(m_core->guiObject(), nullptr);
    }

    void styleSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("applied");

        QTest::newRow("missing") << "missing.qss"
                                 << "A style sheet file is specified, but it does not exist." << "";
        // A directory exists but cannot be opened as a file, even by root.
        QTest::newRow("unreadable") << "sheetdir"
                                    << "The specified style sheet file can not be opened." << "";
        QTest::newRow("readable") << "style.qss" << "" << "QWizard { background: white; }";
    }
    void styleSheet()
    {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QFETCH(QString, applied);

        // Created again for every row; mkpath accepts an existing directory, and opening the file
        // for writing below empties it first.
        QDir(m_directory.path()).mkpath(QStringLiteral("sheetdir"));
        QFile sheet(m_directory.filePath(QStringLiteral("style.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QWizard { background: white; }");
        sheet.close();

        // The style sheet belongs to the whole application, so it is cleared here and again at the
        // end to keep rows and later tests apart.
        qApp->setStyleSheet(QString());
        // Has to exist before makeWizard, since the warning is logged while the wizard is being
        // built.
        MessageCollector collector;
        makeWizard(BinaryMarker::Installer,
                   QStringLiteral("<StyleSheet>%1</StyleSheet>").arg(m_directory.filePath(name)));
        const QStringList warnings = collector.texts(QStringLiteral("tavlo.developer.build"),
                                                     QtWarningMsg);
        // QStringList(warning) with an empty string would be a list of one entry, so the case
        // without a warning needs a list that is really empty.
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList(warning));
        QCOMPARE(qApp->styleSheet(), applied);
        qApp->setStyleSheet(QString());
    }

    // Pins the order in which page hooks, page list, script callback and signals run on a page
    // change. All of them write to one shared log, so a single comparison covers the whole
    // sequence.
    void hookOrder()
    {
        QStringList log;
        QObject guard; // ends the connections below before the log goes
        makeWizard(BinaryMarker::Installer, QString(), &log);
        auto *list = m_gui->findChild<QListWidget *>(QStringLiteral("PageListWidget"));
        QVERIFY(list);
        // A rebuilt page list shows up as a reset of its model, because clearing a QListWidget
        // resets it.
        connect(list->model(), &QAbstractItemModel::modelReset, &guard, [&log] {
            log.append(QStringLiteral("page list"));
        });
        // Ids are logged in hexadecimal, so the introduction reads 1000 and the selection 3000.
        // The -1 means that there was no page before.
        connect(m_gui.get(), &PackageManagerGui::currentPageChanged, &guard, [&log](int from, int to) {
            log.append(QStringLiteral("wizard %1 %2").arg(from, 0, 16).arg(to, 0, 16));
        });
        connect(m_core.get(), &PackageManagerCore::currentPageChanged, &guard, [&log](int to) {
            log.append(QStringLiteral("core %1").arg(to, 0, 16));
        });

        const QString script = m_directory.filePath(QStringLiteral("hooks.qs"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The callback's name is the page's object name with "Callback" added, as in
        // IntroductionPageCallback.
        file.write("function Controller() {}\n"
                   "Controller.prototype.IntroductionPageCallback = function() { recorder.note(\"callback Introduction\"); }\n"
                   "Controller.prototype.ComponentSelectionPageCallback = function() { recorder.note(\"callback ComponentSelection\"); }\n");
        file.close();
        Recorder recorder(&log);
        // The recorder has to be known to the engine before the first page is entered, because the
        // callbacks use it by name.
        m_core->controlScriptEngine()->addToGlobalObject(&recorder);
        // Loaded before restart(), so that the callback of the very first page is already there
        // when that page is entered.
        m_gui->loadControlScript(script);

        m_gui->restart();
        m_gui->next();
        // The old page finishes leaving before the new one begins to enter. The list is rebuilt
        // between entering and entered, the callback follows, and the wizard's signal comes before
        // the core's.
        const QStringList expected = {
            "IntroductionPage entering", "page list", "IntroductionPage entered",
            "callback Introduction", "wizard -1 1000", "core 1000",
            "IntroductionPage leaving", "IntroductionPage left",
            "ComponentSelectionPage entering", "page list", "ComponentSelectionPage entered",
            "callback ComponentSelection", "wizard 1000 3000", "core 3000",
        };
        QCOMPARE(log, expected);
    }

    void controlScript_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pattern");

        // A type of -1 stands for "nothing is logged". Zero would not do, since QtDebugMsg has
        // that value.
        QTest::newRow("present") << "Controller.prototype.IntroductionPageCallback = function() {};"
                                 << -1 << "" << "";
        // A missing callback is normal for a script and earns a debug message, whose wording is
        // checked from end to end.
        QTest::newRow("missing") << "" << int(QtDebugMsg) << "tavlo.developer.build"
                                 << "^Control script callback IntroductionPageCallback does not exist\\.$";
        // An exception is a critical message in another category; its text only has to contain
        // "boom", whatever surrounds it.
        QTest::newRow("throwing")
            << "Controller.prototype.IntroductionPageCallback = function() { throw new Error(\"boom\"); };"
            << int(QtCriticalMsg) << "tavlo.installer.installlog" << "boom";
    }
    void controlScript()
    {
        QFETCH(QString, body);
        QFETCH(int, type);
        QFETCH(QString, category);
        QFETCH(QString, pattern);

        makeWizard(BinaryMarker::Installer);
        const QString script = m_directory.filePath(QStringLiteral("control.qs"));
        QFile file(script);
        // All rows share this file name, so the script of the row before has to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("function Controller() {}\n" + body + "\n").toUtf8());
        file.close();

        MessageCollector collector;
        m_gui->loadControlScript(script);
        QCOMPARE(collector.texts(QStringLiteral("tavlo.installer.installlog"), QtDebugMsg),
                 QStringList(QStringLiteral("Loaded control script ") + script));
        // Drops the load message, so that the counts below cover the page change alone.
        collector.messages.clear();

        QSignalSpy changes(m_gui.get(), &PackageManagerGui::currentPageChanged);
        m_gui->restart();
        // The page change is announced exactly once, even when the callback is missing or throws.
        QCOMPARE(changes.count(), 1);
        if (type < 0) {
            QCOMPARE(collector.messages.size(), 0);
            return;
        }
        const QStringList texts = collector.texts(category, QtMsgType(type));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(QRegularExpression(pattern).match(texts.first()).hasMatch(), qPrintable(texts.first()));
    }

    // Without a control script there are no callbacks to miss, so the debug message of the
    // "missing" row above must not appear here.
    void noControlScriptLogsNothing()
    {
        makeWizard(BinaryMarker::Installer);
        MessageCollector collector;
        m_gui->restart();
        m_gui->next();
        QCOMPARE(collector.messages.size(), 0);
    }

    void finishedSignalsAreQueued_data()
    {
        // The signals are named as text and raised through the meta-object system, which lets one
        // test body serve all three.
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("automatic");

        QTest::newRow("installation") << "installationFinished" << true;
        QTest::newRow("offline generation") << "offlineGenerationFinished" << true;
        QTest::newRow("uninstallation") << "uninstallationFinished" << true;
        // With automatic switching off, the wizard stays on the perform page and its Cancel button
        // is disabled.
        QTest::newRow("switch off") << "installationFinished" << false;
    }
    void finishedSignalsAreQueued()
    {
        QFETCH(QString, signal);
        QFETCH(bool, automatic);

        makeWizard(BinaryMarker::Installer);
        startAt(scPerform);
        if (!automatic)
            emit m_core->setAutomatedPageSwitchEnabled(false);
        QVERIFY(QMetaObject::invokeMethod(m_core.get(), signal.toLatin1().constData()));
        // Nothing has moved yet, because the wizard takes the signal through the event loop. The
        // page may change only once the events are processed.
        QCOMPARE(m_gui->currentId(), scPerform);
        QCoreApplication::processEvents();
        QCOMPARE(m_gui->currentId(), automatic ? scFinished : scPerform);
        QCOMPARE(m_gui->button(QWizard::CancelButton)->isEnabled(), automatic);
    }

    void languageChangeRereadsDefaultTexts()
    {
        makeWizard(BinaryMarker::Installer);
        // The wizard keeps its own copy of the default texts, separate from the text a button
        // shows at the moment.
        const QString before = m_gui->defaultButtonText(QWizard::NextButton);
        QVERIFY(!before.isEmpty());
        QSignalSpy changed(m_gui.get(), &PackageManagerGui::languageChanged);
        // Stands in for a new translation: if the defaults are read again, this text must turn up
        // among them.
        m_gui->setButtonText(QWizard::NextButton, QStringLiteral("Onwards"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_gui.get(), &change);
        // languageChanged is emitted while the event is handled, before the default texts are read
        // again.
        QCOMPARE(changed.count(), 1);
        // The texts are read again through a queued call.
        QCOMPARE(m_gui->defaultButtonText(QWizard::NextButton), before);
        QCoreApplication::processEvents();
        QCOMPARE(m_gui->defaultButtonText(QWizard::NextButton), QStringLiteral("Onwards"));
    }

    void finishButton_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<int>("clicked");

        QTest::newRow("installer") << qint64(BinaryMarker::Installer) << int(QWizard::FinishButton);
        QTest::newRow("uninstaller") << qint64(BinaryMarker::Uninstaller) << int(QWizard::FinishButton);
        // The updater and the package manager end with Cancel, so a request for the Finish button
        // is passed on to Cancel there.
        QTest::newRow("updater") << qint64(BinaryMarker::Updater) << int(QWizard::CancelButton);
        QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager)
                                         << int(QWizard::CancelButton);
    }
    void finishButton()
    {
        QFETCH(qint64, marker);
        QFETCH(int, clicked);

        makeWizard(marker);
        startAt(scFinished);
        m_gui->show();
        QSignalSpy finish(m_gui->button(QWizard::FinishButton), &QAbstractButton::clicked);
        QSignalSpy cancel(m_gui->button(QWizard::CancelButton), &QAbstractButton::clicked);
        QSignalSpy wizardFinish(m_gui.get(), &PackageManagerGui::finishButtonClicked);
        QSignalSpy coreFinish(m_core.get(), &PackageManagerCore::finishButtonClicked);

        // Disabling Cancel shows which button is meant by Finish: in the updater the answer turns
        // false with it, in the installer Finish stays enabled.
        m_gui->button(QWizard::CancelButton)->setEnabled(false);
        QVERIFY(m_gui->isButtonEnabled(QWizard::FinishButton) == (clicked == QWizard::FinishButton));
        // Needed before the click, because a disabled button ignores click().
        m_gui->button(QWizard::CancelButton)->setEnabled(true);

        m_gui->clickButton(QWizard::FinishButton);
        // The click may arrive later, so the test waits for it. The sum being 1 also means that
        // the two buttons are never both clicked.
        QTRY_COMPARE(finish.count() + cancel.count(), 1);
        QCOMPARE(finish.count(), clicked == QWizard::FinishButton ? 1 : 0);
        // The wizard and the core report a finish only for a real click on Finish, so with Cancel
        // in its place both counts stay at 0.
        QCOMPARE(wizardFinish.count(), finish.count());
        QCOMPARE(coreFinish.count(), finish.count());
    }

    void missingButtons_data()
    {
        // A QVariant column lets numeric ids and object names share one table; the type decides
        // below which overload is called.
        QTest::addColumn<QVariant>("button");
        QTest::addColumn<QString>("warning");

        // Stretch is a gap in the button layout and has no button of its own.
        QTest::newRow("stretch") << QVariant(int(QWizard::Stretch))
                                 << "Button with type: QWizard::Stretch not found!";
        QTest::newRow("unknown id") << QVariant(42) << "Button with type: unknown button not found!";
        QTest::newRow("object name") << QVariant(QStringLiteral("NoSuchButton"))
                                     << "Button with objectname: NoSuchButton not found!";
    }
    void missingButtons()
    {
        QFETCH(QVariant, button);
        QFETCH(QString, warning);

        makeWizard(BinaryMarker::Installer);
        m_gui->restart();
        QSignalSpy changes(m_gui.get(), &QWizard::currentIdChanged);
        // ignoreMessage() also fails the test when the message does not come. It covers one
        // message, so it is set again for isButtonEnabled().
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        if (button.typeId() == QMetaType::QString) {
            m_gui->clickButton(button.toString());
        } else {
            m_gui->clickButton(button.toInt());
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
            QVERIFY(!m_gui->isButtonEnabled(button.toInt()));
        }
        // Gives a delayed click the chance to arrive before the page changes are counted.
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 0);
    }

    void clickButtonByObjectName()
    {
        makeWizard(BinaryMarker::Installer);
        m_gui->restart();
        m_gui->button(QWizard::NextButton)->setObjectName(QStringLiteral("NextOne"));
        // The click comes after the call has returned, so the wizard is still on the introduction
        // in the next line and gets to the selection later.
        m_gui->clickButton(QStringLiteral("NextOne"), 10);
        QCOMPARE(m_gui->currentId(), scIntroduction);
        QTRY_COMPARE(m_gui->currentId(), scSelection);
    }

    void settingsButton_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("shown");

        // The button can be shown directly or requested. Hiding it wins over a later request, and
        // withdrawing a request does not undo a direct show.
        QTest::newRow("shown") << "show" << true;
        QTest::newRow("requested") << "request" << true;
        QTest::newRow("hidden, then requested") << "hide request" << false;
        QTest::newRow("shown, then request withdrawn") << "show unrequest" << true;
        QTest::newRow("requested, then withdrawn") << "request unrequest" << false;
    }
    void settingsButton()
    {
        QFETCH(QString, calls);
        QFETCH(bool, shown);

        makeWizard(BinaryMarker::Installer);
        m_gui->restart();
        // The start page has no Back button, so the layout check below needs the second page.
        m_gui->next();
        m_gui->show();
        for (const QString &call : calls.split(u' ')) {
            if (call == QLatin1String("show") || call == QLatin1String("hide"))
                m_gui->showSettingsButton(call == QLatin1String("show"));
            else
                m_gui->requestSettingsButtonByInstaller(call == QLatin1String("request"));
        }
        QAbstractButton *settings = m_gui->button(QWizard::CustomButton1);
        QCOMPARE(settings->isVisible(), shown);
        QSignalSpy clicked(m_gui.get(), &PackageManagerGui::settingsButtonClicked);
        // click() is called even when the button is hidden, and settingsButtonClicked must then
        // stay silent.
        settings->click();
        QCOMPARE(clicked.count(), shown ? 1 : 0);
        if (!shown)
            return;

        QCOMPARE(settings->text(), QStringLiteral("&Settings"));
        QCOMPARE(settings->toolTip(),
                 QStringLiteral("Specify proxy settings and configure repositories for add-on components."));
        // Left to right: settings, a stretch, Back, Next, Cancel.
        QList<QAbstractButton *> visible;
        // The ids are listed in the expected order from left to right. Commit and Finish are among
        // them so that either one showing by mistake would break the count of four.
        for (int id : { QWizard::CustomButton1, QWizard::BackButton, QWizard::NextButton,
                        QWizard::CommitButton, QWizard::FinishButton, QWizard::CancelButton }) {
            if (m_gui->button(QWizard::WizardButton(id))->isVisible())
                visible.append(m_gui->button(QWizard::WizardButton(id)));
        }
        QCOMPARE(visible.size(), 4);
        // Each button has to end before the next one starts, so neither a swapped order nor an
        // overlap can pass.
        for (int i = 1; i < visible.size(); ++i)
            QVERIFY(visible.at(i - 1)->geometry().right() < visible.at(i)->geometry().left());
        // A gap this wide can only come from the stretch between the settings button and Back.
        QVERIFY(visible.at(1)->geometry().left() - visible.at(0)->geometry().right() > 40);
        m_gui->grab().save(screenshotPath(QStringLiteral("wizard-settings-button")));
    }

    void cancel_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("interruptible");
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        // An empty question means that no message box may appear at all.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("outcome");

        const qint64 installer = BinaryMarker::Installer;
        const qint64 uninstaller = BinaryMarker::Uninstaller;
        const qint64 updater = BinaryMarker::Updater;
        const qint64 manager = BinaryMarker::PackageManager;
        const int running = PackageManagerCore::Running;
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        const QString quitInstaller = QStringLiteral("Do you want to quit the installer application?");
        const QString quitMaintenance = QStringLiteral("Do you want to quit the maintenance application?");

        // The prepared answer is "no" on purpose: if a question were asked after all, the window
        // would stay open and the row would fail.
        QTest::newRow("introduction closes at once") << scIntroduction << false << installer
                                                     << running << no << "" << "closed";
        QTest::newRow("finished page closes at once") << scFinished << false << manager << running
                                                      << no << "" << "closed";
        // "interrupted" means that the run is told to stop while the window stays open; "closed"
        // means that the wizard itself goes away.
        QTest::newRow("running installation, yes")
            << scPerform << true << installer << running << yes
            << "Do you want to cancel the installation process?" << "interrupted";
        QTest::newRow("running removal, yes")
            << scPerform << true << uninstaller << running << yes
            << "Do you want to cancel the removal process?" << "interrupted";
        QTest::newRow("running installation, no")
            << scPerform << true << updater << running << no
            << "Do you want to cancel the installation process?" << "open";
        // The page can be interrupted, but the run is no longer going, so there is nothing to
        // cancel and the question is about quitting.
        QTest::newRow("failed run asks to quit")
            << scPerform << true << installer << int(PackageManagerCore::Failure) << yes
            << quitInstaller << "closed";
        QTest::newRow("canceled run asks to quit")
            << scPerform << true << manager << int(PackageManagerCore::Canceled) << yes
            << quitMaintenance << "closed";
        QTest::newRow("installer, no") << scSelection << false << installer << running << no
                                       << quitInstaller << "open";
        QTest::newRow("uninstaller, yes")
            << scSelection << false << uninstaller << running << yes
            << "Do you want to quit the uninstaller application?" << "closed";
        QTest::newRow("updater, yes") << scSelection << false << updater << running << yes
                                      << quitMaintenance << "closed";
        // The reverse case: the core is running, but the page cannot be interrupted, so the user
        // is again asked about quitting.
        QTest::newRow("package manager, no page is interruptible")
            << scPerform << false << manager << running << yes << quitMaintenance << "closed";
    }
    void cancel()
    {
        QFETCH(int, page);
        QFETCH(bool, interruptible);
        QFETCH(qint64, marker);
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, outcome);

        makeWizard(marker);
        // Set before startAt(), so the page already has the right setting when it becomes current.
        m_pages.value(page)->setInterruptible(interruptible);
        startAt(page);
        m_gui->show();
        // Raised beforehand to make its later clearing visible: closing without a question drops
        // the flag, while every path that asks leaves it set.
        m_core->setNeedsHardRestart(true);
        // Set after the page was entered, straight on the private class, so that each row runs
        // with exactly the status it names.
        PackageManagerCorePrivate::get(m_core.get())->setStatus(status);
        // The answer is bound to the identifier of the message box, so the question is answered
        // without a user.
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("cancelInstallation"),
                                                          QMessageBox::StandardButton(answer));
        QSignalSpy interrupted(m_gui.get(), &PackageManagerGui::interrupted);
        QSignalSpy coreInterrupted(m_core.get(), &PackageManagerCore::installationInterrupted);

        MessageCollector collector;
        m_gui->button(QWizard::CancelButton)->click();

        const QStringList asked = collector.questions();
        if (question.isEmpty()) {
            QCOMPARE(asked, QStringList());
        } else {
            QCOMPARE(asked.size(), 1);
            // The collected text is the box title, the question and then the buttons, so the space
            // after the question makes sure that the wording ends there.
            QVERIFY2(asked.first().startsWith(QStringLiteral("Sample SDK Question : ") + question + u' '),
                     qPrintable(asked.first()));
            QVERIFY(asked.first().contains(QLatin1String("Yes")));
            QVERIFY(asked.first().contains(QLatin1String("No")));
        }
        QCOMPARE(m_gui->isVisible(), outcome != QLatin1String("closed"));
        QCOMPARE(interrupted.count(), outcome == QLatin1String("interrupted") ? 1 : 0);
        // An interruption has to reach the core as well as the listeners of the wizard.
        QCOMPARE(coreInterrupted.count(), interrupted.count());
        if (outcome == QLatin1String("closed")) {
            QCOMPARE(m_gui->result(), int(QDialog::Rejected));
            // A closed wizard leaves the core canceled, even when the row started with a failed or
            // a running status.
            QCOMPARE(m_core->status(), PackageManagerCore::Canceled);
        }
        if (question.isEmpty())
            QVERIFY(!m_core->needsHardRestart());
        else
            QVERIFY(m_core->needsHardRestart());
    }

    void closingTheWindowAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no keeps it open") << int(QMessageBox::No);
        QTest::newRow("yes closes") << int(QMessageBox::Yes);
    }
    void closingTheWindowAsks()
    {
        QFETCH(int, answer);

        makeWizard(BinaryMarker::Installer);
        startAt(scSelection);
        m_gui->show();
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("cancelInstallation"),
                                                          QMessageBox::StandardButton(answer));
        MessageCollector collector;
        // Closing the window must ask the same question as Cancel does; a "no" has to keep the
        // window open.
        m_gui->close();
        QCOMPARE(collector.questions().size(), 1);
        QCOMPARE(m_gui->isVisible(), answer != QMessageBox::Yes);
    }

    void pageListTexts_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("listTitle");
        QTest::addColumn<QString>("text");

        // Without any title the text comes from the object name: "Page" is removed and a space
        // goes before each further capital.
        QTest::newRow("words of the name") << "ComponentSelectionPage" << "" << ""
                                           << "Component Selection";
        QTest::newRow("custom") << "MyCustomPage" << "" << "" << "My Custom";
        // "Page" is taken out at the front too, not just at the end, which leaves "Package".
        QTest::newRow("every page removed") << "PagePackage" << "" << "" << "Package";
        // The removal ignores case, so "page" goes as well.
        QTest::newRow("lower-case page") << "Targetpage" << "" << "" << "Target";
        // A digit does not start a new word; the space comes before the capital D.
        QTest::newRow("digits") << "Step2Done" << "" << "" << "Step2 Done";
        // Markup is stripped and the space before the closing tag is trimmed.
        QTest::newRow("title as plain text")
            << "ReadyPage" << "<font color=\"red\"><b>Ready</b> to go </font>" << "" << "Ready to go";
        // The page's own list title goes before its title, and the title before the object name.
        QTest::newRow("list title first") << "ReadyPage" << "Ready" << "Summary" << "Summary";
    }
    void pageListTexts()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(QString, listTitle);
        QFETCH(QString, text);

        makeWizard(BinaryMarker::Installer);
        Page *page = m_pages.value(scSelection);
        // The names and titles are set before restart(), which rebuilds the list from them.
        page->setObjectName(objectName);
        page->setTitle(title);
        page->setPageListTitle(listTitle);
        m_gui->restart();
        // Entry 1 is the selection page. It is not the current one, so its text has no star, and
        // value() gives an empty string if the list is too short.
        QCOMPARE(TestWizard::pageList(m_gui.get()).value(1), text);
    }

    void pageListFollowsThePages()
    {
        makeWizard(BinaryMarker::Installer);
        m_gui->show();
        m_gui->restart();
        bool othersDisabled = false;
        const QStringList first = { "*Introduction", "Component Selection",
                                    "Perform Installation", "Finished" };
        // The star marks the current page; the flag tells whether all the other entries are
        // disabled.
        QCOMPARE(TestWizard::pageList(m_gui.get(), &othersDisabled), first);
        QVERIFY(othersDisabled);
        m_gui->grab().save(screenshotPath(QStringLiteral("wizard-introduction")));

        m_gui->next();
        const QStringList second = { "Introduction", "*Component Selection",
                                     "Perform Installation", "Finished" };
        QCOMPARE(TestWizard::pageList(m_gui.get(), &othersDisabled), second);
        QVERIFY(othersDisabled);

        QSignalSpy changed(m_pages.value(scPerform), &PackageManagerPage::showOnPageListChanged);
        m_pages.value(scPerform)->setShowOnPageList(false);
        // Setting the same value again must not emit the signal a second time.
        m_pages.value(scPerform)->setShowOnPageList(false);
        QCOMPARE(changed.count(), 1);
        const QStringList third = { "Introduction", "*Component Selection", "Finished" };
        // The page leaves the list at once, without a page change, and the current entry stays
        // marked.
        QCOMPARE(TestWizard::pageList(m_gui.get()), third);
    }

    // The core's requests arrive queued; a hidden page is kept and comes back
    // as the same object under its id.
    void pageVisibility()
    {
        makeWizard(BinaryMarker::Installer);
        m_gui->show();
        m_gui->restart();
        // Kept to prove later that the very same object returns, with all that scripts may have
        // changed on it.
        QWizardPage *selection = m_gui->page(scSelection);

        emit m_core->wizardPageVisibilityChangeRequested(false, scSelection);
        // The request is still waiting in the event loop, so the page is there until the events
        // are processed.
        QCOMPARE(m_gui->page(scSelection), selection);
        QCoreApplication::processEvents();
        QVERIFY(!m_gui->page(scSelection));
        QVERIFY(!m_gui->pageIds().contains(scSelection));
        const QStringList hidden = { "*Introduction", "Perform Installation", "Finished" };
        QCOMPARE(TestWizard::pageList(m_gui.get()), hidden);
        m_gui->next();
        // With the selection gone, Next leads from the introduction to the page with the next
        // higher id.
        QCOMPARE(m_gui->currentId(), scPerform);

        // Hiding twice forgets nothing; showing a page never hidden adds nothing.
        emit m_core->wizardPageVisibilityChangeRequested(false, scSelection);
        emit m_core->wizardPageVisibilityChangeRequested(true, 0x5000);
        QCoreApplication::processEvents();
        QCOMPARE(m_gui->pageIds().count(), 3);

        emit m_core->wizardPageVisibilityChangeRequested(true, scSelection);
        QCoreApplication::processEvents();
        QCOMPARE(m_gui->page(scSelection), selection);
        const QStringList shown = { "Introduction", "Component Selection", "*Perform Installation",
                                    "Finished" };
        // The page returns to its place by id, before the current page, and the wizard does not
        // move.
        QCOMPARE(TestWizard::pageList(m_gui.get()), shown);

        // Showing a page that is there changes nothing.
        emit m_core->wizardPageVisibilityChangeRequested(true, scSelection);
        QCoreApplication::processEvents();
        QCOMPARE(m_gui->page(scSelection), selection);
        QCOMPARE(m_gui->pageIds().count(), 4);
    }

    void withoutPageList()
    {
        makeWizard(BinaryMarker::Installer,
                   QStringLiteral("<WizardShowPageList>false</WizardShowPageList>"));
        QVERIFY(!m_gui->findChild<QWidget *>(QStringLiteral("SideWidget")));
        m_gui->restart();
        // Called directly to show that the update copes with a wizard that has no list widget.
        m_gui->updatePageListWidget();
        QVERIFY(TestWizard::pageList(m_gui.get()).isEmpty());
    }

    void sizesOnProgramShowsOnly()
    {
        makeWizard(BinaryMarker::Installer,
                   QStringLiteral("<WizardMinimumWidth>500</WizardMinimumWidth>"
                                  "<WizardDefaultWidth>900</WizardDefaultWidth>"
                                  "<WizardDefaultHeight>700</WizardDefaultHeight>"));
        m_gui->restart();
        m_gui->show();
        QCOMPARE(m_gui->minimumWidth(), 500);
        // The first show applies the configured default size, 900 by 700.
        QCOMPARE(m_gui->size(), QSize(900, 700));
        // Classic and modern styles give every page a subtitle.
        QCOMPARE(m_pages.value(scSelection)->subTitle(), QStringLiteral(" "));
        const int minimumHeight = m_gui->minimumHeight();

        // Moves the window away from the configured sizes, so that the events below show whether
        // they apply them again.
        m_gui->setMinimumSize(100, 100);
        m_gui->resize(300, 300);
        QShowEvent spontaneous;
        // Marks the event as coming from the window system, as when a minimized window returns.
        // Such a show must not undo the size the user chose.
        QSpontaneKeyEvent::setSpontaneous(&spontaneous);
        // notify() keeps the flag that sendEvent() would clear.
        qApp->notify(m_gui.get(), &spontaneous);
        QCOMPARE(m_gui->minimumSize(), QSize(100, 100));
        QCOMPARE(m_gui->size(), QSize(300, 300));

        QShowEvent programmatic;
        QCoreApplication::sendEvent(m_gui.get(), &programmatic);
        // The width is the configured minimum. No minimum height is configured, and 300 is the
        // height the window was given above, not its earlier minimum of 100.
        QCOMPARE(m_gui->minimumSize(), QSize(500, 300));
        QCOMPARE(m_gui->size(), QSize(900, 700));
        QVERIFY(minimumHeight > 0);

        // The screen's room, less the frame, caps the window.
        m_gui->setMaxSize();
        const QRect available = m_gui->screen()->availableGeometry();
        // The frame's height is the difference between the outer and the inner height. With 800
        // pixels of room and a frame of 30, the window may be 770 high.
        QCOMPARE(m_gui->maximumSize(),
                 QSize(available.width(), available.height()
                           - (m_gui->frameGeometry().height() - m_gui->height())));
    }

    void textItems()
    {
        makeWizard(BinaryMarker::Installer);
        QComboBox box;
        QListView view;
        const QStringList items = { "one", "two" };
        // Repeated calls have to leave the same result as one, with neither doubled items nor
        // left-over models.
        for (int round = 0; round < 3; ++round) {
            m_gui->setTextItems(&box, items);
            m_gui->setTextItems(&view, items);
        }
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemText(1), QStringLiteral("two"));
        QCOMPARE(view.model()->rowCount(), 2);
        // The view owns its model, so the model is freed together with it.
        QCOMPARE(view.model()->parent(), &view);
        // Each call replaces the model it gave before.
        QCOMPARE(box.findChildren<QStringListModel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(view.findChildren<QStringListModel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

        QObject plain;
        // An object without items is only reported, by its class name, and otherwise left alone.
        QTest::ignoreMessage(QtWarningMsg, "Cannot set text items on object of type QObject .");
        m_gui->setTextItems(&plain, items);
    }

    void scriptsReachTheWizard()
    {
        makeWizard(BinaryMarker::Installer);
        m_gui->restart();
        // The engine belongs to the core, so it outlives the wizard and can still be used after
        // m_gui is reset below.
        ScriptEngine *engine = m_core->controlScriptEngine();
        QCOMPARE(engine->evaluate(QStringLiteral("gui.currentPageWidget().objectName")).toString(),
                 QStringLiteral("IntroductionPage"));
        QCOMPARE(engine->evaluate(QStringLiteral("gui.pageById(0x7000).objectName")).toString(),
                 QStringLiteral("PerformInstallationPage"));
        // An id without a page gives the script null, which it can test for.
        QVERIFY(engine->evaluate(QStringLiteral("gui.pageById(0x4000)")).isNull());
        QTest::ignoreMessage(QtDebugMsg, "No page found for object name Nothing");
        QVERIFY(engine->evaluate(QStringLiteral("gui.pageByObjectName(\"Nothing\")")).isNull());
        QCOMPARE(engine->evaluate(QStringLiteral("gui.defaultButtonText(buttons.NextButton)")).toString(),
                 m_gui->buttonText(QWizard::NextButton));
        // A custom button has no default text; the script gets an empty string and not undefined,
        // which would read "undefined" here.
        QCOMPARE(engine->evaluate(QStringLiteral("gui.defaultButtonText(buttons.CustomButton1)")).toString(),
                 QString());
        engine->evaluate(QStringLiteral("gui.setWizardPageButtonText(0x3000, buttons.NextButton, \"Onwards\")"));
        // The text is set on the page, so it holds only while that page is the current one.
        QCOMPARE(m_pages.value(scSelection)->buttonText(QWizard::NextButton), QStringLiteral("Onwards"));

        engine->evaluate(QStringLiteral("gui.clickButton(buttons.NextButton)"));
        QTRY_COMPARE(m_gui->currentId(), scSelection);
        QVERIFY(engine->evaluate(QStringLiteral("gui.isButtonEnabled(buttons.BackButton)")).toBool());

        // Without a wizard the script gets its empty answers again.
        m_gui.reset();
        // The script's gui object stays in place without a wizard, so a late call gets an
        // undefined or false answer instead of reaching a deleted window.
        QVERIFY(engine->evaluate(QStringLiteral("gui.currentPageWidget()")).isUndefined());
        QCOMPARE(engine->evaluate(QStringLiteral("gui.isButtonEnabled(buttons.NextButton)")).toBool(),
                 false);
    }
};

// The moc file that follows is needed because both the recorder and the test class are Q_OBJECT
// classes declared in this source file.
QTEST_MAIN(tst_PackageManagerGui)
#include "tst_packagemanagergui.moc"
