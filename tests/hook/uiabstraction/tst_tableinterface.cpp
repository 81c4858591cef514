#include "fakeguiobject.h"
#include "guiobjectclass.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "tablerange.h"

#include <QtTest/QtTest>

#include <vector>

using namespace Wexel;

namespace {
// A table of texts and colours; a cell outside reads empty.
struct Cells
{
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<std::uint32_t>> colors;

    int rows() const { return int(texts.size()); }
    int columns() const { return texts.empty() ? 0 : int(texts.front().size()); }
    bool inside(int row, int column) const { return row >= 0 && row < rows() && column >= 0 && column < columns(); }
    std::string text(int row, int column) const { return inside(row, column) ? texts[row][column] : std::string(); }
    RgbColor color(int row, int column) const
    {
        return inside(row, column) && row < int(colors.size()) ? RgbColor(colors[row][column]) : RgbColor();
    }
};

class CellRange : public TableRange
{
public:
    CellRange(const Cells *cells, int firstRow, int endRow, int firstColumn, int endColumn)
        : TableRange(firstRow, endRow, firstColumn, endColumn), m_cells(cells)
    {
    }
    int tableRowCount() const override { return m_cells ? m_cells->rows() : 0; }
    int tableColumnCount() const override { return m_cells ? m_cells->columns() : 0; }
    RgbColor tableBackgroundColor(int row, int column) const override
    {
        return m_cells ? m_cells->color(row, column) : RgbColor();
    }
    std::string tableText(int row, int column) const override
    {
        return m_cells ? m_cells->text(row, column) : std::string();
    }

private:
    const Cells *m_cells;
};

struct FakeTable : TableInterface
{
    Cells cells;
    int rowCount() const override { return cells.rows(); }
    int columnCount() const override { return cells.columns(); }
    std::string text(int row, int column) const override { return cells.text(row, column); }
    RgbColor backgroundColor(int row, int column) const override { return cells.color(row, column); }
};

struct FakeCell : TableCellInterface
{
    GUIObjectPtr table;
    GUIObjectPtr parentTable() const override { return table; }
};

using TableObject = FakeGUIObject<FakeTable>;
using CellObject = FakeGUIObject<FakeCell>;

Cells numbers(int rows, int columns)
{
    Cells cells;
    for (int r = 0; r < rows; ++r) {
        cells.texts.emplace_back();
        for (int c = 0; c < columns; ++c)
            cells.texts.back().push_back(std::to_string(r * 10 + c));
    }
    return cells;
}

const Class *baseClass()
{
    static const Class *base = [] {
        new GUIObjectBaseClass(Inspector::self()->globalNamespace());
        return new GUIObjectClass(GUIObjectPtr(), "TableTestBase", Inspector::self()->globalNamespace(), nullptr,
                                  nullptr);
    }();
    return base;
}

SharedPtr<Object> wrap(GUIObject *object)
{
    return GUIObjectClass::wrapGUIObject(GUIObjectPtr(object), baseClass(), nullptr);
}

SharedPtr<Object> read(SharedPtr<Object> self, const char *name)
{
    const Property *p = self ? self->type()->property(QString::fromLatin1(name)) : nullptr;
    return p ? p->get(self) : SharedPtr<Object>();
}

SharedPtr<Object> call(SharedPtr<Object> self, const char *name, const ObjectList &args)
{
    if (!self)
        return SharedPtr<Object>();
    for (const Method *m : self->type()->methods(QString::fromLatin1(name))) {
        if (m->signature().size() == args.size())
            return m->invoke(self, args);
    }
    return SharedPtr<Object>();
}

ObjectList ints(std::initializer_list<int> values)
{
    ObjectList list;
    for (int v : values)
        list.push_back(Inspector::self()->createPrimitive(v));
    return list;
}

const char *const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
}

