// The page base and the page factory: titles, pixmaps, completeness and
// focus, the licence page rule of nextId and when it recalculates. Runs
// under an X server (xvfb-run), as keyboard focus needs an active window.
#include "testwizard.h"

#include "binarymarker.h"
#include "component.h"
#include "componentfixture.h"
#include "packagemanagerpagefactory.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Tavlo;
using TestWizard::Gui;
using TestWizard::Page;

namespace {

// Notes the reasons of the focus a widget receives.
class FocusSpy : public QObject
{
public:
    // QtTest offers no direct record of focus reasons, so the spy is installed as an event filter
    // on the widget under watch. It returns what QObject::eventFilter returns, which is false, so
    // the event still reaches the widget and the focus behaves as it would without the spy.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast below is valid only because FocusIn events are always QFocusEvent objects.
        if (event->type() == QEvent::FocusIn)
            reasons.append(static_cast<QFocusEvent *>(event)->reason());
        return QObject::eventFilter(watched, event);
    }
    // One entry per FocusIn, in order of arrival, so comparing the whole list checks the number of
    // focus changes as well as their reasons.
    QList<Qt::FocusReason> reasons;
};

} // namespace

// QtTest calls the private slots in the order of their declaration and runs a slot once per row of
// the slot with the same name plus _data. Every test builds its own core; the directory and the
// page factory's registrations are what outlives a single test.
class tst_PackageManagerPage : public QObject
{
    Q_OBJECT

private:
    // Callers declare the core before the Page or Gui that points to it. Locals are destroyed in
    // reverse order, so the core outlives its pages; keep that order in new tests.
    std::unique_ptr<PackageManagerCore> makeCore(qint64 marker, const QString &elements)
    {
        auto core = ComponentFixture::makeCore(marker);
        TestWizard::configure(core.get(), m_directory.path(), elements);
        return core;
    }

