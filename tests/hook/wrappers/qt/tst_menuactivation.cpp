#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "itemlookup.h"
#include "menuactivator.h"
#include "menufixture.h"
#include "menuitem.h"
#include "qobjectwrapper.h"
#include "recordingnativeinterface.h"
#include "runnerglobalcall.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
QObject *native(const SharedPtr<Object> &object)
{
    return object ? static_cast<QObject *>(object->data()) : nullptr;
}

QString qualifiedName(QObject *object)
{
    return wrapAndRegisterQObject(object)->qualifiedName();
}

// The raw form's arguments: an object or a UTF-8 text each.
struct RawArguments
{
    QList<QByteArray> texts;
    QList<void *> pointers;
    RawArguments &text(const QString &value)
    {
        texts.append(value.toUtf8());
        pointers.append(texts.last().data());
        return *this;
    }
    RawArguments &object(void *value)
    {
        pointers.append(value);
        return *this;
    }
    void **data() { return pointers.data(); }
};

// The text with the name in place of "%1", when it has one.
QString filled(const QString &text, const QString &name)
{
    return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

QString lastError()
{
    return Inspector::self()->lastError();
}

SharedPtr<Object> byName(const QString &object, const QString &item)
{
    RawArguments args;
    args.texts.reserve(2);
    args.text(object).text(item);
    return activateItemByName(args.data(), nullptr);
}

SharedPtr<Object> linkByName(const QString &object, const QString &url)
{
    RawArguments args;
    args.texts.reserve(2);
    args.text(object).text(url);
    return activateLinkByName(args.data(), nullptr);
}

// A runner that names objects by their dotted paths, which the lookup
// walks.
struct DottedNames
{
    TestSupport::HookTestSeam seam;
    DottedNames() { seam.setNamingScheme(1); }
};

// Delivers one queue event the way the event loop does.
void deliverQueueEvent(QObject *adapter)
{
    QEvent event{QEvent::Type(ProcessActivateQueueEvent)};
    QCoreApplication::sendEvent(adapter, &event);
}
}

// Deletes the widget it watches at the first mouse move and takes the move.
class DeleteOnMouseMove : public QObject
{
public:
    int moves = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseMove)
            return false;
        ++moves;
        delete watched;
        return true;
    }
};

class tst_MenuActivation : public QObject
{
    Q_OBJECT

    // Windows made after the first lookup are found too.
    QtHookFixture m_fixture{QByteArrayLiteral("[General]\nReplayDelay = 1\nAlwaysAddTopLevels = 1\n")};

    // Nothing a test queued reaches the next one.
    void drainQueue()
    {
        QCoreApplication::removePostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        processActivateMenuQueue();
        Inspector::self()->setError(QString());
    }

private Q_SLOTS:
    void initTestCase() { registerMenuSupport(); }
    void cleanup() { drainQueue(); }

    void itemTexts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("checkOnly");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("entry");