class tst_TableInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(baseClass()); }

    void colorText_data()
    {
        QTest::addColumn<uint>("argb");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque red") << 0xFFFF0000u << true << "#FFFF0000";
        QTest::newRow("half blue") << 0x800000FFu << true << "#800000FF";
        QTest::newRow("transparent black") << 0u << false << "#00000000";
        QTest::newRow("transparent white") << 0x00FFFFFFu << true << "#00FFFFFF";
    }
    void colorText()
    {
        QFETCH(uint, argb);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const RgbColor color(argb);
        QCOMPARE(color.isValid(), valid);
        QCOMPARE(QString::fromStdString(color.toString()), text);
    }

    // Bounds: ends are exclusive, a negative bound leaves its side open.
    void bounds_data()
    {
        QTest::addColumn<QList<int>>("range"); // first row, end row, first column, end column
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("firstCell");
        QTest::newRow("inside") << QList<int>{2, 4, 1, 3} << 2 << 2 << "21";
        QTest::newRow("whole") << QList<int>{-1, -1, -1, -1} << 5 << 4 << "0";
        QTest::newRow("from row 1, open end") << QList<int>{1, -1, 0, 2} << 5 << 2 << "10";
        QTest::newRow("past the table") << QList<int>{4, 6, 3, 5} << 2 << 2 << "43";
    }
    void bounds()
    {
        QFETCH(QList<int>, range);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, firstCell);
        const Cells cells = numbers(5, 4);
        const CellRange r(&cells, range[0], range[1], range[2], range[3]);
        QCOMPARE(r.rowCount(), rows);
        QCOMPARE(r.columnCount(), columns);
        QCOMPARE(QString::fromStdString(r.text(0, 0)), firstCell);
        // Bounds are not clipped: cells beyond the table read empty.
        QCOMPARE(r.text(10, 10), std::string());
    }

    void xml_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("body");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("texts") << 1
                               << "<table hasText=\"1\"><row><cell><text>1</text></cell><cell><text>&lt;b&gt;</text>"
                                  "</cell></row><row><cell><text></text></cell><cell><text>x &amp; y</text></cell></row></table>";
        QTest::newRow("colours") << 2
                                 << "<table hasBackgroundColor=\"1\"><row><cell><backgroundColor>#FFFF0000"
                                    "</backgroundColor></cell><cell /></row><row><cell /><cell><backgroundColor>"
                                    "#010203FF</backgroundColor></cell></row></table>";
        QTest::newRow("both") << 3
                              << "<table hasText=\"1\" hasBackgroundColor=\"1\"><row><cell><text>1</text>"
                                 "<backgroundColor>#FFFF0000</backgroundColor></cell><cell><text>&lt;b&gt;</text>"
                                 "</cell></row><row><cell><text></text></cell><cell><text>x &amp; y</text>"
                                 "<backgroundColor>#010203FF</backgroundColor></cell></row></table>";
    }
    void xml()
    {
        QFETCH(int, flags);
        QFETCH(QString, body);
        Cells cells;
        cells.texts = {{"1", "<b>"}, {"", "x & y"}};
        cells.colors = {{0xFFFF0000u, 0u}, {0u, 0x010203FFu}};
        const CellRange range(&cells, -1, -1, -1, -1);
        const QString expected = body.isEmpty() ? QString() : QLatin1String(Declaration) + body;
        QCOMPARE(QString::fromStdString(range.contentAsXml(flags)), expected);
    }

    // An extension's table and cell reach their script interfaces through
    // the class made for them.
    void guiObjectTable()
    {
        auto *table = new TableObject("TestTable");
        table->cells = numbers(3, 2);
        const SharedPtr<Object> object = wrap(table);
        QVERIFY(object);
        const SharedPtr<Object> asTable = object->type()->convertToInterface(object, QStringLiteral("Table"));
        QVERIFY(asTable);
        QCOMPARE(asTable->type()->className(), QStringLiteral("TestTable_TableInterface"));
        QCOMPARE(read(asTable, "rowCount")->toInteger(), 3);
        QCOMPARE(read(asTable, "columnCount")->toInteger(), 2);

        const SharedPtr<Object> range = call(asTable, "getRange", ints({1, 0, 3, 2}));
        QVERIFY(range);
        QCOMPARE(range->className(), QStringLiteral("TableRange"));
        QCOMPARE(call(range, "contentAsXml", ints({1}))->toString(),
                 QLatin1String(Declaration)
                     + QLatin1String("<table hasText=\"1\"><row><cell><text>10</text></cell><cell><text>11</text>"
                                     "</cell></row><row><cell><text>20</text></cell><cell><text>21</text></cell>"
                                     "</row></table>"));
        QVERIFY(!call(range, "contentAsXml", ints({0})));
        // The range reads the table when asked.
        table->cells.texts[1][0] = "changed";
        QVERIFY(call(range, "contentAsXml", ObjectList())->toString().contains(QLatin1String("changed")));

        // A plain object's class has no table interface.
        const SharedPtr<Object> plain = wrap(new FakeGUIObject<>("NoTable"));
        QVERIFY(!plain->type()->convertToInterface(plain, QStringLiteral("Table")));
    }

    void guiObjectCell()
    {
        auto *table = new TableObject("CellsTable");
        const SharedPtr<Object> tableObject = wrap(table);
        auto *cell = new CellObject("TestCell");
        cell->table = GUIObjectPtr(table);
        const SharedPtr<Object> object = wrap(cell);
        const SharedPtr<Object> asCell = object->type()->convertToInterface(object, QStringLiteral("TableCell"));
        QVERIFY(asCell);
        const SharedPtr<Object> parent = read(asCell, "parentTable");
        QVERIFY(parent);
        QCOMPARE(GUIObjectClass::unwrapGUIObject(parent).object(), static_cast<GUIObject *>(table));

        auto *orphan = new CellObject("TestCell");
        const SharedPtr<Object> orphanObject = wrap(orphan);
        QVERIFY(!read(orphanObject->type()->convertToInterface(orphanObject, QStringLiteral("TableCell")),
                      "parentTable"));
    }
};

QTEST_GUILESS_MAIN(tst_TableInterface)
#include "tst_tableinterface.moc"
