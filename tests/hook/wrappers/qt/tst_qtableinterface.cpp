#include "inspector.h"
#include "itemviewfixture.h"
#include "method.h"
#include "modelindexobject.h"
#include "property.h"
#include "qobjectwrapper.h"
#include "qtableinterface.h"
#include "qtitemdelegate.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
// "r<row>c<column>" in every cell.
void fillCells(QStandardItemModel &model, int rows, int columns)
{
    model.setRowCount(rows);
    model.setColumnCount(columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    }
}

SharedPtr<Object> asInterface(SharedPtr<Object> object, const char *name)
{
    return object ? object->type()->convertToInterface(object, QLatin1String(name)) : SharedPtr<Object>();
}

SharedPtr<Object> read(SharedPtr<Object> self, const char *name)
{
    const Property *p = self ? self->type()->property(QLatin1String(name)) : nullptr;
    return p ? p->get(self) : SharedPtr<Object>();
}

SharedPtr<Object> call(SharedPtr<Object> self, const char *name, std::initializer_list<int> values)
{
    ObjectList args;
    for (int v : values)
        args.push_back(Inspector::self()->createPrimitive(v));
    for (const Method *m : self->type()->methods(QLatin1String(name))) {
        if (m->signature().size() == args.size())
            return m->invoke(self, args);
    }
    return SharedPtr<Object>();
}

QString text(const TableRange &range, int row, int column)
{
    return QString::fromStdString(range.text(row, column));
}

const char *const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
}

class tst_QTableInterface : public QObject
{
    Q_OBJECT

    QtHookFixture m_fixture{ItemViewFixture::settings()};

private Q_SLOTS:
    void initTestCase()
    {
        ItemViewFixture::registerOnce();
    }

    // Hidden rows are left out and moved columns read in their place.
    void visibleCells()
    {
        QStandardItemModel model;
        fillCells(model, 5, 3);
        QTableView table;
        table.setModel(&model);
        table.setRowHidden(1, true);
        table.setRowHidden(3, true);
        table.horizontalHeader()->moveSection(2, 0);
        QCOMPARE(tableViewRowCount(&table), 3);
        QCOMPARE(tableViewColumnCount(&table), 3);
        const QTableViewTableRange range(&table, -1, -1, -1, -1);
        QCOMPARE(text(range, 1, 0), QStringLiteral("r2c2"));
        QCOMPARE(text(range, 2, 1), QStringLiteral("r4c0"));
        // Past the shown rows and columns: nothing.
        QCOMPARE(text(range, 3, 0), QString());
        QCOMPARE(text(range, 0, 3), QString());
        QVERIFY(!range.backgroundColor(3, 0).isValid());
        // A hidden column besides.
        table.setColumnHidden(0, true);
        QCOMPARE(tableViewColumnCount(&table), 2);
        QCOMPARE(text(range, 0, 0), QStringLiteral("r0c2"));
        QCOMPARE(text(range, 0, 1), QStringLiteral("r0c1"));
    }

    void colors_data()
    {
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<QString>("color"); // "" for none
        QTest::newRow("unset") << QVariant() << "";
        QTest::newRow("transparent black") << QVariant(QBrush(QColor(0, 0, 0, 0))) << "";
        QTest::newRow("opaque red") << QVariant(QBrush(Qt::red)) << "#FFFF0000";
        QTest::newRow("colour") << QVariant(QColor(1, 2, 3, 128)) << "#80010203";
        QTest::newRow("no brush") << QVariant(QStringLiteral("red text")) << "";
    }
    void colors()
    {
        QFETCH(QVariant, background);
        QFETCH(QString, color);
        QStandardItemModel model;
        fillCells(model, 1, 1);
        model.setData(model.index(0, 0), background, Qt::BackgroundRole);
        QTableView table;
        table.setModel(&model);
        const QTableViewTableRange range(&table, -1, -1, -1, -1);
        const RgbColor read = range.backgroundColor(0, 0);
        QCOMPARE(read.isValid() ? QString::fromStdString(read.toString()) : QString(), color);
    }

    // The script's Table interface of a table view, and a range that
    // outlives its table.
    void scriptTable()
    {
        QStandardItemModel model;
        fillCells(model, 4, 3);
        model.setItem(1, 1, new QStandardItem(QStringLiteral("<b>")));
        model.setItem(0, 1, new QStandardItem());
        auto *table = new QTableView;
        table->setModel(&model);
        const SharedPtr<Object> object = asInterface(wrapAndRegisterQObject(table), "Table");
        QVERIFY(object);
        QCOMPARE(read(object, "rowCount")->toInteger(), 4);
        QCOMPARE(read(object, "columnCount")->toInteger(), 3);
        const SharedPtr<Object> range = call(object, "getRange", {0, 0, 2, 2});
        QVERIFY(range);
        QCOMPARE(call(range, "contentAsXml", {1})->toString(),
                 QLatin1String(Declaration)
                     + QLatin1String("<table hasText=\"1\"><row><cell><text>r0c0</text></cell><cell><text></text>"
                                     "</cell></row><row><cell><text>r1c0</text></cell><cell><text>&lt;b&gt;"
                                     "</text></cell></row></table>"));
        const SharedPtr<Object> open = call(object, "getRange", {-1, -1, -1, -1});
        delete table;
        QCOMPARE(call(open, "contentAsXml", {1})->toString(),
                 QLatin1String(Declaration) + QLatin1String("<table hasText=\"1\" />"));
        QCOMPARE(call(range, "contentAsXml", {3})->toString(),
                 QLatin1String(Declaration)
                     + QLatin1String("<table hasText=\"1\" hasBackgroundColor=\"1\"><row><cell><text></text></cell>"
                                     "<cell><text></text></cell></row><row><cell><text></text></cell><cell><text></text></cell>"
                                     "</row></table>"));
    }

    // A cell's table: the table view of its view data, none for a tree's
    // item, and a warning without view data.
    void parentTable()
    {
        QStandardItemModel model;
        fillCells(model, 2, 2);
        QTableView table;
        table.setModel(&model);
        QTreeView tree;
        tree.setModel(&model);
        const SharedPtr<Object> tableObject = wrapAndRegisterQObject(&table);

        const SharedPtr<Object> cell = asInterface(wrapModelIndex(&table, model.index(1, 1)), "TableCell");
        QVERIFY(cell);
        const SharedPtr<Object> parent = read(cell, "parentTable");
        QVERIFY(parent);
        QCOMPARE(retrieveQObject(parent), static_cast<QObject *>(&table));

        const SharedPtr<Object> treeCell = asInterface(wrapModelIndex(&tree, model.index(1, 1)), "TableCell");
        QVERIFY(!read(treeCell, "parentTable"));

        m_fixture.takeLog();
        const SharedPtr<Object> bare = asInterface(wrapModelIndex(model.index(0, 0)), "TableCell");
        QVERIFY(!read(bare, "parentTable"));
        QVERIFY(m_fixture.takeLog().contains(
            "parentTable: Cannot determine parent QTableView, cell object has no view data"));
    }
};

QTEST_MAIN(tst_QTableInterface)
#include "tst_qtableinterface.moc"
