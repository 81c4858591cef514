#include "delegatefactory.h"
#include "guiobjectclass.h"
#include "headerviewitem.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "itemviewfixture.h"
#include "modelindexobject.h"
#include "objecthierarchydelegate.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtitemdelegate.h"
#include "qtitemviewdelegates.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QColumnView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
ObjectHierarchyDelegate *delegateOf(const SharedPtr<Object> &object)
{
    return getDelegate<ObjectHierarchyDelegate>(object->type());
}

// The cell an item object holds, as "row/column", or "null".
QString cellOf(const SharedPtr<Object> &item)
{
    if (!item)
        return QStringLiteral("null");
    const QModelIndex index = retrieveModelIndex(item);
    QString text = QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        text.prepend(QStringLiteral("%1/%2:").arg(p.row()).arg(p.column()));
    return text;
}

SharedPtr<Object> lookup(QWidget *view, const QString &name)
{
    const SharedPtr<Object> object = wrapAndRegisterQObject(view);
    return delegateOf(object)->objectByQualifiedName(object, ObjectName(name));
}

// Texts by rows of columns.
void fill(QStandardItemModel &model, const QList<QStringList> &rows)
{
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : row)
            items.append(new QStandardItem(text));
        model.appendRow(items);
    }
}

QList<QString> unmatched(const QString &name)
{
    return Inspector::self()->unmatchedProperties().value(ObjectName(name).qualifiedName());
}
}

class tst_QtItemViewDelegates : public QObject
{
    Q_OBJECT

    QtHookFixture m_fixture{ItemViewFixture::settings()};

private Q_SLOTS:
    void initTestCase()
    {
        ItemViewFixture::registerOnce();
        for (const QMetaObject *meta :
             {&QListView::staticMetaObject, &QTableView::staticMetaObject, &QTreeView::staticMetaObject,
              &QHeaderView::staticMetaObject, &QComboBox::staticMetaObject, &QColumnView::staticMetaObject})
            QtClass::wrapClass(meta);
    }

