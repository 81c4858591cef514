#include "testwizard.h"

#include "aspectratiolabel.h"
#include "binarymarker.h"
#include "init.h"
#include "logcollector.h"
#include "loggingutils.h"
#include "packagemanagercore_p.h"
#include "performinstallationpage.h"
#include "progresscoordinator.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>

#include <memory>

using namespace Tavlo;

namespace {

using Core = PackageManagerCore;

// A wizard whose run page is entered from a plain page before it; the core
// works in a folder of its own.
struct RunWizard
{
    explicit RunWizard(qint64 marker, bool offline = false, const QString &elements = QString())
    {
        core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        if (marker != BinaryMarker::Installer)
            core->setUserSetBinaryMarker(marker);
        if (offline)
            core->setOfflineGenerator();
        // An uninstallation removes the running executable; here that would
        // be the test itself.
        PackageManagerCorePrivate::get(core.get())->m_installerBinaryPath =
            dir.filePath(QStringLiteral("maintenancetool"));
        TestWizard::configure(core.get(), dir.path(), elements);
        // A run without a real installer binary ends in an error box.
        core->autoRejectMessageBoxes();
        core->setValue(QStringLiteral("TargetDir"), dir.filePath(QStringLiteral("target")));
        // An installation to update or remove is there and this user's: a
        // target the user cannot write would start the real pkexec.
        if (marker != BinaryMarker::Installer)
            QDir().mkpath(dir.filePath(QStringLiteral("target")));
        core->setValue(QStringLiteral("OfflineBinaryName"), dir.filePath(QStringLiteral("offline")));
        wizard = std::make_unique<TestWizard::Gui>(core.get());
        wizard->setPage(Core::ReadyForInstallation, new TestWizard::Page(core.get(), QStringLiteral("Ready")));
        page = new PerformInstallationPage(core.get());
        wizard->setPage(Core::PerformInstallation, page);
        wizard->setPage(Core::InstallationFinished, new TestWizard::Page(core.get(), QStringLiteral("Done")));
        wizard->setStartId(Core::ReadyForInstallation);
        wizard->restart();
        wizard->show();
    }

    // A failed installation's log is kept outside the folder: it goes too.
    ~RunWizard()
    {
        wizard.reset();
        const QString keptLog = core->keptLogFileName();
        core.reset();
        QFile::remove(keptLog);
    }

    template <typename T>
    T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    bool shown(const char *name) const { return !child<QWidget>(name)->isHidden(); }

    QTemporaryDir dir;
    std::unique_ptr<PackageManagerCore> core;
    std::unique_ptr<TestWizard::Gui> wizard;
    PerformInstallationPage *page = nullptr;
};

bool writeImage(const QString &path, QColor color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path);
}

class VerboseScope
{
public:
    VerboseScope() : m_was(LoggingHandler::instance().isVerbose()) { LoggingHandler::instance().setVerbose(true); }
    ~VerboseScope() { LoggingHandler::instance().setVerbose(m_was); }

private:
    bool m_was;
};

} // namespace

class tst_PerformInstallationPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Tavlo::init(); }
    void modes_data();
    void modes();
    void details_data();
    void details();
    void slides_data();
    void slides();
    void slideFailures();
    void clickAfterReactivation();
    void blankAfterRestart();
    void runWaitsForTheCallback();
};

void tst_PerformInstallationPage::modes_data()
{
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("commitText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("listTitle");
    QTest::addColumn<QByteArray>("started"); // the core's signal the queued run sends first

    QTest::newRow("installer") << qint64(BinaryMarker::Installer) << false << "&Install"
        << "Installing Sample SDK" << "Installing" << QByteArray("installationStarted");
    QTest::newRow("offline generator") << qint64(BinaryMarker::Installer) << true << "&Create Offline Installer"
        << "Creating Offline Installer for Sample SDK" << "Creating Offline Installer"
        << QByteArray(); // the generator's run still ends at once, as failed
    QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager) << false << "&Update"
        << "Updating components of Sample SDK" << "Updating" << QByteArray("installationStarted");
    QTest::newRow("updater") << qint64(BinaryMarker::Updater) << false << "&Update"
        << "Updating components of Sample SDK" << "Updating" << QByteArray("installationStarted");
    QTest::newRow("uninstaller") << qint64(BinaryMarker::Uninstaller) << false << "U&ninstall"
        << "Uninstalling Sample SDK" << "Uninstalling" << QByteArray("uninstallationStarted");
    QTest::newRow("uninstalling offline generator") << qint64(BinaryMarker::Uninstaller) << true << "U&ninstall"
        << "Uninstalling Sample SDK" << "Creating Offline Installer" << QByteArray("uninstallationStarted");
}

