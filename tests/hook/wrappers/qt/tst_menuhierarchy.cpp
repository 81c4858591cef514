#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "menufixture.h"
#include "menuitem.h"
#include "objectname.h"
#include "qobjectwrapper.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
using Ints = QList<int>;

Ints ints(const Rect<> &r)
{
    return {r.x, r.y, r.width, r.height};
}

GeometryDelegate *geometryOf(const char *className)
{
    return static_cast<GeometryDelegate *>(
        DelegateFactory::self()->delegate(QString::fromLatin1(className), Delegate::Geometry));
}

InteractionDelegate *interaction()
{
    return static_cast<InteractionDelegate *>(
        DelegateFactory::self()->delegate(QStringLiteral("QAction"), Delegate::Interaction));
}

QObject *native(const SharedPtr<Object> &object)
{
    return object ? static_cast<QObject *>(object->data()) : nullptr;
}

// Clicks are posted as the window system's own input.
QString at(const QPoint &p)
{
    return QStringLiteral("press %1 %2 spontaneous").arg(p.x()).arg(p.y());
}
}

class tst_MenuHierarchy : public QObject
{
    Q_OBJECT

    QtHookFixture m_fixture;

private Q_SLOTS:
    void initTestCase() { registerMenuSupport(); }

    // One menu, every way of naming its entries.
    void menuEntriesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");

