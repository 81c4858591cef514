#include "clickitem.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "itemviewfixture.h"
#include "itemlookup.h"
#include "method.h"
#include "qobjectwrapper.h"
#include "qtguiobject.h"
#include "qtinteractioninterface.h"
#include "runnerglobalcall.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
// The raw form's arguments: texts and ints in order.
struct RawArguments
{
    QList<QByteArray> texts;
    QList<int> ints;
    QList<void *> pointers;
    RawArguments()
    {
        texts.reserve(4);
        ints.reserve(8);
    }
    RawArguments &text(const QString &value)
    {
        texts.append(value.toUtf8());
        pointers.append(texts.last().data());
        return *this;
    }
    RawArguments &number(int value)
    {
        ints.append(value);
        pointers.append(&ints.last());
        return *this;
    }
    RawArguments &object(void *value)
    {
        pointers.append(value);
        return *this;
    }
    void **data() { return pointers.data(); }
};

QString qualifiedName(QObject *object)
{
    return wrapAndRegisterQObject(object)->qualifiedName();
}

QString lastError()
{
    return Inspector::self()->lastError();
}

// An extension object, with or without item clicks of its own.
class PlainItem : public GUIObject
{
public:
    const char *type() const override { return "PlainItem"; }
};

class RefusingItem : public GUIObject, public QtInteractionInterface
{
public:
    const char *type() const override { return "RefusingItem"; }
    GUIObjectInterface *getInterface(int id) override
    {
        return id == QtInteractionInterface::Id ? static_cast<QtInteractionInterface *>(this) : nullptr;
    }
};

// A tree "tree" with Fruit > Apple, Pear beside a table "cells" of 3 by 2.
struct Views
{
    QWidget top;
    QStandardItemModel treeModel;
    QStandardItemModel tableModel{3, 2};
    QTreeView *tree;
    QTableView *table;
    Views() : tree(new QTreeView(&top)), table(new QTableView(&top))
    {
        top.setObjectName(QStringLiteral("top"));
        tree->setObjectName(QStringLiteral("tree"));
        tree->viewport()->setObjectName(QStringLiteral("treeport"));
        table->setObjectName(QStringLiteral("cells"));
        auto *fruit = new QStandardItem(QStringLiteral("Fruit"));
        fruit->appendRow(new QStandardItem(QStringLiteral("Apple")));
        fruit->appendRow(new QStandardItem(QStringLiteral("Pear")));
        treeModel.appendRow(fruit);
        tree->setModel(&treeModel);
        tree->expandAll();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c)
                tableModel.setItem(r, c, new QStandardItem(QStringLiteral("%1%2").arg(QChar(u'a' + r)).arg(c)));
        }
        table->setModel(&tableModel);
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(tree);
        layout->addWidget(table);
    }
    bool shown()
    {
        top.resize(300, 400);
        top.show();
        return QTest::qWaitForWindowExposed(&top);
    }
};
}

class tst_ClickItem : public QObject
{
    Q_OBJECT

    QtHookFixture m_fixture{ItemViewFixture::settings()};

private Q_SLOTS:
    void initTestCase()
    {
        ItemViewFixture::registerOnce();
    }
    void cleanup()
    {
        ItemLookup::setCurrent(nullptr);
        Inspector::self()->setError(QString());
    }

    // The seven overloads, by name, widget and extension object.
    void registered()
    {
        const Class *global = Inspector::self()->globalClass();
        QCOMPARE(global->methods(QStringLiteral("clickItem")).size(), 3);
        QCOMPARE(global->methods(QStringLiteral("doubleClickItem")).size(), 2);
        QCOMPARE(global->methods(QStringLiteral("openItemContextMenu")).size(), 2);
        QCOMPARE(clickItemByNameMethod(), clickItemByNameMethod());
        QCOMPARE(openItemContextMenuByNameMethod()->signature().size(), 5);
    }