// By mode: the button, the titles and the run that starts once entering
// has returned; an uninstallation disables Cancel.
void tst_PerformInstallationPage::modes()
{
    QFETCH(qint64, marker);
    QFETCH(bool, offline);
    QFETCH(QString, commitText);
    QFETCH(QString, title);
    QFETCH(QString, listTitle);
    QFETCH(QByteArray, started);

    RunWizard run(marker, offline);
    QSignalSpy spy(run.core.get(), started.isEmpty() ? SIGNAL(statusChanged(Tavlo::PackageManagerCore::Status))
                                                     : QByteArray("2" + started + "()").constData());
    run.wizard->next();
    QCOMPARE(run.wizard->currentId(), int(Core::PerformInstallation));
    QCOMPARE(spy.count(), 0); // not yet: 30 ms after entering
    QCOMPARE(run.page->buttonText(QWizard::CommitButton), commitText);
    QCOMPARE(QTextDocumentFragment::fromHtml(run.page->title()).toPlainText(), title);
    QCOMPARE(run.page->pageListTitle(), listTitle);
    QVERIFY(!run.page->isComplete());
    QVERIFY(run.page->isInterruptible());
    QVERIFY(run.shown("ProductImagesScrollArea"));
    QVERIFY(!run.shown("DetailsBrowser"));
    if (started.isEmpty()) {
        QTRY_COMPARE(run.core->status(), Core::Failure);
        return;
    }
    QTRY_COMPARE(spy.count(), 1);
    if (marker == BinaryMarker::Uninstaller)
        QVERIFY(!run.wizard->button(QWizard::CancelButton)->isEnabled());
    // Without details the wizard moves on by itself when the run ends.
    QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
    QCOMPARE(run.page->buttonText(QWizard::CommitButton), run.wizard->defaultButtonText(QWizard::CommitButton));
}

void tst_PerformInstallationPage::details_data()
{
    QTest::addColumn<bool>("toggleOff");
    QTest::newRow("verbose") << false;
    QTest::newRow("verbose, details toggled off") << true;
}

// Verbose output shows the details from the start and keeps the page at
// the end; hiding them brings the automatic move back.
void tst_PerformInstallationPage::details()
{
    QFETCH(bool, toggleOff);
    VerboseScope verbose;
    RunWizard run(BinaryMarker::Installer);
    QSignalSpy started(run.core.get(), &Core::installationStarted);
    run.wizard->next();
    QVERIFY(run.shown("DetailsBrowser"));
    QVERIFY(!run.shown("ProductImagesScrollArea"));
    QCOMPARE(run.child<QPushButton>("DetailsButton")->text(), QStringLiteral("&Hide Details"));
    if (toggleOff) {
        run.child<QPushButton>("DetailsButton")->click();
        QVERIFY(!run.shown("DetailsBrowser"));
        QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
        return;
    }
    QTRY_COMPARE(started.count(), 1);
    QTRY_VERIFY(run.page->isComplete());
    QCOMPARE(run.wizard->currentId(), int(Core::PerformInstallation));
    QVERIFY(!run.child<QPushButton>("DetailsButton")->isEnabled());
    QCOMPARE(run.page->buttonText(QWizard::CommitButton), run.wizard->defaultButtonText(QWizard::NextButton));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    run.wizard->grab().save(dir + QStringLiteral("/perform-verbose-end.png"));
}

void tst_PerformInstallationPage::slides_data()
{
    QTest::addColumn<QStringList>("images"); // in the order of the configuration
    QTest::addColumn<QStringList>("shown");  // after entering, then per tick
    QTest::addColumn<bool>("timer");

    QTest::newRow("none") << QStringList() << QStringList{ "", "" } << false;
    QTest::newRow("one") << QStringList{ "a.png" } << QStringList{ "a.png", "a.png" } << false;
    QTest::newRow("key order") << QStringList{ "b.png", "a.png" }
        << QStringList{ "a.png", "b.png", "a.png" } << true;
}

// The slides go in file-name order, whatever the configuration's order.
void tst_PerformInstallationPage::slides()
{
    QFETCH(QStringList, images);
    QFETCH(QStringList, shown);
    QFETCH(bool, timer);

    QString elements;
    QTemporaryDir images_dir;
    if (!images.isEmpty()) {
        elements = QStringLiteral("<ProductImages>");
        for (const QString &image : images)
            elements += QStringLiteral("<ProductImage><Image>%1</Image><Url>https://example.invalid/%1</Url>"
                                       "</ProductImage>").arg(image);
        elements += QStringLiteral("</ProductImages>");
    }
    RunWizard run(BinaryMarker::Installer, false, elements);
    for (const QString &image : images)
        QVERIFY(writeImage(run.dir.filePath(image), image == QLatin1String("a.png") ? Qt::red : Qt::blue));
    run.wizard->next();
    QCOMPARE(run.page->currentImage(), shown.first());
    QCOMPARE(run.page->isImageTimerActive(), timer);
    auto *label = run.child<AspectRatioLabel>("ProductImagesLabel");
    if (!images.isEmpty())
        QCOMPARE(label->clickUrl(), QStringLiteral("https://example.invalid/") + shown.first());
    for (qsizetype tick = 1; tick < shown.size(); ++tick) {
        run.page->changeCurrentImage();
        QCOMPARE(run.page->currentImage(), shown.at(tick));
    }
    if (images.size() > 1) {
        // Leaving stops the show and keeps the place.
        QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
        QVERIFY(!run.page->isImageTimerActive());
        QCOMPARE(run.page->currentImage(), shown.last());
    }
}