        QTest::newRow("text without mnemonic") << "Open" << "open";
        QTest::newRow("object name") << "openAction" << "open";
        QTest::newRow("mnemonic falls to the object tree") << "&Open" << "tree child";
        QTest::newRow("first separator") << "QAction1" << "separator";
        QTest::newRow("second entry, the separator again") << "QAction2" << "separator";
        QTest::newRow("third entry") << "QAction3" << "quit";
        QTest::newRow("doubled ampersand") << "Save & Quit" << "saveQuit";
        QTest::newRow("text that starts like a number") << "QActionized" << "";
        QTest::newRow("number zero") << "QAction0" << "";
        QTest::newRow("no number") << "QAction" << "";
        QTest::newRow("number beyond the entries") << "QAction6" << "";
        QTest::newRow("negative number") << "QAction-1" << "";
        QTest::newRow("nothing like it") << "Close" << "";
    }
    void menuEntriesByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        QMenu menu;
        QAction *open = menu.addAction(QStringLiteral("&Open"));
        open->setObjectName(QStringLiteral("openAction"));
        QAction *separator = menu.addSeparator();
        QAction *quit = menu.addAction(QStringLiteral("Quit"));
        QAction *saveQuit = menu.addAction(QStringLiteral("Save && Quit"));
        menu.addAction(QStringLiteral("QActionized"));
        QObject treeChild(&menu);
        treeChild.setObjectName(QStringLiteral("&Open"));
        const QHash<QString, QObject *> expected = {
            {"open", open}, {"separator", separator}, {"quit", quit}, {"saveQuit", saveQuit},
            {"tree child", &treeChild}};

        const SharedPtr<Object> object = wrapAndRegisterQObject(&menu);
        QCOMPARE(object->numChildren(), 5);
        const SharedPtr<Object> child = object->childByName(name);
        QCOMPARE(native(child), expected.value(found));
        // Found by name in a menu, an entry gets no record.
        if (child && qobject_cast<QAction *>(native(child)))
            QVERIFY(!menuItemWidget(child));
    }

    void menuChildrenAreItemsOfTheMenu()
    {
        MenuWindow w;
        const SharedPtr<Object> file = wrapAndRegisterQObject(w.file);
        QCOMPARE(file->numChildren(), 3);
        const QList<QObject *> entries = {w.open, w.separator, w.quit};
        for (int i = 0; i < 3; ++i) {
            const SharedPtr<Object> item = file->child(i);
            QCOMPARE(native(item), entries.at(i));
            QCOMPARE(native(item->parent()), static_cast<QObject *>(w.file));
        }
        QVERIFY(!file->child(3));
        QVERIFY(!file->child(-1));
        // One object per action: the record stays with it.
        QCOMPARE(wrapAndRegisterQObject(w.open).data(), file->child(0).data());
    }

    void submenuActionShowsTheSubmenu()
    {
        MenuWindow w;
        const SharedPtr<Object> action = wrapAndRegisterQObject(w.recentAction);
        QCOMPARE(action->numChildren(), 4);
        for (int i = 0; i < 4; ++i) {
            const SharedPtr<Object> item = action->child(i);
            QCOMPARE(native(item), static_cast<QObject *>(w.recent->actions().at(i)));
            QCOMPARE(native(item->parent()), static_cast<QObject *>(w.recent));
        }
        QCOMPARE(native(action->childByName(QStringLiteral("Recent 3"))),
                 static_cast<QObject *>(w.recent->actions().at(2)));
        // Only the submenu is searched.
        QVERIFY(!action->childByName(QStringLiteral("Quit")));

        // A plain action has no children by name, whatever it owns.
        QObject owned(w.open);
        owned.setObjectName(QStringLiteral("owned"));
        QVERIFY(!wrapAndRegisterQObject(w.open)->childByName(QStringLiteral("owned")));
    }

    void barShowsItsOtherChildrenFirst()
    {
        QMenuBar bar;
        const int before = wrapAndRegisterQObject(&bar)->numChildren();
        QLabel first(QStringLiteral("first"), &bar);
        QLabel second(QStringLiteral("second"), &bar);
        const QList<QAction *> entries = {bar.addAction(QStringLiteral("One")), bar.addAction(QStringLiteral("Two")),
                                          bar.addAction(QStringLiteral("Three"))};
        // Another action, owned by the bar, with an entry's text.
        QAction twin(QStringLiteral("Two"), &bar);
        const SharedPtr<Object> object = wrapAndRegisterQObject(&bar);

        QCOMPARE(object->numChildren(), before + 5);
        QCOMPARE(native(object->child(before)), static_cast<QObject *>(&first));
        QCOMPARE(native(object->child(before + 1)), static_cast<QObject *>(&second));
        for (int i = 0; i < 3; ++i) {
            const SharedPtr<Object> item = object->child(before + 2 + i);
            QCOMPARE(native(item), static_cast<QObject *>(entries.at(i)));
            QCOMPARE(native(item->parent()), static_cast<QObject *>(&bar));
        }
        QVERIFY(!object->child(before + 5));

        // Found by name through the bar, an entry is an item of the bar.
        const SharedPtr<Object> two = object->childByName(QStringLiteral("Two"));
        QCOMPARE(native(two), static_cast<QObject *>(entries.at(1)));
        QCOMPARE(native(two->parent()), static_cast<QObject *>(&bar));
    }

    void realNamesWithOccurrence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");

        QTest::newRow("first match") << "{text='Twin' type='QAction'}" << 1;
        QTest::newRow("occurrence 2") << "{occurrence='2' text='Twin' type='QAction'}" << 2;
        QTest::newRow("occurrence beyond") << "{occurrence='3' text='Twin' type='QAction'}" << -1;
        QTest::newRow("occurrence 0") << "{occurrence='0' text='Twin' type='QAction'}" << -1;
        QTest::newRow("occurrence not a number") << "{occurrence='x' text='Twin' type='QAction'}" << -1;
    }
    void realNamesWithOccurrence()
    {
        QFETCH(QString, name);
        QFETCH(int, entry);
        QMenuBar bar;
        QMenu menu;
        for (const char *text : {"Single", "Twin", "Twin"}) {
            bar.addAction(QString::fromLatin1(text));
            menu.addAction(QString::fromLatin1(text));
        }
        for (QWidget *widget : {static_cast<QWidget *>(&bar), static_cast<QWidget *>(&menu)}) {
            const SharedPtr<Object> found = wrapAndRegisterQObject(widget)->childByName(name);
            QCOMPARE(native(found), entry < 0 ? nullptr : static_cast<QObject *>(widget->actions().at(entry)));
            if (found)
                QCOMPARE(menuItemWidget(found), widget);
        }
    }

    void activeEntries()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        w.edit->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(w.edit));
        QCOMPARE(activeMenuItemIndex(w.edit, false), -1);
        QVERIFY(!parentForAction(w.recentAction, true));

        w.edit->setActiveAction(w.recentAction);
        QCOMPARE(activeMenuItemIndex(w.edit, false), -1);
        QCOMPARE(activeMenuItemIndex(w.edit, true), 1);
        QCOMPARE(parentForAction(w.recentAction, true), w.edit);
        w.edit->setActiveAction(w.saveQuit);
        QCOMPARE(activeMenuItemIndex(w.edit, false), 0);

        QCOMPARE(activeMenuItemIndex(w.bar), -1);
        w.bar->setActiveAction(w.file->menuAction());
        QCOMPARE(activeMenuItemIndex(w.bar), 0);
        QCOMPARE(parentForAction(w.file->menuAction(), true), w.bar);
    }

    // Without the highlight: menus before bars, whatever the order.
    void parentOfAnAction()
    {
        QAction shared(QStringLiteral("Shared"));
        QMenuBar bar;
        QMenu first;
        QMenu second;
        bar.addAction(&shared);
        QCOMPARE(parentForAction(&shared, false), &bar);
        first.addAction(&shared);
        second.addAction(&shared);
        QCOMPARE(parentForAction(&shared, false), &first);
        QVERIFY(!parentForAction(&shared, true));
        QVERIFY(!parentForAction(nullptr, false));
    }

    void itemParentFollowsItsRecord()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        w.file->popup(QPoint(60, 60));
        QVERIFY(QTest::qWaitForWindowExposed(w.file));
        // Reached by name inside the menu only: no parent yet.
        const SharedPtr<Object> quit = wrapAndRegisterQObject(w.file)->childByName(QStringLiteral("Quit"));
        QVERIFY(!quit->parent());
        // By point.
        const QPoint centre = w.file->actionGeometry(w.quit).center();
        QCOMPARE(geometryOf("QMenu")->childAt(wrapQObject(w.file), centre.x(), centre.y()).data(), quit.data());
        QCOMPARE(native(quit->parent()), static_cast<QObject *>(w.file));
        // Through the bar, the record names the bar.
        const SharedPtr<Object> fileEntry = wrapAndRegisterQObject(w.bar)->childByName(QStringLiteral("File"));
        QCOMPARE(native(fileEntry->parent()), static_cast<QObject *>(w.bar));

        // Its menu gone, an item has no parent.
        QAction kept(QStringLiteral("Kept"));
        auto *menu = new QMenu;
        menu->addAction(&kept);
        const SharedPtr<Object> item = wrapAndRegisterQObject(menu)->child(0);
        QVERIFY(item->parent());
        delete menu;
        QVERIFY(!item->parent());
    }

    void barItemBoundsAndClicks()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        MouseRecorder recorder(w.bar);
        const SharedPtr<Object> edit = wrapAndRegisterQObject(w.bar)->childByName(QStringLiteral("Edit"));
        const QRect r = w.bar->actionGeometry(w.edit->menuAction());
        QVERIFY(r.width() > 0 && r.height() > 0);

        const QPoint origin = w.bar->mapToGlobal(r.topLeft());
        QCOMPARE(ints(geometryOf("QAction")->globalBounds(edit)), Ints({origin.x(), origin.y(), r.width(), r.height()}));
        QVERIFY(geometryOf("QAction")->nativeGlobalBounds(edit).isValid());
        QVERIFY(geometryOf("QAction")->relativeToNative(edit, 3, 4).isValid());

        // The centre rounds down, from the item's left and top.
        QVERIFY(interaction()->click(edit));
        const QPoint centre(r.x() + r.width() / 2, r.y() + r.height() / 2);
        QTRY_COMPARE(recorder.presses(), QStringList{at(centre)});
        w.edit->close();

        recorder.events.clear();
        QVERIFY(interaction()->click(edit, 3, 4, 1, 0));
        QTRY_COMPARE(recorder.presses(), QStringList{at(r.topLeft() + QPoint(3, 4))});
        w.edit->close();
    }

    void menuItemClickedAtItsOffset()
    {
        MenuWindow w;
        QVERIFY(w.shown());
        w.file->popup(QPoint(60, 60));
        QVERIFY(QTest::qWaitForWindowExposed(w.file));
        MouseRecorder recorder(w.file);
        const SharedPtr<Object> quit = wrapAndRegisterQObject(w.file)->child(2);
        const QRect r = w.file->actionGeometry(w.quit);
        QVERIFY(r.y() > 0);
        QVERIFY(interaction()->click(quit, 3, 4, 1, 0));
        QTRY_COMPARE(recorder.presses(), QStringList{at(QPoint(r.x() + 3, r.y() + 4))});
    }

    // A hidden menu's item has no bounds but is still handed to the widget
    // click; an item without record is not.
    void hiddenAndUnrecordedItems()
    {
        MenuWindow w;
        MouseRecorder recorder(w.file);
        const SharedPtr<Object> quit = wrapAndRegisterQObject(w.file)->child(2);
        QVERIFY(!w.file->isVisible());
        QVERIFY(!geometryOf("QAction")->globalBounds(quit).isValid());
        QVERIFY(!geometryOf("QAction")->nativeGlobalBounds(quit).isValid());
        QVERIFY(!geometryOf("QAction")->relativeToNative(quit, 1, 1).isValid());
        // The widget click then refuses the hidden menu and says so.
        QVERIFY(!interaction()->click(quit));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Widget '' is hidden"));
        QCoreApplication::processEvents();
        QVERIFY(recorder.presses().isEmpty());

        QAction loose(QStringLiteral("Loose"));
        const SharedPtr<Object> unrecorded = wrapAndRegisterQObject(&loose);
        QVERIFY(!geometryOf("QAction")->globalBounds(unrecorded).isValid());
        QVERIFY(!interaction()->click(unrecorded));
        QVERIFY(!interaction()->click(unrecorded, 1, 1, 1, 0));
        QVERIFY(!interaction()->openContextMenu(unrecorded, 1, 1, 0));
        // Nothing waits for an item, nothing lies under it.
        QVERIFY(!interaction()->ensureReady(unrecorded).isError());
        QVERIFY(!geometryOf("QAction")->childAt(quit, 1, 1));
        QCOMPARE(geometryOf("QAction")->focusProxy(quit).data(), quit.data());
    }

    void barPointsFindEntries()
    {
        MenuWindow w;
        w.window.resize(600, 300);
        // Room between the entries.
        w.bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 10px; }"));
        QVERIFY(w.shown());
        const SharedPtr<Object> bar = wrapQObject(w.bar);
        GeometryDelegate *geometry = geometryOf("QMenuBar");
        for (QMenu *menu : {w.file, w.edit, w.view}) {
            const QRect r = w.bar->actionGeometry(menu->menuAction());
            for (const QPoint &p : {r.topLeft(), r.bottomRight(), r.center()})
                QCOMPARE(native(geometry->childAt(bar, p.x(), p.y())), static_cast<QObject *>(menu->menuAction()));
        }
        const QRect first = w.bar->actionGeometry(w.file->menuAction());
        QVERIFY(first.right() + 5 < w.bar->actionGeometry(w.edit->menuAction()).left());
        QVERIFY(!geometry->childAt(bar, first.right() + 5, first.center().y()));
        const QRect last = w.bar->actionGeometry(w.view->menuAction());
        QVERIFY(last.right() + 20 < w.bar->width());
        QVERIFY(!geometry->childAt(bar, last.right() + 10, last.center().y()));
        // The bar stays a widget otherwise.
        QVERIFY(geometry->globalBounds(bar).isValid());
    }
};

QTEST_MAIN(tst_MenuHierarchy)
#include "tst_menuhierarchy.moc"
