#include "clickorcheckitem.h"
#include "itemviewfixture.h"
#include "modelindexobject.h"
#include "selfchild.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
const char *const ChildMarker = "TST_CLICKORCHECKITEM_CHILD";

// Fruit > Apple, Pear; a top-level item whose text has a dot; Apple twice
// more at the top, the second in column 1.
void fillTree(QStandardItemModel &model)
{
    auto *fruit = new QStandardItem(QStringLiteral("Fruit"));
    fruit->appendRow(new QStandardItem(QStringLiteral("Apple")));
    fruit->appendRow(new QStandardItem(QStringLiteral("Pear")));
    model.appendRow(fruit);
    model.appendRow(new QStandardItem(QStringLiteral("Fruit.Apple")));
    model.appendRow({new QStandardItem(QStringLiteral("Apple")), new QStandardItem(QStringLiteral("Apple"))});
    model.appendRow(new QStandardItem(QStringLiteral("Under_score")));
}

// The press positions a widget saw.
class PressLog : public QObject
{
public:
    explicit PressLog(QWidget *widget) { widget->installEventFilter(this); }
    QList<QPoint> presses;
    QList<Qt::MouseButton> buttons;
    QList<int> contextMenus;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            presses.append(mouse->position().toPoint());
            buttons.append(mouse->button());
        } else if (event->type() == QEvent::ContextMenu) {
            contextMenus.append(1);
        }
        return false;
    }
};

bool shown(QWidget &widget)
{
    widget.resize(300, 200);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

struct Tree
{
    QStandardItemModel model;
    QTreeView view;
    Tree()
    {
        fillTree(model);
        view.setModel(&model);
        view.expandAll();
    }
};
}

class tst_ClickOrCheckItem : public QObject
{
    Q_OBJECT

    QtHookFixture m_fixture{ItemViewFixture::settings()};

private Q_SLOTS:
    void initTestCase()
    {
        ItemViewFixture::registerOnce();
    }