    // What each form hands on: the viewport for a name, the widget for an
    // object; the context menu always with the right button.
    void handedOn_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("asked");
        QTest::newRow("clickItem by name") << "clickItem name" << "click Apple in treeport 3,4 0 1 single";
        QTest::newRow("clickItem by object") << "clickItem object" << "click Apple in tree 3,4 0 1 single";
        QTest::newRow("doubleClickItem by name") << "doubleClickItem name" << "click Apple in treeport 3,4 0 1 double";
        QTest::newRow("doubleClickItem by object") << "doubleClickItem object"
                                                   << "click Apple in tree 3,4 0 1 double";
        QTest::newRow("openItemContextMenu by name") << "openItemContextMenu name"
                                                     << "click Apple in treeport 3,4 0 2 menu";
        QTest::newRow("openItemContextMenu by object") << "openItemContextMenu object"
                                                       << "click Apple in tree 3,4 0 2 menu";
    }
    void handedOn()
    {
        QFETCH(QString, function);
        QFETCH(QString, asked);
        struct Asking : ItemLookup
        {
            QStringList calls;
            ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int modifiers, int button,
                                        bool doubleClick, bool contextMenu, bool) override
            {
                calls << QStringLiteral("click %1 in %2 %3,%4 %5 %6 %7")
                             .arg(item, widget->objectName())
                             .arg(x)
                             .arg(y)
                             .arg(modifiers)
                             .arg(button)
                             .arg(QLatin1String(contextMenu ? "menu" : doubleClick ? "double" : "single"));
                return ItemResult::success(SharedPtr<Object>());
            }
        } asking;
        ItemLookup::setCurrent(&asking);
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        Views views;
        QVERIFY(views.shown());
        RawArguments args;
        if (function.endsWith(QLatin1String("name")))
            args.text(qualifiedName(views.tree));
        else
            args.object(views.tree);
        args.text(QStringLiteral("Apple")).number(3).number(4).number(0);
        SharedPtr<Object> result;
        if (function == QLatin1String("clickItem name")) {
            result = clickItemByName(args.number(1).data(), nullptr);
        } else if (function == QLatin1String("clickItem object")) {
            ObjectList list{wrapAndRegisterQObject(views.tree), Inspector::self()->createPrimitive("Apple")};
            for (int v : {3, 4, 0, 1})
                list.push_back(Inspector::self()->createPrimitive(v));
            result = clickItemByObject(list, nullptr);
        } else if (function == QLatin1String("doubleClickItem name")) {
            result = doubleClickItemByName(args.number(1).data(), nullptr);
        } else if (function == QLatin1String("doubleClickItem object")) {
            result = doubleClickItemByObject(args.number(1).data(), nullptr);
        } else if (function == QLatin1String("openItemContextMenu name")) {
            result = openItemContextMenuByName(args.data(), nullptr);
        } else {
            result = openItemContextMenuByObject(args.data(), nullptr);
        }
        QCOMPARE(lastError(), QString());
        QCOMPARE(result, Inspector::self()->voidObject());
        QCOMPARE(asking.calls, QStringList{asked});
    }

    void failures()
    {
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        Views views;
        QVERIFY(views.shown());
        auto *plain = new QObject(&views.top);
        plain->setObjectName(QStringLiteral("plain"));

        RawArguments none;
        none.object(nullptr).text(QStringLiteral("Apple")).number(0).number(0).number(0).number(1);
        QVERIFY(!doubleClickItemByObject(none.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("Tried to double click invalid QWidget"));
        QVERIFY(!openItemContextMenuByObject(none.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("Can't open context menu on null object"));
        QVERIFY(!clickItemByObject(ObjectList{SharedPtr<Object>()}, nullptr));
        QCOMPARE(lastError(), QStringLiteral("Tried to click invalid QWidget"));

        const QString plainName = qualifiedName(plain);
        RawArguments named;
        named.text(plainName).text(QStringLiteral("Apple")).number(0).number(0).number(0).number(1);
        QVERIFY(!doubleClickItemByName(named.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("invalid type (QObject) for object name '%1'").arg(plainName));

        // The item lookup's own message comes through unchanged.
        RawArguments missing;
        missing.text(qualifiedName(views.tree)).text(QStringLiteral("Plum")).number(0).number(0).number(0).number(1);
        QVERIFY(!clickItemByName(missing.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("Item 'Plum' not found"));

        // A hidden view is refused before the context menu's lookup.
        views.tree->hide();
        RawArguments hidden;
        hidden.object(views.tree).text(QStringLiteral("Apple")).number(0).number(0).number(0);
        QVERIFY(!openItemContextMenuByObject(hidden.data(), nullptr));
        QVERIFY(!lastError().isEmpty());
    }

    // Extension objects: without the interface a message; a refusal keeps
    // the earlier one.
    void extensionObjects()
    {
        RawArguments plain;
        plain.object(new PlainItem).text(QStringLiteral("x")).number(0).number(0).number(0).number(1);
        const GUIObjectPtr keepPlain(static_cast<GUIObject *>(plain.pointers.first()));
        QVERIFY(!clickItemByGUIObject(plain.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("Could not find QtInteractionInterface"));

        Inspector::self()->setError(QStringLiteral("earlier"));
        RawArguments refusing;
        refusing.object(new RefusingItem).text(QStringLiteral("x")).number(0).number(0).number(0).number(1);
        const GUIObjectPtr keepRefusing(static_cast<GUIObject *>(refusing.pointers.first()));
        QVERIFY(!clickItemByGUIObject(refusing.data(), nullptr));
        QCOMPARE(lastError(), QStringLiteral("earlier"));
    }

    // As the runner does it: a tree item by its path, a table cell by row
    // and column, and the table's cells as XML through its Table interface.
    void runner()
    {
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        TestSupport::RunnerGlobalCall runner(seam);
        Views views;
        QVERIFY(views.shown());
        QSignalSpy clicked(views.tree, &QAbstractItemView::clicked);
        QSignalSpy doubleClicked(views.table, &QAbstractItemView::doubleClicked);
        const auto text = [&seam](const QString &value) {
            const auto reply = seam.call(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), value});
            return TestSupport::RunnerGlobalCall::idOf(reply.value().value(0));
        };
        const QList<int> at{runner.integer(5), runner.integer(5), runner.integer(0), runner.integer(1)};

        runner.call(QStringLiteral("clickItem"),
                    QList<int>{text(QStringLiteral(":") + qualifiedName(views.tree)), text(QStringLiteral("Fruit.Apple"))}
                        + at,
                    QStringLiteral("char"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(clicked.size(), 1);
        const QModelIndex apple = views.treeModel.index(0, 0, views.treeModel.index(0, 0));
        QCOMPARE(clicked.first().first().value<QModelIndex>(), apple);

        runner.call(QStringLiteral("doubleClickItem"),
                    QList<int>{text(qualifiedName(views.table)), text(QStringLiteral("2/1"))} + at,
                    QStringLiteral("char"));
        QCOMPARE(runner.lastError(), QString());
        QTRY_COMPARE(doubleClicked.size(), 1);
        QCOMPARE(doubleClicked.first().first().value<QModelIndex>(), views.tableModel.index(2, 1));

        const SharedPtr<Object> tableObject = wrapAndRegisterQObject(views.table);
        const int tableId = runner.object(tableObject);
        const QVariant asTable = runner.reply(QStringLiteral("convertToInterface"),
                                              {tableObject->type()->classId(), tableId, QStringLiteral("Table")});
        const SharedPtr<Object> table = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(asTable));
        QVERIFY(table);
        int getRange = -1;
        for (const Method *m : table->type()->methods(QStringLiteral("getRange")))
            getRange = m->id();
        const QVariant range = runner.reply(QStringLiteral("invoke"),
                                            {TestSupport::RunnerGlobalCall::idOf(asTable), getRange,
                                             runner.integer(0), runner.integer(0), runner.integer(2),
                                             runner.integer(2)});
        const SharedPtr<Object> rangeObject = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(range));
        QVERIFY(rangeObject);
        int noArguments = -1;
        for (const Method *m : rangeObject->type()->methods(QStringLiteral("contentAsXml"))) {
            if (m->signature().size() == 0)
                noArguments = m->id();
        }
        const QVariant xml =
            runner.reply(QStringLiteral("invoke"), {TestSupport::RunnerGlobalCall::idOf(range), noArguments});
        const SharedPtr<Object> xmlObject = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(xml));
        QVERIFY(xmlObject);
        QCOMPARE(xmlObject->toString(),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><table hasText=\"1\" "
                                "hasBackgroundColor=\"1\"><row><cell><text>a0</text></cell><cell><text>a1</text>"
                                "</cell></row><row><cell><text>b0</text></cell><cell><text>b1</text></cell></row>"
                                "</table>"));
    }
};

QTEST_MAIN(tst_ClickItem)
#include "tst_clickitem.moc"