// A missing and an unreadable image: the warnings, and the show goes on.
void tst_PerformInstallationPage::slideFailures()
{
    LogCollector::MessageCollector log;
    RunWizard run(BinaryMarker::Installer, false,
                  QStringLiteral("<ProductImages><ProductImage><Image>images/gone.png</Image></ProductImage>"
                                 "<ProductImage><Image>images/junk.png</Image></ProductImage></ProductImages>"));
    QDir(run.dir.path()).mkpath(QStringLiteral("images"));
    QFile junk(run.dir.filePath(QStringLiteral("images/junk.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    run.wizard->next();
    QCOMPARE(run.page->currentImage(), QStringLiteral("images/gone.png"));
    run.page->changeCurrentImage();
    QCOMPARE(run.page->currentImage(), QStringLiteral("images/junk.png"));
    const QStringList warnings = log.texts(QStringLiteral("tavlo.installer.installlog"), QtWarningMsg);
    QVERIFY2(warnings.contains(QStringLiteral("Image file does not exist: \"images/gone.png\"")),
             qPrintable(warnings.join(u'\n')));
    const QString junkPath = run.dir.path() + QStringLiteral("/images/junk.png");
    QVERIFY2(std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString &line) {
                 return line.startsWith(QStringLiteral("Failed to load image '%1' : ").arg(junkPath))
                     && line.endsWith(u'.');
             }),
             qPrintable(warnings.join(u'\n')));
    QVERIFY(run.child<AspectRatioLabel>("ProductImagesLabel")->pixmap().isNull());
}

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// A press right after the window came back opens nothing; later it opens
// the slide's link; a slide without a link never does.
void tst_PerformInstallationPage::clickAfterReactivation()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    AspectRatioLabel label;
    label.resize(100, 50);
    label.show();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    label.setPixmapAndUrl(QPixmap::fromImage(image), QStringLiteral("https://example.invalid/slide"));
    QCOMPARE(label.pixmap().size(), QSize(100, 50));

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&label, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&label, &activate);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(recorder.urls.size(), 0);
    QTest::qWait(150);
    // The wait may end without a last pass of events: the grace timer is due.
    QCoreApplication::processEvents();
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(recorder.urls, QList<QUrl>{ QUrl(QStringLiteral("https://example.invalid/slide")) });

    label.setPixmap(QPixmap::fromImage(image));
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(recorder.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// After Restart the run page starts blank, not below the lines of the run
// before, even for a run canceled before it could say anything.
void tst_PerformInstallationPage::blankAfterRestart()
{
    RunWizard run(BinaryMarker::Updater);
    run.wizard->next();
    QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    coordinator->emitAdditionalProgressStatus(QStringLiteral("All components installed."));
    coordinator->emitDetailTextChanged(QStringLiteral("the first run's last line"));
    QCOMPARE(run.child<QLabel>("DownloadStatus")->text(), QStringLiteral("All components installed."));
    QVERIFY(!run.child<QLabel>("ProgressLabel")->text().isEmpty());

    run.core->reset();
    run.wizard->restart();
    run.core->interrupt();
    run.wizard->next();
    QCOMPARE(run.wizard->currentId(), int(Core::PerformInstallation));
    QCOMPARE(run.child<QLabel>("DownloadStatus")->text(), QString());
    QCOMPARE(run.child<QLabel>("ProgressLabel")->text(), QString());
    QCOMPARE(run.child<QProgressBar>("ProgressBar")->value(), 0);
    QCOMPARE(run.child<QTextEdit>("DetailsBrowser")->toPlainText(), QString());
    QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
    QCOMPARE(run.core->status(), Core::Canceled);
}

// The page's control script callback lets events through while an
// operation of its own runs: the run waits for the callback's end, so that
// what the script does on the page (a scripted Cancel) comes first.
void tst_PerformInstallationPage::runWaitsForTheCallback()
{
    RunWizard run(BinaryMarker::Installer);
    const QString notes = run.dir.filePath(QStringLiteral("notes.txt"));
    const QString script = run.dir.filePath(QStringLiteral("control.qs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"(function Controller() {}
Controller.prototype.PerformInstallationPageCallback = function() {
    var end = Date.now() + 300;
    while (Date.now() < end)
        installer.performOperation("AppendFile", ["%1", "."]);
    installer.performOperation("AppendFile", ["%1", "\nstatus " + installer.status + "\n"]);
};
)").arg(notes).toUtf8());
    file.close();
    run.wizard->loadControlScript(script);
    const int before = run.core->status();
    QVERIFY(before != Core::Running);
    run.wizard->next();
    QTRY_COMPARE(run.wizard->currentId(), int(Core::InstallationFinished));
    QFile written(notes);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().split('\n').value(1), "status " + QByteArray::number(before));
}

QTEST_MAIN(tst_PerformInstallationPage)

#include "tst_performinstallationpage.moc"
