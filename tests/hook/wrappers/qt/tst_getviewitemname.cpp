#include "clickorcheckitem.h"
#include "getviewitemname.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

using namespace Wexel::QtWrapper;

namespace {
// Rows of texts, one list per column; "" leaves the cell out.
void fill(QStandardItemModel &model, const QList<QStringList> &columns)
{
    for (int c = 0; c < columns.size(); ++c) {
        for (int r = 0; r < columns.at(c).size(); ++r) {
            if (!columns.at(c).at(r).isEmpty())
                model.setItem(r, c, new QStandardItem(columns.at(c).at(r)));
        }
    }
}

// The name recorded for a press at the item's centre.
QString recordedName(const QAbstractItemView &view, const QModelIndex &index)
{
    const QPoint centre = view.visualRect(index).center();
    return getAbstractViewItemName(centre.x(), centre.y(), &view).name;
}

// Root > Branch > Leaf, a sibling Branch2, and Other at the top.
void fillTree(QStandardItemModel &model)
{
    auto *root = new QStandardItem(QStringLiteral("Root"));
    auto *branch = new QStandardItem(QStringLiteral("Branch"));
    branch->appendRow(new QStandardItem(QStringLiteral("Leaf")));
    root->appendRow(branch);
    root->appendRow(new QStandardItem(QStringLiteral("Branch2")));
    model.appendRow(root);
    model.appendRow(new QStandardItem(QStringLiteral("Other")));
}
}

class tst_GetViewItemName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Names of list items: escapes and occurrence suffixes.
    void names_data()
    {
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");

        const QList<QStringList> escapes{{"a.b", "a_b", "a\\b"}};
        QTest::newRow("dot") << escapes << 0 << 0 << "a\\.b";
        QTest::newRow("underscore") << escapes << 1 << 0 << "a\\_b";
        QTest::newRow("backslash") << escapes << 2 << 0 << "a\\\\b";
        const QList<QStringList> three{{"Item", "Other", "Item", "Item"}};
        QTest::newRow("first of three") << three << 0 << 0 << "Item_1";
        QTest::newRow("third of three") << three << 3 << 0 << "Item_3";
        QTest::newRow("single") << three << 1 << 0 << "Other";
        const QList<QStringList> twoColumns{{"Text", "x"}, {"y", "Text"}};
        QTest::newRow("column 0 counts first") << twoColumns << 1 << 1 << "Text_2";
        QTest::newRow("column 0's own") << twoColumns << 0 << 0 << "Text_1";
        // A pattern text counts only the items its name finds again.
        const QList<QStringList> patterns{{"File*", "File Manager", "File*"}};
        QTest::newRow("star, second") << patterns << 2 << 0 << "File*_3";
        QTest::newRow("star matches other") << patterns << 1 << 0 << "File Manager";
        const QList<QStringList> brackets{{"[ab]", "a", "[ab]"}};
        QTest::newRow("class text") << brackets << 2 << 0 << "[ab]_3";
        QTest::newRow("class member") << brackets << 1 << 0 << "a";
    }
    void names()
    {
        QFETCH(QList<QStringList>, columns);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, name);
        QStandardItemModel model;
        fill(model, columns);
        QCOMPARE(nameOfIndex(model.index(row, column)), name);
    }

    // Every recorded name finds its own item again through the path lookup.
    void roundTrip_data()
    {
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::newRow("escapes") << QList<QStringList>{{"a.b", "a_b", "a\\b", "a\\.b", "x\\"}};
        QTest::newRow("repeated") << QList<QStringList>{{"Item", "Item", "Other", "Item"}};
        QTest::newRow("columns") << QList<QStringList>{{"A", "B"}, {"A", "A"}};
        QTest::newRow("stars") << QList<QStringList>{{"File*", "File", "File*", "Files"}};
        QTest::newRow("questions") << QList<QStringList>{{"Fil?", "File", "Fil?"}};
        QTest::newRow("classes") << QList<QStringList>{{"[ab]x", "ax", "bx", "[ab]x"}};
        QTest::newRow("unclosed class") << QList<QStringList>{{"[abc", "a", "[abc"}};
        QTest::newRow("escaped star") << QList<QStringList>{{"a\\*", "a*", "a\\*"}};
        QTest::newRow("numbered") << QList<QStringList>{{"Open_2", "Open", "Open"}};
    }
    void roundTrip()
    {
        QFETCH(QList<QStringList>, columns);
        QStandardItemModel model;
        fill(model, columns);
        for (int c = 0; c < model.columnCount(); ++c) {
            for (int r = 0; r < model.rowCount(); ++r) {
                const QModelIndex index = model.index(r, c);
                if (!model.itemFromIndex(index))
                    continue;
                const QString name = nameOfIndex(index);
                QString error;
                QCOMPARE(getModelIndex(&model, name, nullptr, &error), index);
                QVERIFY2(error.isEmpty(), qPrintable(error));
            }
        }
    }

    void views()
    {
        QStandardItemModel model;
        fillTree(model);
        QTreeView tree;
        tree.setModel(&model);
        tree.resize(300, 200);
        tree.show();
        tree.expandAll();
        const QModelIndex root = model.index(0, 0);
        const QModelIndex branch = model.index(0, 0, root);
        const QModelIndex leaf = model.index(0, 0, branch);
        QCOMPARE(recordedName(tree, leaf), QStringLiteral("Root.Branch.Leaf"));
        QCOMPARE(getModelIndex(&model, recordedName(tree, leaf), &tree, nullptr), leaf);
        // Parents at and above the view's root are left out.
        tree.setRootIndex(root);
        tree.expandAll();
        QCOMPARE(recordedName(tree, leaf), QStringLiteral("Branch.Leaf"));
        QCOMPARE(getModelIndex(&model, recordedName(tree, leaf), &tree, nullptr), leaf);

        const QPoint centre = tree.visualRect(branch).center();
        const ViewItem item = getAbstractViewItemName(centre.x() + 3, centre.y() + 1, &tree);
        const QRect rect = tree.visualRect(branch);
        QCOMPARE(item.kind, int(ViewItem::ItemViewItem));
        QCOMPARE(item.itemTop, rect.top());
        QCOMPARE(item.itemHeight, rect.height());
        QCOMPARE(QPoint(item.relX, item.relY), QPoint(centre.x() + 3 - rect.left(), centre.y() + 1 - rect.top()));
        QCOMPARE(QPoint(item.viewX, item.viewY), QPoint(centre.x() + 3, centre.y() + 1));
        // Nothing under the point.
        QVERIFY(!getAbstractViewItemName(5, 190, &tree).isValid());

        QStandardItemModel cells(4, 5);
        QTableView table;
        table.setModel(&cells);
        table.resize(600, 300);
        table.show();
        QCOMPARE(recordedName(table, cells.index(2, 3)), QStringLiteral("2/3"));
        // A tree shown in a table names the cell's parents in front.
        QTableView treeTable;
        treeTable.setModel(&model);
        treeTable.setRootIndex(root);
        treeTable.resize(300, 200);
        treeTable.show();
        QCOMPARE(recordedName(treeTable, branch), QStringLiteral("0/0"));

        QStandardItemModel list;
        fill(list, {{"One", "Two"}});
        QListView listView;
        listView.setModel(&list);
        listView.resize(200, 100);
        listView.show();
        QCOMPARE(recordedName(listView, list.index(1, 0)), QStringLiteral("Two"));
    }
};

QTEST_MAIN(tst_GetViewItemName)
#include "tst_getviewitemname.moc"