        QTest::newRow("null widget") << "null" << "Open" << false
                                     << "activateItem() got null or invalid object" << -1;
        QTest::newRow("no menu") << "label" << "Open" << false << "activateItem(): can't activate item on 'QLabel'"
                                 << -1;
        QTest::newRow("disabled menu, check only") << "disabled" << "Open" << true << "Menu '%1' is disabled" << -1;
        QTest::newRow("disabled menu") << "disabled" << "Open" << false << "Widget '%1' is disabled" << -1;
        QTest::newRow("no such item") << "menu" << "Close" << false << "No item 'Close' in menu '%1'" << -1;
        QTest::newRow("disabled item") << "menu" << "Print" << false << "Cannot activate disabled menu item Print"
                                       << -1;
        QTest::newRow("disabled item, check only") << "menu" << "Print" << true
                                                   << "Cannot activate disabled menu item Print" << -1;
        QTest::newRow("mnemonic and shortcut") << "menu" << "Open" << false << "" << 0;
        QTest::newRow("second of one text") << "menu" << "Open_2" << false << "" << 2;
        QTest::newRow("third of one text") << "menu" << "Open_3" << false << "No item 'Open_3' in menu '%1'" << -1;
        QTest::newRow("doubled backslash") << "menu" << "a\\\\b" << false << "" << 3;
        QTest::newRow("escaped underscore") << "menu" << "Save\\_As" << false << "" << 4;
        QTest::newRow("wildcard") << "menu" << "Sa*" << true << "" << 4;
        QTest::newRow("bar entry") << "bar" << "Tools" << false << "" << 0;
    }
    void itemTexts()
    {
        QFETCH(QString, widget);
        QFETCH(QString, item);
        QFETCH(bool, checkOnly);
        QFETCH(QString, error);
        QFETCH(int, entry);

        QLabel label;
        QMenuBar bar;
        bar.setObjectName(QStringLiteral("toolsBar"));
        bar.addAction(QStringLiteral("&Tools"));
        QMenu menu;
        menu.setObjectName(QStringLiteral("menu"));
        menu.addAction(QStringLiteral("&Open\tCtrl+O"));
        menu.addAction(QStringLiteral("&Print"))->setEnabled(false);
        menu.addAction(QStringLiteral("Open"));
        menu.addAction(QStringLiteral("a\\b"));
        menu.addAction(QStringLiteral("Save_As"));
        QMenu disabled;
        disabled.setObjectName(QStringLiteral("disabledMenu"));
        disabled.addAction(QStringLiteral("Open"));
        disabled.setEnabled(false);
        const QHash<QString, QWidget *> widgets = {
            {"null", nullptr}, {"label", &label}, {"menu", &menu}, {"disabled", &disabled}, {"bar", &bar}};
        QWidget *target = widgets.value(widget);

        const int queued = activateQueueSize();
        const ItemResult result = activateOrCheckItem(target, item, checkOnly);
        QCOMPARE(result.errorMessage(), target ? filled(error, qualifiedName(target)) : error);
        if (entry < 0) {
            QCOMPARE(activateQueueSize(), queued);
            return;
        }
        QCOMPARE(native(result.value()), static_cast<QObject *>(target->actions().at(entry)));
        QCOMPARE(menuItemWidget(result.value()), target);
        QCOMPARE(activateQueueSize(), queued + (checkOnly ? 0 : 1));
    }

    void blockedByAModalDialog()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        QDialog dialog(&w.window);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const ItemResult result = activateOrCheckItem(w.bar, QStringLiteral("File"), false);
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("widget '%1' is blocked by a modal dialog").arg(qualifiedName(w.bar)));
        // Only looking does not care.
        QVERIFY(!activateOrCheckItem(w.bar, QStringLiteral("File"), true).isError());
        QCOMPARE(activateQueueSize(), 0);
    }

    // Success comes back before the click, which the event loop makes.
    void activateItemQueuesTheClick()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        w.file->popup(QPoint(80, 80));
        QVERIFY(QTest::qWaitForWindowExposed(w.file));
        QSignalSpy triggered(w.quit, &QAction::triggered);
        RawArguments args;
        args.texts.reserve(1);
        args.object(w.file).text(QStringLiteral("Quit"));
        QCOMPARE(activateItemByObject(args.data(), nullptr).data(), Inspector::self()->voidObject().data());
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(activateQueueSize(), 1);
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(activateQueueSize(), 0);
    }

    void activateItemByName_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("queuedIn");

        QTest::newRow("a menu") << "fileMenu" << "Quit" << "" << "fileMenu";
        QTest::newRow("an action with a submenu") << "recentAction" << "Recent 2" << "" << "recentMenu";
        QTest::newRow("an action without one") << "openAction" << "Quit" << "earlier" << "";
        QTest::newRow("a scroll area's viewport") << "area" << "Quit"
                                                  << "activateItem(): can't activate item on 'QWidget'" << "";
        QTest::newRow("not a widget") << "timer" << "Quit" << "invalid type (QObject) for object name '%1'" << "";
    }
    void activateItemByName()
    {
        QFETCH(QString, object);
        QFETCH(QString, item);
        QFETCH(QString, error);
        QFETCH(QString, queuedIn);
        DottedNames names;
        MenuWindow w;
        w.recentAction->setObjectName(QStringLiteral("recentAction"));
        auto *area = new QScrollArea(&w.window);
        area->setObjectName(QStringLiteral("area"));
        auto *plain = new QObject(&w.window);
        plain->setObjectName(QStringLiteral("timer"));
        QVERIFY(w.shown());
        const QHash<QString, QObject *> objects = {{"fileMenu", w.file}, {"recentAction", w.recentAction},
                                                   {"openAction", w.open}, {"area", area}, {"timer", plain}};
        const QString name = qualifiedName(objects.value(object));
        QVERIFY(Inspector::self()->findObject(name));

        Inspector::self()->setError(QStringLiteral("earlier"));
        const SharedPtr<Object> result = byName(name, item);
        QCOMPARE(!result, queuedIn.isEmpty());
        QCOMPARE(lastError(), queuedIn.isEmpty() ? filled(error, name) : QStringLiteral("earlier"));
        QCOMPARE(activateQueueSize(), queuedIn.isEmpty() ? 0 : 1);
        if (!queuedIn.isEmpty()) {
            QMenu *menu = queuedIn == QLatin1String("fileMenu") ? w.file : w.recent;
            QSignalSpy triggered(menu->actions().at(queuedIn == QLatin1String("fileMenu") ? 2 : 1),
                                 &QAction::triggered);
            QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
            QCOMPARE(triggered.count(), 1);
        }

        // The widget overload takes the scroll area as it is.
        if (object == QLatin1String("area")) {
            RawArguments args;
            args.texts.reserve(1);
            args.object(area).text(item);
            QVERIFY(!activateItemByObject(args.data(), nullptr));
            QCOMPARE(lastError(), QStringLiteral("activateItem(): can't activate item on 'QScrollArea'"));
        }
    }

    void activateItemOnAnAction()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        // Disabled: its text as the action holds it.
        QVERIFY(!activateItemByAction({wrapAndRegisterQObject(w.print)}, nullptr));
        QCOMPARE(lastError(), QStringLiteral("Cannot activate disabled menu item &Print"));

        // An item of a menu: queued for that menu at its position.
        const SharedPtr<Object> quit = wrapAndRegisterQObject(w.file)->child(2);
        QCOMPARE(activateItemByAction({quit}, nullptr).data(), Inspector::self()->voidObject().data());
        QCOMPARE(activateQueueSize(), 1);
        drainQueue();

        // Known as no menu's item, even after the lookup by its name.
        QAction loose(QStringLiteral("Loose"));
        loose.setObjectName(QStringLiteral("looseAction"));
        QVERIFY(!activateItemByAction({wrapAndRegisterQObject(&loose)}, nullptr));
        QCOMPARE(lastError(), QStringLiteral("activateItem() got null or invalid object"));
        QVERIFY(!activateItemByAction({SharedPtr<Object>()}, nullptr));
        QCOMPARE(lastError(), QStringLiteral("activateItem() got null or invalid object"));
        QCOMPARE(activateQueueSize(), 0);
    }

    void activateLink_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");

        QTest::newRow("label") << "label" << "https://example.org/a" << "";
        QTest::newRow("browser") << "browser" << "https://example.org/b" << "";
        QTest::newRow("browser, malformed url") << "browser" << "http://exa mple.org/%zz" << "";
        QTest::newRow("label, empty url") << "label" << "" << "URL is empty";
        QTest::newRow("browser, empty url") << "browser" << "" << "URL is empty";
        QTest::newRow("button") << "button" << "https://example.org" << "Expected QTextBrowser or QLabel argument";
    }
    void activateLink()
    {
        QFETCH(QString, object);
        QFETCH(QString, url);
        QFETCH(QString, error);
        DottedNames names;
        QWidget window;
        window.setObjectName(QStringLiteral("linkWindow"));
        auto *label = new QLabel(QStringLiteral("<a href=\"x\">x</a>"), &window);
        label->setObjectName(QStringLiteral("label"));
        auto *browser = new QTextBrowser(&window);
        browser->setObjectName(QStringLiteral("browser"));
        auto *button = new QPushButton(QStringLiteral("Go"), &window);
        button->setObjectName(QStringLiteral("button"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy labelLinks(label, &QLabel::linkActivated);
        QSignalSpy anchors(browser, &QTextBrowser::anchorClicked);
        const QHash<QString, QObject *> objects = {{"label", label}, {"browser", browser}, {"button", button}};

        Inspector::self()->setError(QString());
        const SharedPtr<Object> result = linkByName(qualifiedName(objects.value(object)), url);
        QCOMPARE(lastError(), error);
        QCOMPARE(!result, !error.isEmpty());
        QCOMPARE(labelLinks.count(), error.isEmpty() && object == QLatin1String("label") ? 1 : 0);
        QCOMPARE(anchors.count(), error.isEmpty() && object == QLatin1String("browser") ? 1 : 0);
        if (!labelLinks.isEmpty())
            QCOMPARE(labelLinks.first().first().toString(), url);
        if (!anchors.isEmpty())
            QCOMPARE(anchors.first().first().toUrl(), QUrl(url, QUrl::TolerantMode));
        // The typed forms check the url the same way.
        if (url.isEmpty()) {
            QVERIFY(!activateLabelLink(label, url));
            QVERIFY(!activateTextBrowserLink(browser, url));
            QCOMPARE(lastError(), QStringLiteral("URL is empty"));
        }
    }

    void queuedInOrderInOneDelivery()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        w.file->popup(QPoint(80, 80));
        QVERIFY(QTest::qWaitForWindowExposed(w.file));
        QStringList order;
        connect(w.open, &QAction::triggered, this, [&order] { order << QStringLiteral("open"); });
        connect(w.quit, &QAction::triggered, this, [&order] { order << QStringLiteral("quit"); });
        QLabel notAMenu;
        queueActivateMenu({w.file, 2});
        queueActivateMenu({&notAMenu, 0});
        queueActivateMenu({w.file, 0});
        QCOMPARE(activateQueueSize(), 3);

        deliverQueueEvent(&m_fixture.application());
        QCOMPARE(order, (QStringList{"quit", "open"}));
        QCOMPARE(activateQueueSize(), 0);
        QCOMPARE(lastError(), QString());
        // The events posted for the others find the list empty.
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QCOMPARE(order, (QStringList{"quit", "open"}));
    }

    void deletedMenuDropsTheRest()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        auto *doomed = new QMenu(&w.window);
        doomed->addAction(QStringLiteral("Gone"));
        QSignalSpy quit(w.quit, &QAction::triggered);
        queueActivateMenu({doomed, 0});
        queueActivateMenu({w.file, 2});
        delete doomed;
        deliverQueueEvent(&m_fixture.application());
        QCOMPARE(lastError(), QStringLiteral("Cannot activate deleted menu item"));
        QCOMPARE(activateQueueSize(), 0);
        QCOMPARE(quit.count(), 0);
    }

    // The menu goes while the click's moves reach it: the click stops, says
    // so and drops what was queued after it. The filter takes the move that
    // deletes the menu, so Qt itself never reaches the menu again.
    void menuDeletedDuringItsClick()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        QPointer<QMenu> doomed = new QMenu(&w.window);
        doomed->addAction(QStringLiteral("Close"));
        doomed->popup(QPoint(90, 90));
        QVERIFY(QTest::qWaitForWindowExposed(doomed));
        DeleteOnMouseMove deleter;
        doomed->installEventFilter(&deleter);
        QSignalSpy quit(w.quit, &QAction::triggered);
        queueActivateMenu({doomed.data(), 0});
        queueActivateMenu({w.file, 2});
        deliverQueueEvent(&m_fixture.application());
        QVERIFY(doomed.isNull());
        QCOMPARE(deleter.moves, 1);
        QCOMPARE(lastError(), QStringLiteral("Menu deleted during click"));
        QCOMPARE(activateQueueSize(), 0);
        QCOMPARE(quit.count(), 0);
    }

    // The pointer jumps first; then seven moves, a press and a release,
    // each marked as the window system's own, whether the jump worked or not.
    void pointerSequence_data()
    {
        QTest::addColumn<QString>("warpError");

        QTest::newRow("pointer jumps") << "";
        QTest::newRow("jump fails") << "No pointer here";
    }
    void pointerSequence()
    {
        QFETCH(QString, warpError);
        TestSupport::RecordingPlatformPlugin plugin;
        plugin.native()->failWith(QStringLiteral("pointerWarp"), warpError);
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        MenuWindow w;
        QVERIFY(w.shown());
        MouseRecorder recorder(w.bar);
        int warpsBeforeFirstEvent = -1;
        recorder.onEvent = [&](QEvent *) {
            if (warpsBeforeFirstEvent < 0)
                warpsBeforeFirstEvent = int(plugin.native()->calls().filter(QStringLiteral("pointerWarp")).size());
        };
        QSignalSpy shown(w.edit, &QMenu::aboutToShow);
        queueActivateMenu({w.bar, 1});
        deliverQueueEvent(&m_fixture.application());
        QCOMPARE(lastError(), QString());

        const QPoint p = w.bar->actionGeometry(w.edit->menuAction()).center();
        const QPoint q = p + QPoint(1, 1);
        const auto line = [](const char *kind, const QPoint &at) {
            return QStringLiteral("%1 %2 %3 spontaneous").arg(QLatin1String(kind)).arg(at.x()).arg(at.y());
        };
        QCOMPARE(recorder.events, (QStringList{line("move", p), line("move", q), line("move", p), line("move", q),
                                               line("move", p), line("move", q), line("move", p), line("press", p),
                                               line("release", p)}));
        QCOMPARE(warpsBeforeFirstEvent, 1);
        const QPoint global = w.bar->mapToGlobal(p);
        QCOMPARE(plugin.native()->calls().filter(QStringLiteral("pointerWarp")),
                 QStringList{QStringLiteral("pointerWarp %1 %2").arg(global.x()).arg(global.y())});
        QCOMPARE(shown.count(), 1);
        w.edit->close();
    }

    void barIndexOutsideItsEntries()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        MouseRecorder recorder(w.bar);
        queueActivateMenu({w.bar, 99});
        deliverQueueEvent(&m_fixture.application());
        QCOMPARE(recorder.presses(), QStringList{QStringLiteral("press 2 2 spontaneous")});
        QCOMPARE(MenuBarActivator(w.bar, -1).relativePoint(), QPoint(2, 2));
    }

    // An entry outside the menu's geometry is made active before the
    // pointer arrives; one inside is not.
    void entryOutsideTheMenuIsMadeActive_data()
    {
        QTest::addColumn<QPoint>("popupAt");
        QTest::addColumn<bool>("madeActive");

        QTest::newRow("menu at the top") << QPoint(0, 0) << false;
        QTest::newRow("menu lower down") << QPoint(300, 400) << true;
    }
    void entryOutsideTheMenuIsMadeActive()
    {
        QFETCH(QPoint, popupAt);
        QFETCH(bool, madeActive);
        MenuWindow w;
        QVERIFY(w.shown());
        w.file->popup(popupAt);
        QVERIFY(QTest::qWaitForWindowExposed(w.file));
        w.file->setActiveAction(nullptr);
        QCOMPARE(w.file->geometry().top() > w.file->actionGeometry(w.quit).bottom(), madeActive);
        MouseRecorder recorder(w.file);
        QAction *activeAtFirstEvent = w.open;
        recorder.onEvent = [&](QEvent *) {
            if (activeAtFirstEvent == w.open)
                activeAtFirstEvent = w.file->activeAction();
        };
        QSignalSpy quit(w.quit, &QAction::triggered);
        queueActivateMenu({w.file, 2});
        deliverQueueEvent(&m_fixture.application());
        QCOMPARE(activeAtFirstEvent == w.quit, madeActive);
        QCOMPARE(quit.count(), 1);
    }

    void activatorPoints()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        QVERIFY(!w.file->isVisible());
        MenuActivator activator(w.file, 1);
        // Asking for the point shows the menu.
        QCOMPARE(activator.relativePoint(), w.file->actionGeometry(w.separator).center());
        QVERIFY(w.file->isVisible());
        QCOMPARE(activator.screenPoint(), w.file->mapToGlobal(activator.relativePoint()));
        QVERIFY(activator.nativePoint().isValid());
        QVERIFY(!activator.hasSubmenus());
        QVERIFY(MenuActivator(w.edit, 1).hasSubmenus());
        QVERIFY(!MenuActivator(w.edit, 7).hasSubmenus());
        QVERIFY(!MenuBarActivator(w.bar, 0).hasSubmenus());
        w.file->close();

        auto *gone = new QMenu;
        MenuActivator late(gone, 0);
        delete gone;
        QCOMPARE(late.relativePoint(), QPoint());
        QVERIFY(!late.nativePoint().isValid());
        QVERIFY(!late.widget());
        QVERIFY(!late.clickMenu());
        QCOMPARE(lastError(), QStringLiteral("Menu deleted during click"));
    }

    // As the runner does it: the bar's real name and "File", then the
    // opened menu's and "Open".
    void runnerOpensAMenuAndChoosesAnEntry()
    {
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        TestSupport::RunnerGlobalCall runner(seam);
        MenuWindow w;
        QVERIFY(w.shown());
        QSignalSpy open(w.open, &QAction::triggered);
        const auto text = [&seam](const QString &value) {
            const auto reply = seam.call(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), value});
            return TestSupport::RunnerGlobalCall::idOf(reply.value().value(0));
        };
        const QString activate = QStringLiteral("activateItem");

        runner.call(activate, {text(qualifiedName(w.bar)), text(QStringLiteral("File"))});
        QCOMPARE(runner.lastError(), QString());
        QVERIFY(!w.file->isVisible());
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QVERIFY(w.file->isVisible());

        runner.call(activate, {text(qualifiedName(w.file)), text(QStringLiteral("Open"))});
        QCOMPARE(runner.lastError(), QString());
        QCOMPARE(open.count(), 0);
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QCOMPARE(open.count(), 1);
        QVERIFY(!w.file->isVisible());
    }

    // The entry opens a modal dialog: the script call has long returned;
    // the dialog runs inside the click and the entry fired once.
    void entryThatOpensAModalDialog()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        QDialog dialog(&w.window);
        dialog.setObjectName(QStringLiteral("confirm"));
        int opened = 0;
        connect(w.quit, &QAction::triggered, this, [&] {
            ++opened;
            QTimer::singleShot(0, &dialog, &QDialog::accept);
            dialog.exec();
        });
        QVERIFY(!activateOrCheckItem(w.bar, QStringLiteral("File"), false).isError());
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QVERIFY(w.file->isVisible());
        QVERIFY(!activateOrCheckItem(w.file, QStringLiteral("Quit"), false).isError());
        QCOMPARE(opened, 0);
        QCoreApplication::sendPostedEvents(&m_fixture.application(), ProcessActivateQueueEvent);
        QCOMPARE(opened, 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(lastError(), QString());
    }
};

QTEST_MAIN(tst_MenuActivation)
#include "tst_menuactivation.moc"