    void childNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::newRow("row 1, column 0") << "item_1/0" << "1/0";
        QTest::newRow("last cell") << "item_2/1" << "2/1";
        QTest::newRow("no column") << "item_1" << "null";
        QTest::newRow("row text") << "item_a/0" << "null";
        QTest::newRow("negative column") << "item_1/-1" << "null";
        QTest::newRow("capital") << "Item_1/0" << "null";
        QTest::newRow("prefix") << "x_item_1/0" << "null";
        QTest::newRow("second slash") << "item_1/0/2" << "null";
        QTest::newRow("row past") << "item_3/0" << "null";
    }
    void childNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        QStandardItemModel model(3, 2);
        QTableView table;
        table.setModel(&model);
        const SharedPtr<Object> object = wrapAndRegisterQObject(&table);
        QCOMPARE(cellOf(delegateOf(object)->childByName(object, name)), cell);
    }

    // Own children first, then the cells row by row; none without a model.
    void children()
    {
        QStandardItemModel model(3, 2);
        QTableView table;
        table.setModel(&model);
        const SharedPtr<Object> object = wrapAndRegisterQObject(&table);
        ObjectHierarchyDelegate *delegate = delegateOf(object);
        const int own = int(table.children().size()) > 0 ? delegate->numChildren(object) - 6 : 0;
        QVERIFY(own > 0);
        QCOMPARE(cellOf(delegate->child(object, own + 3)), QStringLiteral("1/1"));
        QCOMPARE(cellOf(delegate->child(object, own + 6)), QStringLiteral("null"));
        QCOMPARE(delegate->children(object).size(), own + 6);
        QVERIFY(retrieveQObject(delegate->child(object, 0)));

        QListView empty;
        const SharedPtr<Object> emptyObject = wrapAndRegisterQObject(&empty);
        const int emptyOwn = delegateOf(emptyObject)->numChildren(emptyObject);
        QVERIFY(!delegateOf(emptyObject)->childByName(emptyObject, QStringLiteral("item_0/0")));
        QVERIFY(!delegateOf(emptyObject)->child(emptyObject, emptyOwn));
        QVERIFY(!lookup(&empty, QStringLiteral("{type='QModelIndex'}")));
    }

    void headers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("section"); // -1: none
        QTest::newRow("first") << "HeaderViewItem1" << 0;
        QTest::newRow("leading zero") << "HeaderViewItem01" << 0;
        QTest::newRow("third") << "HeaderViewItem3" << 2;
        QTest::newRow("zero") << "HeaderViewItem0" << -1;
        QTest::newRow("no number") << "HeaderViewItem" << -1;
        QTest::newRow("past the count") << "HeaderViewItem4" << -1;
        QTest::newRow("lower case") << "headerViewItem1" << -1;
    }
    void headers()
    {
        QFETCH(QString, name);
        QFETCH(int, section);
        QStandardItemModel model(2, 3);
        QTableView table;
        table.setModel(&model);
        const SharedPtr<Object> header = wrapAndRegisterQObject(table.horizontalHeader());
        const SharedPtr<Object> found = delegateOf(header)->childByName(header, name);
        if (section < 0) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        auto *item = dynamic_cast<HeaderViewItem *>(GUIObjectClass::unwrapGUIObject(found).object());
        QVERIFY(item);
        QCOMPARE(item->section(), section);
    }

    // Header sections by real name: only the literal item type finds them.
    void headerLookups()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")});
        QTableView table;
        table.setModel(&model);
        QHeaderView *header = table.horizontalHeader();
        const SharedPtr<Object> second = lookup(header, QStringLiteral("{type='HeaderViewItem' text='B' occurrence='2'}"));
        QVERIFY(second);
        QCOMPARE(dynamic_cast<HeaderViewItem *>(GUIObjectClass::unwrapGUIObject(second).object())->section(), 2);
        QVERIFY(!lookup(header, QStringLiteral("{type='QModelIndex'}")));
        QVERIFY(!lookup(header, QStringLiteral("{text='A'}")));
        const SharedPtr<Object> object = wrapAndRegisterQObject(header);
        QCOMPARE(delegateOf(object)->numChildren(object),
                 int(QObjectHierarchyDelegateBase(QStringLiteral("unused")).numChildren(object)) + 3);
    }

    // Lookups by real name: occurrence counting row by row, the direct cell
    // of a table and what a miss records.
    void lookups_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("unmatched");
        const QStringList none;
        QTest::newRow("list, first") << "list" << "{type='QModelIndex' text='a'}" << "0/0" << none;
        QTest::newRow("list, second") << "list" << "{type='QModelIndex' text='a' occurrence='2'}" << "2/0" << none;
        QTest::newRow("list, zero") << "list" << "{type='QModelIndex' text='a' occurrence='0'}" << "null" << none;
        QTest::newRow("list, no type") << "list" << "{text='a'}" << "null" << none;
        QTest::newRow("list, wildcard") << "list" << "{type='QModelIndex' text?='b*'}" << "1/0" << none;
        QTest::newRow("list, row") << "list" << "{type='QModelIndex' row='2'}" << "2/0" << none;
        QTest::newRow("table, row-major") << "table" << "{type='QModelIndex' text='x' occurrence='2'}" << "1/2"
                                          << none;
        QTest::newRow("table, direct cell") << "table" << "{column='2' row='1' type='QModelIndex' text='x'}" << "1/2"
                                            << none;
        QTest::newRow("table, direct cell, occurrence 2")
            << "table" << "{column='2' occurrence='2' row='1' type='QModelIndex' text='x'}" << "null"
            << QStringList{"occurrence"};
        // Patterns read as row 0, column 0, whose cell does not match.
        QTest::newRow("table, direct cell misses, scan")
            << "table" << "{column?='[0-9]' row?='1*' type='QModelIndex' text='y'}" << "1/1" << none;
        QTest::newRow("table, outside")
            << "table" << "{column='5' row='1' type='QModelIndex' text='y'}" << "null" << QStringList{"row", "column"};
        QTest::newRow("tree, top level only") << "tree" << "{type='QModelIndex' text='leaf'}" << "null" << none;
        QTest::newRow("tree, top") << "tree" << "{type='QModelIndex' text='x'}" << "0/1" << none;
        QTest::newRow("tree, one column") << "tree" << "{column='0' type='QModelIndex' text='x'}" << "1/0" << none;
        QTest::newRow("column view, top level") << "columns" << "{type='QModelIndex' text='x'}" << "0/1" << none;
    }
    void lookups()
    {
        QFETCH(QString, view);
        QFETCH(QString, name);
        QFETCH(QString, cell);
        QFETCH(QStringList, unmatched);
        QStandardItemModel list;
        fill(list, {{"a"}, {"bee"}, {"a"}});
        QStandardItemModel cells;
        fill(cells, {{"a", "b", "x"}, {"c", "y", "x"}});
        QStandardItemModel tree;
        fill(tree, {{"top", "x"}, {"x", "z"}});
        tree.item(0, 0)->appendRow(new QStandardItem(QStringLiteral("leaf")));
        QListView listView;
        listView.setModel(&list);
        QTableView tableView;
        tableView.setModel(&cells);
        QTreeView treeView;
        treeView.setModel(&tree);
        // The column view shows the first item's children; its lookups
        // still walk the top level.
        QColumnView columnView;
        columnView.setModel(&tree);
        columnView.setRootIndex(tree.index(0, 0));
        QWidget *widget = view == QLatin1String("list")    ? static_cast<QWidget *>(&listView)
                        : view == QLatin1String("table")   ? static_cast<QWidget *>(&tableView)
                        : view == QLatin1String("tree")    ? static_cast<QWidget *>(&treeView)
                                                           : static_cast<QWidget *>(&columnView);
        Inspector::self()->removeUnmatchedProperties(ObjectName(name).qualifiedName());
        QCOMPARE(cellOf(lookup(widget, name)), cell);
        QCOMPARE(::unmatched(name), unmatched);
    }

    // Items under a tree item: its direct children only, and none in
    // column 1.
    void treeChildren()
    {
        QStandardItemModel tree;
        fill(tree, {{"top", "x"}});
        tree.item(0, 0)->appendRow({new QStandardItem(QStringLiteral("leaf")), new QStandardItem(QStringLiteral("x"))});
        tree.item(0, 0)->child(0, 0)->appendRow(new QStandardItem(QStringLiteral("deep")));
        QTreeView view;
        view.setModel(&tree);
        const SharedPtr<Object> object = wrapAndRegisterQObject(&view);
        const QModelIndex top = tree.index(0, 0);
        QCOMPARE(cellOf(QTreeViewDelegate::childByObjectName(object, top, ObjectName(QStringLiteral(
                                                                                "{type='QModelIndex' text='x'}")))),
                 QStringLiteral("0/0:0/1"));
        QVERIFY(!QTreeViewDelegate::childByObjectName(object, top,
                                                      ObjectName(QStringLiteral("{type='QModelIndex' text='deep'}"))));
        QVERIFY(!QTreeViewDelegate::childByObjectName(object, tree.index(0, 1),
                                                      ObjectName(QStringLiteral("{type='QModelIndex'}"))));
    }

    // A combo box lists its own children, then its popup's, then the
    // popup's items; names and real names reach the items.
    void comboBox()
    {
        QStandardItemModel entries;
        fill(entries, {{"Red"}, {"Green"}, {"Blue"}});
        QComboBox combo;
        combo.setModel(&entries);
        const SharedPtr<Object> object = wrapAndRegisterQObject(&combo);
        ObjectHierarchyDelegate *delegate = delegateOf(object);
        ObjectHierarchyDelegate *popupDelegate = nullptr;
        const SharedPtr<Object> popup = viewObject(object, &popupDelegate);
        QVERIFY(popup && popupDelegate);
        QCOMPARE(retrieveQObject(popup), static_cast<QObject *>(combo.view()));
        const int own = QObjectHierarchyDelegateBase(QStringLiteral("unused")).numChildren(object);
        const int popupOwn = QObjectHierarchyDelegateBase(QStringLiteral("unused")).numChildren(popup);
        QCOMPARE(delegate->numChildren(object), own + popupOwn + 3);
        QCOMPARE(cellOf(delegate->child(object, own + popupOwn + 1)), QStringLiteral("1/0"));
        QCOMPARE(cellOf(delegate->childByName(object, QStringLiteral("item_2/0"))), QStringLiteral("2/0"));
        const SharedPtr<Object> blue =
            delegate->objectByQualifiedName(object, ObjectName(QStringLiteral("{type='QModelIndex' text='Blue'}")));
        QCOMPARE(cellOf(blue), QStringLiteral("2/0"));
        QVERIFY(viewDataOf(blue));
    }

    // A view is named like any other widget, not like an item.
    void viewNames()
    {
        TestSupport::HookTestSeam seam;
        seam.setNamingScheme(1);
        QWidget top;
        top.setObjectName(QStringLiteral("top"));
        auto *table = new QTableView(&top);
        table->setObjectName(QStringLiteral("cells"));
        const SharedPtr<Object> object = wrapAndRegisterQObject(table);
        const SharedPtr<Object> plain = wrapAndRegisterQObject(&top);
        QCOMPARE(delegateOf(object)->qualifiedName(object),
                 delegateOf(plain)->qualifiedName(plain) + QLatin1String(".cells"));
    }
};

QTEST_MAIN(tst_QtItemViewDelegates)
#include "tst_qtitemviewdelegates.moc"