    void split_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("two") << "a.b" << QStringList{"a", "b"};
        QTest::newRow("escaped dot") << "a\\.b" << QStringList{"a\\.b"};
        QTest::newRow("empty middle") << "a..b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing dot") << "a." << QStringList{"a", ""};
        QTest::newRow("escaped backslash, then dot") << "a\\\\.b" << QStringList{"a\\\\", "b"};
    }
    void split()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, segments);
        QCOMPARE(splitTreePath(path), segments);
    }

    // Paths in a tree: the row and column found under which parent, or the
    // error text.
    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("parentRow"); // -1: the top level
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("error");
        QTest::newRow("child") << "Fruit.Apple" << 0 << 0 << 0 << "";
        QTest::newRow("dotted text") << "Fruit\\.Apple" << -1 << 1 << 0 << "";
        QTest::newRow("first Apple") << "Apple" << -1 << 2 << 0 << "";
        QTest::newRow("column 1 after column 0") << "Apple_2" << -1 << 2 << 1 << "";
        QTest::newRow("no third") << "Apple_3" << -2 << 0 << 0 << "";
        QTest::newRow("wildcard") << "Fruit.P*" << 0 << 1 << 0 << "";
        QTest::newRow("escaped underscore") << "Under\\_score" << -1 << 3 << 0 << "";
        QTest::newRow("zero") << "Apple_0" << -2 << 0 << 0
                              << "Invalid index for item. Index should be a positive integer.";
        QTest::newRow("not a number") << "Apple_x" << -2 << 0 << 0
                                      << "Invalid name format for item. Expecting numerical value after '_'";
        QTest::newRow("bad suffix below") << "Fruit.Pear_x" << -2 << 0 << 0
                                          << "Invalid name format for item. Expecting numerical value after '_'";
        QTest::newRow("missing") << "Fruit.Plum" << -2 << 0 << 0 << "";
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(int, parentRow);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, error);
        Tree tree;
        QString text;
        const QModelIndex found = getModelIndex(&tree.model, path, &tree.view, &text);
        QCOMPARE(text, error);
        if (parentRow == -2) {
            QVERIFY(!found.isValid());
            return;
        }
        const QModelIndex parent = parentRow < 0 ? QModelIndex() : tree.model.index(parentRow, 0);
        QCOMPARE(found, tree.model.index(row, column, parent));
    }

    // Under a view's root, and without a view from the top.
    void roots()
    {
        Tree tree;
        const QModelIndex fruit = tree.model.index(0, 0);
        tree.view.setRootIndex(fruit);
        QCOMPARE(getModelIndex(&tree.model, QStringLiteral("Pear"), &tree.view, nullptr),
                 tree.model.index(1, 0, fruit));
        QVERIFY(!getModelIndex(&tree.model, QStringLiteral("Pear"), nullptr, nullptr).isValid());
    }

    // Failures, each before anything is clicked.
    void failures_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("checkOnly");
        QTest::addColumn<QString>("error");
        QTest::newRow("no item widget") << "button" << "x" << false << "clickItem() call on non-item widget";
        QTest::newRow("plain scroll area") << "area" << "x" << false << "clickItem() call on non-item widget";
        QTest::newRow("no model") << "empty" << "x" << false << "Item view does not have a model";
        QTest::newRow("row text") << "table" << "a/1" << false << "Row value 'a' not an integer";
        QTest::newRow("column text") << "table" << "1/b" << false << "Column value 'b' not an integer";
        QTest::newRow("slash only") << "table" << "/" << false << "Row value '' not an integer";
        QTest::newRow("row past") << "table" << "5/0" << false << "Row value '5' out of range";
        QTest::newRow("negative row") << "table" << "-1/0" << true << "Row value '-1' out of range";
        QTest::newRow("column past") << "table" << "1/3" << true << "Column value '3' out of range";
        QTest::newRow("not found") << "table" << "Nothing" << false << "Item 'Nothing' not found";
        QTest::newRow("suffix error") << "table" << "x_0" << true
                                      << "Invalid index for item. Index should be a positive integer.";
    }
    void failures()
    {
        QFETCH(QString, widget);
        QFETCH(QString, item);
        QFETCH(bool, checkOnly);
        QFETCH(QString, error);
        QWidget top;
        auto *button = new QWidget(&top);
        button->setObjectName(QStringLiteral("button"));
        auto *area = new QScrollArea(&top);
        area->setObjectName(QStringLiteral("area"));
        auto *empty = new QListView(&top);
        empty->setObjectName(QStringLiteral("empty"));
        QStandardItemModel cells(5, 3);
        auto *table = new QTableView(&top);
        table->setObjectName(QStringLiteral("table"));
        table->setModel(&cells);
        QVBoxLayout layout(&top);
        for (QWidget *w : {button, static_cast<QWidget *>(area), static_cast<QWidget *>(empty),
                           static_cast<QWidget *>(table)})
            layout.addWidget(w);
        QVERIFY(shown(top));
        auto *target = top.findChild<QWidget *>(widget);
        const ItemResult result = clickOrCheckItem(target, item, 0, 0, 0, 1, false, false, checkOnly);
        QVERIFY(result.isError());
        QCOMPARE(result.errorMessage(), error);
    }

    // Row and column paths of a table: the cell checked, also through the
    // viewport.
    void cells_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("row and column") << "2/1" << 2 << 1;
        QTest::newRow("trailing slash") << "2/" << 2 << 0;
        QTest::newRow("leading slash") << "/2" << 2 << 0;
        QTest::newRow("text") << "Cell 3" << 3 << 2;
    }
    void cells()
    {
        QFETCH(QString, path);
        QFETCH(int, row);
        QFETCH(int, column);
        QStandardItemModel cells(5, 3);
        cells.setItem(3, 2, new QStandardItem(QStringLiteral("Cell 3")));
        QTableView table;
        table.setModel(&cells);
        QVERIFY(shown(table));
        for (QWidget *widget : {static_cast<QWidget *>(&table), table.viewport()}) {
            const ItemResult result = clickOrCheckItem(widget, path, 0, 0, 0, 1, false, false, true);
            QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
            QCOMPARE(retrieveModelIndex(result.value()), cells.index(row, column));
        }
    }

    // A click lands at the offset inside the item; an offset past the item's
    // size becomes 5. The context menu goes with its own event.
    void clicks_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("contextMenu");
        QTest::addColumn<int>("expectedX"); // -1: the width
        QTest::newRow("inside") << 7 << false << false << 7;
        QTest::newRow("at the width") << -1 << false << false << 5;
        QTest::newRow("negative stays") << -3 << false << false << -3;
        QTest::newRow("double") << 9 << true << false << 9;
    }
    void clicks()
    {
        QFETCH(int, x);
        QFETCH(bool, doubleClick);
        QFETCH(bool, contextMenu);
        QFETCH(int, expectedX);
        Tree tree;
        QVERIFY(shown(tree.view));
        PressLog log(tree.view.viewport());
        const QModelIndex pear = tree.model.index(1, 0, tree.model.index(0, 0));
        const QRect rect = tree.view.visualRect(pear);
        if (x == -1)
            x = rect.width();
        QSignalSpy clicked(&tree.view, &QAbstractItemView::clicked);
        QSignalSpy doubleClicked(&tree.view, &QAbstractItemView::doubleClicked);
        const ItemResult result = clickOrCheckItem(&tree.view, QStringLiteral("Fruit.Pear"), x, 4, 0, 1, doubleClick,
                                                   contextMenu, false);
        QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
        QTRY_VERIFY(!log.presses.isEmpty());
        QCOMPARE(log.presses.first(), rect.topLeft() + QPoint(expectedX, 4));
        QCOMPARE(retrieveModelIndex(result.value()), pear);
        if (expectedX >= 0)
            QTRY_COMPARE(doubleClick ? doubleClicked.size() : clicked.size(), 1);
    }

    void contextMenu()
    {
        Tree tree;
        QVERIFY(shown(tree.view));
        PressLog log(tree.view.viewport());
        const ItemResult result =
            clickOrCheckItem(&tree.view, QStringLiteral("Fruit"), 3, 3, 0, Qt::RightButton, true, true, false);
        QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
        QTRY_COMPARE(log.contextMenus.size(), 1);
    }

    // Checking an entry of a combo box never opens its popup; clicking does.
    void comboBox()
    {
        QStandardItemModel entries;
        for (const char *text : {"Red", "Green", "Blue"})
            entries.appendRow(new QStandardItem(QLatin1String(text)));
        QComboBox combo;
        combo.setModel(&entries);
        QVERIFY(shown(combo));
        const ItemResult checked = clickOrCheckItem(&combo, QStringLiteral("Blue"), 0, 0, 0, 1, false, false, true);
        QVERIFY2(!checked.isError(), qPrintable(checked.errorMessage()));
        QCOMPARE(retrieveModelIndex(checked.value()), entries.index(2, 0));
        QVERIFY(!combo.view()->isVisible());

        const ItemResult missing = clickOrCheckItem(&combo, QStringLiteral("Pink"), 0, 0, 0, 1, false, false, true);
        QCOMPARE(missing.errorMessage(), QStringLiteral("clickItem() call on non-item widget"));
        QVERIFY(!combo.view()->isVisible());

        const ItemResult clicked = clickOrCheckItem(&combo, QStringLiteral("Green"), 5, 5, 0, 1, false, false, false);
        QVERIFY2(!clicked.isError(), qPrintable(clicked.errorMessage()));
        QTRY_COMPARE(combo.currentIndex(), 1);
    }

    // With WEXEL_IGNORE_INVALID_MODELINDEX=1 a path that names nothing is
    // used as the invalid index, a bad suffix as well.
    void ignoreInvalidIndex()
    {
        if (qEnvironmentVariableIsSet(ChildMarker)) {
            Tree tree;
            QVERIFY(shown(tree.view));
            const ItemResult result =
                clickOrCheckItem(&tree.view, QStringLiteral("Plum"), 0, 0, 0, 1, false, false, true);
            QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
            QVERIFY(!retrieveModelIndex(result.value()).isValid());
            QCOMPARE(clickOrCheckItem(&tree.view, QStringLiteral("Plum_0"), 0, 0, 0, 1, false, false, true)
                         .errorMessage(),
                     QString());
            // Row and column paths are still checked.
            QStandardItemModel cells(2, 2);
            QTableView table;
            table.setModel(&cells);
            QCOMPARE(clickOrCheckItem(&table, QStringLiteral("2/0"), 0, 0, 0, 1, false, false, true).errorMessage(),
                     QStringLiteral("Row value '2' out of range"));
            return;
        }
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("WEXEL_IGNORE_INVALID_MODELINDEX"), QStringLiteral("1"));
        const QByteArray output = TestSupport::runSelfChild(ChildMarker, {QStringLiteral("ignoreInvalidIndex")}, extra);
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
    }
};

QTEST_MAIN(tst_ClickOrCheckItem)
#include "tst_clickorcheckitem.moc"