    // Shared by all tests and removed with its contents when the test object is destroyed. Files
    // with fixed names are overwritten by each data row that writes them.
    QTemporaryDir m_directory;

private slots:
    // QtTest runs this first, and a failure here keeps the other tests from running without a
    // usable directory.
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
    }

    void coloredTitles_data()
    {
        QTest::addColumn<QString>("elements");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        QTest::newRow("colour") << "<TitleColor>#ff0000</TitleColor>" << "Setup"
                                << "<font color=\"#ff0000\">Setup</font>";
        // The text holds place markers of its own. Were it put into the title with QString::arg
        // before the colour, the colour would replace the %1 inside the text and give "50red %2".
        QTest::newRow("placeholder in the text stays") << "<TitleColor>red</TitleColor>" << "50%1 %2"
                                                       << "<font color=\"red\">50%1 %2</font>";
        // Without a configured colour the font tag remains, with an empty attribute.
        QTest::newRow("no colour") << "" << "Setup" << "<font color=\"\">Setup</font>";
    }
    void coloredTitles()
    {
        QFETCH(QString, elements);
        QFETCH(QString, text);
        QFETCH(QString, title);

        auto core = makeCore(BinaryMarker::Installer, elements);
        Page page(core.get(), QStringLiteral("TitledPage"));
        page.setColoredTitle(text);
        page.setColoredSubTitle(text);
        QCOMPARE(page.title(), title);
        QCOMPARE(page.subTitle(), title);
    }

    void bannerWidth_data()
    {
        QTest::addColumn<QString>("elements");
        QTest::addColumn<int>("width");

        QTest::newRow("configured, wider than the page")
            << "<WizardDefaultWidth>1000</WizardDefaultWidth>" << 1000;
        // A page without parent has the width Qt gives a new top-level widget.
        QTest::newRow("page width") << "" << 640;
    }
    void bannerWidth()
    {
        QFETCH(QString, elements);
        QFETCH(int, width);

        // The ratio of 10 to 1 makes the expected height easy to derive: a width of 1000 gives
        // 100, a width of 640 gives 64. Checking both sides shows that the banner is scaled up
        // with its proportions kept.
        QImage image(100, 10, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_directory.filePath(QStringLiteral("banner.png"));
        QVERIFY(image.save(path));

        auto core = makeCore(BinaryMarker::Installer, elements);
        core->setValue(QStringLiteral("Banner"), path);
        // No test writes missing.png, so the logo must come out as a null pixmap, not as an error.
        core->setValue(QStringLiteral("Logo"), m_directory.filePath(QStringLiteral("missing.png")));
        Page page(core.get(), QStringLiteral("BannerPage"));
        QCOMPARE(page.pixmap(QWizard::BannerPixmap).width(), width);
        QCOMPARE(page.pixmap(QWizard::BannerPixmap).height(), width / 10);
        QVERIFY(page.pixmap(QWizard::LogoPixmap).isNull());
    }

    void incompletePageStillFocusesNext()
    {
        auto core = makeCore(BinaryMarker::Installer, QString());
        Gui gui(core.get());
        auto *first = new Page(core.get(), QStringLiteral("FirstPage"));
        auto *edit = new QLabel(QStringLiteral("text"), first);
        edit->setFocusPolicy(Qt::StrongFocus);
        gui.setPage(1, first);
        // A second page is needed so that the first has a successor; on a last page QWizard would
        // not enable Next even when the page is complete.
        gui.setPage(2, new Page(core.get(), QStringLiteral("SecondPage")));
        gui.restart();
        gui.show();
        // Without a window manager nobody else gives the window the focus.
        gui.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&gui));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());

        QAbstractButton *next = gui.button(QWizard::NextButton);
        FocusSpy focus;
        next->installEventFilter(&focus);
        // The wizard updates its buttons in direct response to completeChanged, so the checks
        // after setComplete need no event loop.
        QSignalSpy changed(first, &QWizardPage::completeChanged);
        first->setComplete(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!first->isComplete());
        // Next had the focus before the wizard disabled it, which passes the
        // focus on.
        QCOMPARE(focus.reasons, QList<Qt::FocusReason> { Qt::OtherFocusReason });
        QVERIFY(!next->isEnabled());
        QVERIFY(!edit->hasFocus());
        gui.grab().save(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/screenshots/page-incomplete.png"));

        first->setComplete(true);
        QVERIFY(next->isEnabled());
        // Moves the focus away from Next again, so that the following call has something to
        // change. The page is already complete then, which shows that setComplete(true) focuses
        // Next even without a change of state.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        first->setComplete(true);
        QVERIFY(next->hasFocus());
    }

    void nextIdSkipsTheLicencePage_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<bool>("licence");
        QTest::addColumn<bool>("licencePageLast");
        QTest::addColumn<int>("next");

        // QtTest asserts that each value streamed into a row has exactly the type of its column,
        // hence the typed locals here and the qint64 casts below.
        const qint64 installer = BinaryMarker::Installer;
        const int licencePage = PackageManagerCore::LicenseCheck;
        const int ready = PackageManagerCore::ReadyForInstallation;
        QTest::newRow("installer with a licence") << installer << true << false << licencePage;
        QTest::newRow("installer without licences") << installer << false << false << ready;
        // The licence is present in this row, so only the marker can be the reason for skipping
        // the page.
        QTest::newRow("uninstaller, licence or not") << qint64(BinaryMarker::Uninstaller) << true
                                                      << false << ready;
        QTest::newRow("package manager with a licence") << qint64(BinaryMarker::PackageManager) << true
                                                         << false << licencePage;
        // With the licence page skipped and nothing behind it, nextId gives -1, the value QWizard
        // uses for no next page.
        QTest::newRow("skipped last page") << installer << false << true << -1;
        QTest::newRow("last page with a licence") << installer << true << true << licencePage;
    }
    void nextIdSkipsTheLicencePage()
    {
        QFETCH(qint64, marker);
        QFETCH(bool, licence);
        QFETCH(bool, licencePageLast);
        QFETCH(int, next);

        auto core = makeCore(marker, QString());
        QFile text(m_directory.filePath(QStringLiteral("licence.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Terms");
        text.close();
        auto *component = new Component(core.get());
        component->setValue(QStringLiteral("Name"), QStringLiteral("A"));
        component->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
        // The outer key names the licence and the inner map gives its file, relative to the
        // directory in the first argument. QTemporaryDir::path() has no trailing slash, so one is
        // added.
        if (licence) {
            component->loadLicenses(m_directory.path() + u'/',
                QVariantMap { { QStringLiteral("Terms"),
                                QVariantMap { { QStringLiteral("file"), QStringLiteral("licence.txt") } } } });
        }
        component->setCheckState(Qt::Checked);
        core->appendRootComponent(component);

        Gui gui(core.get());
        auto *selection = new Page(core.get(), QStringLiteral("ComponentSelectionPage"));
        gui.setPage(PackageManagerCore::ComponentSelection, selection);
        gui.setPage(PackageManagerCore::LicenseCheck, new Page(core.get(), QStringLiteral("LicensePage")));
        if (!licencePageLast) {
            gui.setPage(PackageManagerCore::ReadyForInstallation,
                        new Page(core.get(), QStringLiteral("ReadyPage")));
        }
        gui.restart();
        // nextId is checked alone first, then through the wizard. For -1, next() has nowhere to go
        // and the selection page stays current.
        QCOMPARE(selection->nextId(), next);
        gui.next();
        QCOMPARE(gui.currentId(), next == -1 ? int(PackageManagerCore::ComponentSelection) : next);
    }

    // Qt asks nextId twice when a page becomes current and once on Next;
    // the calculation behind it runs once per change of the check states.
    void nextIdRecalculatesOnlyAfterCheckChanges()
    {
        auto core = makeCore(BinaryMarker::Installer, QString());
        auto *component = new Component(core.get());
        component->setValue(QStringLiteral("Name"), QStringLiteral("A"));
        component->setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
        core->appendRootComponent(component);
        // Attached before the wizard exists, so that calculations triggered by restart() are
        // counted too.
        QSignalSpy calculations(core.get(), &PackageManagerCore::aboutCalculateComponentsToInstall);

        Gui gui(core.get());
        auto *selection = new Page(core.get(), QStringLiteral("ComponentSelectionPage"));
        gui.setPage(PackageManagerCore::ComponentSelection, selection);
        gui.setPage(PackageManagerCore::LicenseCheck, new Page(core.get(), QStringLiteral("LicensePage")));
        gui.setPage(PackageManagerCore::ReadyForInstallation,
                    new Page(core.get(), QStringLiteral("ReadyPage")));
        gui.restart();
        QCOMPARE(calculations.count(), 1);
        QCOMPARE(selection->nextId(), int(PackageManagerCore::ReadyForInstallation));
        QCOMPARE(calculations.count(), 1);

        component->setCheckState(Qt::Checked);
        QCOMPARE(selection->nextId(), int(PackageManagerCore::ReadyForInstallation));
        QCOMPARE(calculations.count(), 2);
        // Shows that the second calculation took in the newly checked component, not merely that
        // it ran.
        QCOMPARE(core->orderedComponentsToInstall().size(), 1);
        gui.next();
        QCOMPARE(calculations.count(), 2);
        QCOMPARE(gui.currentId(), int(PackageManagerCore::ReadyForInstallation));

        // Setting the same state again is no change.
        component->setCheckState(Qt::Checked);
        QCOMPARE(selection->nextId(), int(PackageManagerCore::ReadyForInstallation));
        QCOMPARE(calculations.count(), 2);
    }

    void widgetsByName()
    {
        auto core = makeCore(BinaryMarker::Installer, QString());
        Page page(core.get(), QStringLiteral("WidgetPage"));
        auto *layout = new QVBoxLayout(&page);
        auto *first = new QLabel(QStringLiteral("first"));
        first->setObjectName(QStringLiteral("First"));
        auto *last = new QLabel(QStringLiteral("last"));
        layout->addWidget(first);
        layout->addWidget(last);
        QCOMPARE(page.findWidget(QStringLiteral("First")), first);
        QCOMPARE(page.findWidget(QStringLiteral("None")), nullptr);

        // The number is an offset from the named widget. First sits at index 0, so offset 1 puts
        // the new widget at index 1, between First and the last label, while offset 0 puts it at
        // First's own place and pushes First down.
        auto *inserted = new QLabel(QStringLiteral("inserted"));
        page.insertWidget(inserted, QStringLiteral("First"), 1);
        QCOMPARE(layout->indexOf(inserted), 1);
        auto *before = new QLabel(QStringLiteral("before"));
        page.insertWidget(before, QStringLiteral("First"), 0);
        QCOMPARE(layout->indexOf(before), 0);
        // An unknown name leaves the layout untouched, so the widget gets no index.
        QLabel orphan;
        page.insertWidget(&orphan, QStringLiteral("None"), 0);
        QCOMPARE(layout->indexOf(&orphan), -1);

        QWidget a;
        QWidget b;
        page.insertCustomWidget(100, &a);
        page.insertCustomWidget(100, &b);
        page.insertCustomWidget(0, &b);
        // Values come in ascending order of their number, and the newest first among equals: 0
        // gives b, then 100 gives b before a. Removing b afterwards drops both of its entries.
        QCOMPARE(page.customWidgets().values(), (QList<QWidget *> { &b, &b, &a }));
        page.removeCustomWidget(&b);
        QCOMPARE(page.customWidgets().values(), QList<QWidget *> { &a });
    }

    void factory()
    {
        PackageManagerPageFactory &factory = PackageManagerPageFactory::instance();
        QCOMPARE(&factory, &PackageManagerPageFactory::instance());
        // The factory is a single shared instance, so this registration stays in place after the
        // test ends.
        factory.registerProduct<Page>(0x1001);
        auto core = makeCore(BinaryMarker::Installer, QString());
        QCOMPARE(factory.create(0x1002, core.get()), nullptr);
        // The caller owns the created page. Since it was never added to a wizard, gui() is null
        // below.
        std::unique_ptr<PackageManagerPage> page(factory.create(0x1001, core.get()));
        QVERIFY(qobject_cast<Page *>(page.get()));
        QCOMPARE(page->packageManagerCore(), core.get());
        QCOMPARE(page->gui(), nullptr);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file instead of a header.
QTEST_MAIN(tst_PackageManagerPage)
#include "tst_packagemanagerpage.moc"
