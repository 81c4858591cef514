// Items of item views for scripts: model-index objects and their view data,
// header sections, properties, geometry and input on offscreen views.

#include "class.h"
#include "comparisondelegate.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "globalfunctions.h"
#include "guiobjectclass.h"
#include "headerviewitem.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "methodlist.h"
#include "modelindexobject.h"
#include "mouseclick.h"
#include "objectname.h"
#include "objecthierarchydelegate.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qabstractitemviewgeometrydelegate.h"
#include "qmodelindexcomparisondelegate.h"
#include "qmodelindexgeometrydelegate.h"
#include "qmodelindexhierarchydelegate.h"
#include "qmodelindexinteractiondelegate.h"
#include "qmodelindexstaticpropertydelegate.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "qthookfixture.h"
#include "qtinteractiondelegate.h"
#include "qtitemdelegate.h"
#include "qvariantdelegates.h"
#include "qwidgetgeometrydelegate.h"
#include "runnerglobalcall.h"
#include "signalcatcher.h"
#include "staticpropertydelegate.h"
#include "wexelqtwrapper.h"
#include "windowdelegates.h"
#include "windowhelpers.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QColumnView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

void registerItemViews()
{
    wexelqtwrapper_init();
    initQtGUIObject();
    for (const QMetaObject *meta :
         {&QObject::staticMetaObject, &QWidget::staticMetaObject, &QStandardItemModel::staticMetaObject,
          &QTableView::staticMetaObject, &QTableWidget::staticMetaObject, &QTreeView::staticMetaObject,
          &QTreeWidget::staticMetaObject, &QListWidget::staticMetaObject, &QListView::staticMetaObject,
          &QColumnView::staticMetaObject, &QComboBox::staticMetaObject, &QHeaderView::staticMetaObject})
        QtClass::wrapClass(meta);
    new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
    new QWidgetInteractionDelegate;
    initWindowDelegates();
    new QModelIndexHierarchyDelegate;
    new QModelIndexStaticPropertyDelegate;
    new QModelIndexComparisonDelegate;
    new QModelIndexInteractionDelegate;
    new QAbstractItemViewGeometryDelegate;
    new QModelIndexGeometryDelegate;
    addGlobalMethod(createMouseClickOMethod(QStringLiteral("QModelIndex")));
}

template<typename D>
D *delegateFor(const SharedPtr<Object> &object)
{
    return object ? getDelegate<D>(object->type()) : nullptr;
}

QRect rectOf(const Rect<> &r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// The presses a widget receives, in its own coordinates.
class PressRecorder : public QObject
{
public:
    explicit PressRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QPoint> presses;
    QList<int> buttons;
    int doubleClicks = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            presses << mouse->position().toPoint();
            buttons << int(mouse->button());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            ++doubleClicks;
        }
        return false;
    }
};

// A model whose cells cannot be written.
class ReadOnlyModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("fixed%1").arg(index.row())) : QVariant();
    }
};

// The property's value as the tables write it: "<null>" for a null object,
// booleans as words, a font by its boldness.
QString valueText(SharedPtr<Object> item, const QString &name)
{
    const Property *property = item->type()->property(name);
    if (!property)
        return QStringLiteral("<missing>");
    const SharedPtr<Object> value = property->get(item);
    if (!value || value->isNull())
        return QStringLiteral("<null>");
    if (value->type() == Inspector::self()->type(Inspector::Bool))
        return value->toBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    if (value->className() == QLatin1String("QFont"))
        return QStringLiteral("bold=%1").arg(static_cast<QFont *>(value->data())->bold() ? "true" : "false");
    return value->toString();
}

QString sectionValue(HeaderViewItem &item, const char *name)
{
    return QString::fromUtf8(item.property(name).utf8());
}

QRect sectionRect(const HeaderViewItem &item)
{
    int x, y, width, height;
    item.rect(&x, &y, &width, &height);
    return QRect(x, y, width, height);
}

SharedPtr<Object> call(SharedPtr<Object> self, const char *name, const ObjectList &args = ObjectList())
{
    bool ok = false;
    SharedPtr<Object> result = self->type()->methods(QString::fromLatin1(name)).invoke(self, args, &ok);
    return ok ? result : SharedPtr<Object>();
}

QVariant variantOf(SharedPtr<Object> value)
{
    return value && value->className() == QLatin1String("QVariant") ? *static_cast<QVariant *>(value->data())
                                                                     : QVariant();
}

SharedPtr<Object> integer(int value)
{
    return Inspector::self()->createPrimitive(value);
}

// Rows "r<row>c<column>" of a model with the given size.
std::unique_ptr<QStandardItemModel> grid(int rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    }
    return model;
}

} // namespace

class tst_ItemViewItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QtHookFixture::registerOnce([] { registerItemViews(); }); }

    void itemFollowsItsRow();
    void itemOutlivesItsModel();
    void indexesCrossCalls();
    void signalsAndVariantsCarryItems();
    void viewDataByKindOfView_data();
    void viewDataByKindOfView();
    void comboEntries();
    void itemAtPoint();
    void childAtRefusesPastTheViewport();
    void childrenAndNames();
    void parentsAndQualifiedLookup();
    void geometryOfItems();
    void comparison();
    void declarations();
    void properties_data();
    void properties();
    void writingText();
    void headerRects_data();
    void headerRects();
    void headerSections();
    void deadHeader();
    void headerClicks();
    void clicksOnItems();
    void tapOnItem();
    void comboEntryClick();
    void contextMenuDoesNotScroll();
    void refusals();
    void throughTheHook();
};

// A kept item names the row it was made for, wherever that row moves, and
// no cell once the row is gone.
void tst_ItemViewItems::itemFollowsItsRow()
{
    QtHookFixture fixture;
    auto model = grid(4, 2);
    QTableView view;
    view.setModel(model.get());
    const SharedPtr<Object> item = wrapModelIndex(&view, model->index(2, 1));
    QVERIFY(item);
    QCOMPARE(item->className(), QStringLiteral("QModelIndex"));
    QVERIFY(dynamic_cast<TableViewData *>(viewDataOf(item)));
    QCOMPARE(retrieveQObject(viewDataOf(item)->parent(retrieveModelIndex(item))), &view);

    model->removeRow(0);
    QCOMPARE(retrieveModelIndex(item), model->index(1, 1));
    QCOMPARE(call(item, "row")->toInteger(), 1);
    QCOMPARE(call(item, "column")->toInteger(), 1);
    QCOMPARE(variantOf(call(item, "data", {integer(Qt::DisplayRole)})).toString(), QStringLiteral("r2c1"));

    model->removeRow(1);
    QVERIFY(!retrieveModelIndex(item).isValid());
    QVERIFY(!call(item, "isValid")->toBoolean());
    QCOMPARE(call(item, "row")->toInteger(), -1);
}

void tst_ItemViewItems::itemOutlivesItsModel()
{
    QtHookFixture fixture;
    auto model = grid(2, 2);
    SharedPtr<Object> item;
    SharedPtr<Object> child;
    {
        QTableView view;
        view.setModel(model.get());
        item = wrapModelIndex(&view, model->index(1, 0));
        child = call(item, "parent");
        QVERIFY(child);
    }
    model.reset();
    const QModelIndex index = retrieveModelIndex(item);
    QVERIFY(!index.isValid());
    QVERIFY(!index.model());
    // Nothing reaches the dead model or view.
    QVERIFY(call(item, "data", {integer(Qt::DisplayRole)}));
    QCOMPARE(call(item, "row")->toInteger(), -1);
    QVERIFY(!viewDataOf(item)->widget());
    QVERIFY(!viewDataOf(item)->itemView());
    QCOMPARE(viewDataOf(item)->parent(index), viewDataOf(item)->view());
    QVERIFY(!retrieveModelIndex(SharedPtr<Object>()).isValid());
    QVERIFY(!retrieveModelIndex(integer(3)).isValid());
}

// Items pass to Qt's own members and come back from them as items.
void tst_ItemViewItems::indexesCrossCalls()
{
    QtHookFixture fixture;
    auto model = grid(3, 3);
    QTableView view;
    view.setModel(model.get());
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(&view);
    const SharedPtr<Object> modelObject = wrapAndRegisterQObject(model.get());

    // A meta method's result and argument.
    const SharedPtr<Object> made = call(modelObject, "index", {integer(2), integer(1)});
    QVERIFY(made);
    QCOMPARE(made->className(), QStringLiteral("QModelIndex"));
    QCOMPARE(retrieveModelIndex(made), model->index(2, 1));
    QCOMPARE(variantOf(call(modelObject, "data", {made})).toString(), QStringLiteral("r2c1"));

    // A bound member's argument and result.
    QVERIFY(call(viewObject, "setCurrentIndex", {made}));
    QCOMPARE(view.currentIndex(), model->index(2, 1));
    const SharedPtr<Object> current = call(viewObject, "currentIndex");
    QVERIFY(current);
    QCOMPARE(retrieveModelIndex(current), model->index(2, 1));
    QVERIFY(current->compare(made));

    model->removeRow(0);
    QCOMPARE(retrieveModelIndex(made), model->index(1, 1));
    QCOMPARE(retrieveModelIndex(current), model->index(1, 1));
}

// A view's signal and a variant hand on indexes as items too.
void tst_ItemViewItems::signalsAndVariantsCarryItems()
{
    QtHookFixture fixture;
    auto model = grid(3, 2);
    QTableView view;
    view.setModel(model.get());
    int clicked = -1;
    for (int i = 0; SignalCatcher::signalMethod(view.metaObject(), i).isValid(); ++i) {
        if (SignalCatcher::signalMethod(view.metaObject(), i).methodSignature() == "clicked(QModelIndex)")
            clicked = i;
    }
    QVERIFY(clicked >= 0);
    QModelIndex index = model->index(2, 1);
    void *argv[] = {nullptr, &index};
    const ObjectList arguments = SignalCatcher::argumentValues(&view, clicked, argv);
    QCOMPARE(int(arguments.size()), 1);
    const SharedPtr<Object> argument = arguments.at(0);
    QCOMPARE(argument->className(), QStringLiteral("QModelIndex"));
    model->removeRow(0);
    QCOMPARE(retrieveModelIndex(argument), model->index(1, 1));

    QVariantCastDelegate cast;
    const SharedPtr<Object> variant = cast.castFrom(argument, modelIndexClass());
    QVERIFY(variant);
    QCOMPARE(variantOf(variant).value<QModelIndex>(), model->index(1, 1));
    const SharedPtr<Object> back = cast.castTo(variant, modelIndexClass());
    QVERIFY(back);
    QCOMPARE(retrieveModelIndex(back), model->index(1, 1));
    model->removeRow(1);
    QVERIFY(!retrieveModelIndex(back).isValid());
}

void tst_ItemViewItems::viewDataByKindOfView_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("data");
    QTest::newRow("table widget") << "table" << "TableViewData";
    QTest::newRow("list widget") << "list" << "ListViewData";
    QTest::newRow("tree view") << "tree" << "TreeViewData";
    QTest::newRow("header view") << "header" << "AbstractViewData";
    QTest::newRow("combo box") << "combo" << "";
}

void tst_ItemViewItems::viewDataByKindOfView()
{
    QFETCH(QString, kind);
    QFETCH(QString, data);
    QtHookFixture fixture;
    auto model = grid(2, 2);
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("table")) {
        widget = std::make_unique<QTableWidget>(2, 2);
    } else if (kind == QLatin1String("list")) {
        auto *list = new QListWidget;
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        widget.reset(list);
    } else if (kind == QLatin1String("tree")) {
        auto *tree = new QTreeView;
        tree->setModel(model.get());
        widget.reset(tree);
    } else if (kind == QLatin1String("header")) {
        auto *header = new QHeaderView(Qt::Horizontal);
        header->setModel(model.get());
        widget.reset(header);
    } else {
        auto *combo = new QComboBox;
        combo->setModel(model.get());
        widget.reset(combo);
    }
    std::unique_ptr<AbstractViewData> made(createAbstractViewData(widget.get()));
    if (data.isEmpty()) {
        QVERIFY(!made);
        return;
    }
    QVERIFY(made);
    const AbstractViewData &madeRef = *made;
    const char *name = typeid(madeRef).name();
    QVERIFY2(QByteArray(name).contains(data.toLatin1()), name);
    QCOMPARE(made->itemView(), qobject_cast<QAbstractItemView *>(widget.get()));
    std::unique_ptr<AbstractViewData> copy(made->clone());
    const AbstractViewData &copyRef = *copy;
    QVERIFY(typeid(copyRef) == typeid(madeRef));
    QCOMPARE(copy->view(), made->view());
}

// A combo box shows its entries in its popup: that list takes input, the
// combo box is the entry's container.
void tst_ItemViewItems::comboEntries()
{
    QtHookFixture fixture;
    QComboBox combo;
    combo.addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    const SharedPtr<Object> entry = wrapComboItem(&combo, combo.model()->index(1, 0));
    AbstractViewData *data = viewDataOf(entry);
    QVERIFY(data);
    QCOMPARE(retrieveQObject(data->view()), &combo);
    QCOMPARE(data->itemView(), combo.view());
    QVERIFY(!combo.view()->isVisible());
    data->makeReady();
    QTRY_VERIFY(combo.view()->isVisible());
    combo.hidePopup();
    QVERIFY(!viewDataOf(wrapComboItem(&combo, QModelIndex())));

    // An entry made from the popup list itself names the combo box.
    const SharedPtr<Object> listed = wrapModelIndex(combo.view(), combo.model()->index(0, 0));
    QVERIFY(dynamic_cast<ListViewData *>(viewDataOf(listed)));
    QCOMPARE(retrieveQObject(viewDataOf(listed)->parent(retrieveModelIndex(listed))), &combo);
}

void tst_ItemViewItems::itemAtPoint()
{
    QtHookFixture fixture;
    auto model = grid(3, 3);
    QTableView view;
    view.setModel(model.get());
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect cell = view.visualRect(model->index(1, 2));
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(&view);
    const SharedPtr<Object> hit = createQAbstractItemViewItem(viewObject, cell.center().x(), cell.center().y());
    QCOMPARE(retrieveModelIndex(hit), model->index(1, 2));
    QVERIFY(dynamic_cast<TableViewData *>(viewDataOf(hit)));
    QVERIFY(!createQAbstractItemViewItem(viewObject, 390, 290));

    // A header point is a section, short of its resize handles.
    QHeaderView *header = view.horizontalHeader();
    const SharedPtr<Object> headerObject = wrapAndRegisterQObject(header);
    const int left = header->sectionViewportPosition(1);
    const SharedPtr<Object> section = createQAbstractItemViewItem(headerObject, left + 10, 5);
    QVERIFY(section);
    auto *sectionItem = dynamic_cast<HeaderViewItem *>(GUIObjectClass::unwrapGUIObject(section).object());
    QVERIFY(sectionItem);
    QCOMPARE(sectionItem->section(), 1);
    // Scripts read the section's properties through its class.
    QCOMPARE(valueText(section, QStringLiteral("section")), QStringLiteral("1"));
    QCOMPARE(valueText(section, QStringLiteral("text")), QStringLiteral("2"));
    QVERIFY(createQAbstractItemViewItem(headerObject, left + 3, 5));
    QVERIFY(!createQAbstractItemViewItem(headerObject, left + 2, 5));
    QVERIFY(!createQAbstractItemViewItem(headerObject, left - 3, 5));
}

namespace {
// A table view whose indexAt is counted.
class CountingTable : public QTableView
{
public:
    QModelIndex indexAt(const QPoint &point) const override
    {
        ++asked;
        return QTableView::indexAt(point);
    }
    mutable int asked = 0;
};
} // namespace

void tst_ItemViewItems::childAtRefusesPastTheViewport()
{
    QtHookFixture fixture;
    auto model = grid(3, 3);
    CountingTable view;
    view.setModel(model.get());
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(&view);
    auto *geometry = delegateFor<GeometryDelegate>(viewObject);
    QVERIFY(dynamic_cast<QAbstractItemViewGeometryDelegate *>(geometry));

    // Relative to the view: the viewport starts below and right of the headers.
    const QRect cell = view.visualRect(model->index(2, 1));
    const QPoint inView = view.viewport()->mapToParent(cell.center());
    const SharedPtr<Object> hit = geometry->childAt(viewObject, inView.x(), inView.y());
    QCOMPARE(retrieveModelIndex(hit), model->index(2, 1));
    QVERIFY(view.asked > 0);

    view.asked = 0;
    const QSize largest = view.maximumViewportSize();
    const QPoint corner = view.viewport()->mapToParent(QPoint(largest.width(), 0));
    QVERIFY(!geometry->childAt(viewObject, corner.x(), corner.y()));
    const QPoint below = view.viewport()->mapToParent(QPoint(0, largest.height()));
    QVERIFY(!geometry->childAt(viewObject, below.x(), below.y()));
    QCOMPARE(view.asked, 0);
}

void tst_ItemViewItems::childrenAndNames()
{
    QtHookFixture fixture;
    QStandardItemModel model;
    QList<QStandardItem *> top;
    for (int c = 0; c < 3; ++c)
        top << new QStandardItem(QStringLiteral("top%1").arg(c));
    for (int r = 0; r < 2; ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < 3; ++c)
            row << new QStandardItem(QStringLiteral("child%1/%2").arg(r).arg(c));
        top.first()->appendRow(row);
    }
    // The second cell of the row reports a child of its own.
    top.at(1)->appendRow(new QStandardItem(QStringLiteral("ignored")));
    model.appendRow(top);
    QTreeView tree;
    tree.setModel(&model);

    const SharedPtr<Object> item = wrapModelIndex(&tree, model.index(0, 0));
    auto *hierarchy = delegateFor<ObjectHierarchyDelegate>(item);
    QVERIFY(dynamic_cast<QModelIndexHierarchyDelegate *>(hierarchy));
    QCOMPARE(hierarchy->numChildren(item), 6);
    const SharedPtr<Object> fourth = hierarchy->child(item, 4);
    QCOMPARE(hierarchy->name(fourth), QStringLiteral("item_1/1"));
    QCOMPARE(retrieveModelIndex(fourth).data().toString(), QStringLiteral("child1/1"));
    QVERIFY(dynamic_cast<TreeViewData *>(viewDataOf(fourth)));
    QVERIFY(viewDataOf(fourth) != viewDataOf(item));
    QVERIFY(!hierarchy->child(item, 6));
    QCOMPARE(int(hierarchy->children(item).size()), 6);

    const SharedPtr<Object> byName = hierarchy->childByName(item, QStringLiteral("item_1/1"));
    QVERIFY(delegateFor<ComparisonDelegate>(item)->compare(byName, fourth));
    QCOMPARE(retrieveModelIndex(hierarchy->childByName(item, QStringLiteral("cell_0/2"))).data().toString(),
             QStringLiteral("child0/2"));
    for (const char *name : {"item_1", "item_x/1", "item_-1/0", "item_2/0", "item_0/3", "item1/1"})
        QVERIFY2(!hierarchy->childByName(item, QLatin1String(name)), name);

    const SharedPtr<Object> second = wrapModelIndex(&tree, model.index(0, 1));
    QVERIFY(model.hasChildren(model.index(0, 1)));
    QCOMPARE(hierarchy->numChildren(second), 0);
    // Items without a view still have children, with no view data.
    const SharedPtr<Object> bare = wrapModelIndex(model.index(0, 0));
    QVERIFY(!viewDataOf(hierarchy->child(bare, 0)));
    QVERIFY(!hierarchy->parent(bare));
}

void tst_ItemViewItems::parentsAndQualifiedLookup()
{
    QtHookFixture fixture;
    QStandardItemModel model;
    auto *top = new QStandardItem(QStringLiteral("top"));
    auto *middle = new QStandardItem(QStringLiteral("middle"));
    middle->appendRow(new QStandardItem(QStringLiteral("leaf")));
    top->appendRow(middle);
    model.appendRow(top);
    QTreeView tree;
    tree.setModel(&model);
    const SharedPtr<Object> treeObject = wrapAndRegisterQObject(&tree);

    const SharedPtr<Object> leaf = wrapModelIndex(&tree, middle->child(0)->index());
    const SharedPtr<Object> up = delegateFor<ObjectHierarchyDelegate>(leaf)->parent(leaf);
    QCOMPARE(retrieveModelIndex(up), middle->index());
    QVERIFY(dynamic_cast<TreeViewData *>(viewDataOf(up)));
    const SharedPtr<Object> topItem = wrapModelIndex(&tree, top->index());
    QCOMPARE(retrieveQObject(delegateFor<ObjectHierarchyDelegate>(topItem)->parent(topItem)), &tree);

    // Under a sub-tree root, an item right below it has the view as parent.
    tree.setRootIndex(top->index());
    const SharedPtr<Object> rooted = wrapModelIndex(&tree, middle->index());
    QCOMPARE(retrieveQObject(delegateFor<ObjectHierarchyDelegate>(rooted)->parent(rooted)), &tree);

    // A table cell: the table is the parent, nothing is found inside.
    QTableWidget table(2, 2);
    const SharedPtr<Object> cell = wrapModelIndex(&table, table.model()->index(1, 1));
    auto *hierarchy = delegateFor<ObjectHierarchyDelegate>(cell);
    QCOMPARE(retrieveQObject(hierarchy->parent(cell)), &table);
    QVERIFY(!hierarchy->objectByQualifiedName(cell, ObjectName(QStringLiteral("{text='x'}"))));
    QCOMPARE(cell->name(), QStringLiteral("item_1/1"));
    Q_UNUSED(treeObject);
}

void tst_ItemViewItems::geometryOfItems()
{
    QtHookFixture fixture;
    auto model = grid(40, 2);
    QTableView view;
    view.setModel(model.get());
    view.resize(240, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *geometry = getDelegate<GeometryDelegate>(modelIndexClass());
    QVERIFY(dynamic_cast<QModelIndexGeometryDelegate *>(geometry));

    const SharedPtr<Object> shown = wrapModelIndex(&view, model->index(1, 1));
    const QRect cell = view.visualRect(model->index(1, 1));
    const QPoint origin = view.viewport()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(rectOf(geometry->globalBounds(shown)), cell.translated(origin));
    QVERIFY(!geometry->childAt(shown, 2, 2));

    // Scrolled out of sight: its place below the viewport, not scrolled to.
    const SharedPtr<Object> far = wrapModelIndex(&view, model->index(35, 0));
    const QRect farRect = rectOf(geometry->globalBounds(far));
    QVERIFY(farRect.isValid());
    QVERIFY(farRect.top() > origin.y() + view.viewport()->height());
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    // Combo entries, items of hidden views and removed rows have none.
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QVERIFY(!geometry->globalBounds(wrapComboItem(&combo, combo.model()->index(0, 0))).isValid());
    QVERIFY(!geometry->globalBounds(wrapModelIndex(model->index(1, 1))).isValid());
    const SharedPtr<Object> removed = wrapModelIndex(&view, model->index(2, 0));
    model->removeRow(2);
    QVERIFY(!geometry->globalBounds(removed).isValid());
    QVERIFY(!geometry->relativeToNative(removed, 1, 1).isValid());
    view.hide();
    QVERIFY(!geometry->globalBounds(shown).isValid());
    QVERIFY(!geometry->nativeGlobalBounds(shown).isValid());
}

void tst_ItemViewItems::comparison()
{
    QtHookFixture fixture;
    auto first = grid(2, 2);
    auto second = grid(2, 2);
    QTableView view;
    view.setModel(first.get());
    auto *compare = getDelegate<ComparisonDelegate>(modelIndexClass());
    QVERIFY(dynamic_cast<QModelIndexComparisonDelegate *>(compare));
    const SharedPtr<Object> a = wrapModelIndex(&view, first->index(1, 0));
    const SharedPtr<Object> b = wrapModelIndex(first->index(1, 0));
    QVERIFY(a != b);
    QVERIFY(compare->compare(a, b));
    QVERIFY(compare->sameObjects(a, b));
    QVERIFY(!compare->compare(a, wrapModelIndex(second->index(1, 0))));
    QVERIFY(!compare->compare(a, wrapModelIndex(first->index(0, 0))));
}

void tst_ItemViewItems::declarations()
{
    auto *properties = getDelegate<StaticPropertyDelegate>(modelIndexClass());
    QVERIFY(dynamic_cast<QModelIndexStaticPropertyDelegate *>(properties));
    const QStringList names = {"row", "column", "text", "viewType", "toolTip", "backgroundColor", "font",
                               "checkState", "whatsThis", "statusTip", "selected", "collapsed", "enabled",
                               "foregroundColor", "editable", "displayText"};
    QCOMPARE(properties->numProperties(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<const PropertyDeclaration> declaration(properties->propertyDeclaration(i));
        QVERIFY(declaration);
        QCOMPARE(declaration->name(), names.at(i));
        QCOMPARE(declaration->isWritable(), names.at(i) == QLatin1String("text"));
        QCOMPARE(declaration->stored(), names.at(i) != QLatin1String("displayText"));
        QVERIFY(!declaration->isStatic());
    }
    QVERIFY(!properties->propertyDeclaration(16));
    QVERIFY(!properties->propertyDeclaration(-1));
}

void tst_ItemViewItems::properties_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");

    QTest::newRow("row") << "table" << 1 << 2 << "row" << "1";
    QTest::newRow("column") << "table" << 1 << 2 << "column" << "2";
    QTest::newRow("text") << "table" << 0 << 0 << "text" << "plain";
    QTest::newRow("tool tip") << "table" << 0 << 0 << "toolTip" << "tip";
    QTest::newRow("what's this") << "table" << 0 << 0 << "whatsThis" << "what";
    QTest::newRow("status tip") << "table" << 0 << 0 << "statusTip" << "status";
    QTest::newRow("no tool tip") << "table" << 0 << 1 << "toolTip" << "";
    QTest::newRow("background with alpha") << "table" << 0 << 0 << "backgroundColor" << "#80FF0000";
    QTest::newRow("no background") << "table" << 0 << 1 << "backgroundColor" << "";
    QTest::newRow("foreground") << "table" << 0 << 0 << "foregroundColor" << "#FF0000FF";
    QTest::newRow("font of the role") << "table" << 0 << 2 << "font" << "bold=true";
    QTest::newRow("default font") << "table" << 0 << 0 << "font" << "bold=false";
    QTest::newRow("checkable without role") << "table" << 0 << 0 << "checkState" << "unknown";
    QTest::newRow("role without checkable") << "table" << 0 << 1 << "checkState" << "uncheckable";
    QTest::newRow("partially checked") << "table" << 0 << 2 << "checkState" << "partiallyChecked";
    QTest::newRow("selected cell") << "table" << 0 << 0 << "selected" << "true";
    QTest::newRow("unselected cell") << "table" << 0 << 1 << "selected" << "false";
    QTest::newRow("enabled") << "table" << 1 << 2 << "enabled" << "true";
    QTest::newRow("editable") << "table" << 1 << 2 << "editable" << "true";
    QTest::newRow("disabled") << "table" << 1 << 1 << "enabled" << "false";
    QTest::newRow("read only") << "table" << 1 << 1 << "editable" << "false";
    QTest::newRow("table view type") << "table" << 0 << 0 << "viewType" << "QTableView";
    QTest::newRow("list widget view type") << "listwidget" << 0 << 0 << "viewType" << "QListView";
    QTest::newRow("tree widget view type") << "treewidget" << 0 << 0 << "viewType" << "QTreeView";
    QTest::newRow("column view type") << "column" << 0 << 0 << "viewType" << "<null>";
    QTest::newRow("no view type") << "none" << 0 << 0 << "viewType" << "<null>";
    QTest::newRow("not collapsed in a table") << "table" << 0 << 0 << "collapsed" << "false";
    QTest::newRow("collapsed tree node") << "tree" << 0 << 0 << "collapsed" << "true";
    QTest::newRow("expanded tree node") << "expanded" << 0 << 0 << "collapsed" << "false";
    QTest::newRow("number as text") << "german" << 1 << 0 << "text" << "1.5";
    QTest::newRow("number as drawn") << "german" << 1 << 0 << "displayText" << "1,5";
    QTest::newRow("drawn without a view") << "none" << 1 << 0 << "displayText" << "<null>";
    QTest::newRow("removed row's text") << "removed" << 0 << 0 << "text" << "";
    QTest::newRow("removed row's check state") << "removed" << 0 << 0 << "checkState" << "uncheckable";
}

void tst_ItemViewItems::properties()
{
    QFETCH(QString, view);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QtHookFixture fixture;

    QStandardItemModel model(2, 3);
    auto *plain = new QStandardItem(QStringLiteral("plain"));
    plain->setToolTip(QStringLiteral("tip"));
    plain->setWhatsThis(QStringLiteral("what"));
    plain->setStatusTip(QStringLiteral("status"));
    plain->setBackground(QColor(255, 0, 0, 128));
    plain->setForeground(QColor(Qt::blue));
    plain->setFlags(plain->flags() | Qt::ItemIsUserCheckable);
    model.setItem(0, 0, plain);
    auto *marked = new QStandardItem(QStringLiteral("marked"));
    marked->setData(Qt::Checked, Qt::CheckStateRole);
    marked->setFlags(marked->flags() & ~Qt::ItemIsUserCheckable);
    model.setItem(0, 1, marked);
    auto *half = new QStandardItem(QStringLiteral("half"));
    half->setCheckable(true);
    half->setCheckState(Qt::PartiallyChecked);
    QFont bold;
    bold.setBold(true);
    half->setFont(bold);
    model.setItem(0, 2, half);
    auto *number = new QStandardItem;
    number->setData(1.5, Qt::DisplayRole);
    model.setItem(1, 0, number);
    auto *inert = new QStandardItem(QStringLiteral("inert"));
    inert->setFlags(Qt::ItemIsSelectable);
    model.setItem(1, 1, inert);
    model.setItem(1, 2, new QStandardItem(QStringLiteral("free")));
    plain->appendRow(new QStandardItem(QStringLiteral("below")));

    std::unique_ptr<QAbstractItemView> shown;
    QModelIndex index = model.index(row, column);
    if (view == QLatin1String("listwidget")) {
        auto *list = new QListWidget;
        list->addItem(QStringLiteral("entry"));
        shown.reset(list);
        index = list->model()->index(row, column);
    } else if (view == QLatin1String("treewidget")) {
        auto *tree = new QTreeWidget;
        tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("node")}));
        shown.reset(tree);
        index = tree->model()->index(row, column);
    } else if (view == QLatin1String("column")) {
        shown = std::make_unique<QColumnView>();
    } else if (view == QLatin1String("tree") || view == QLatin1String("expanded")) {
        shown = std::make_unique<QTreeView>();
    } else if (view != QLatin1String("none")) {
        shown = std::make_unique<QTableView>();
    }
    if (shown && index.model() == &model)
        shown->setModel(&model);
    if (view == QLatin1String("expanded"))
        static_cast<QTreeView *>(shown.get())->expand(index);
    if (view == QLatin1String("german"))
        shown->setLocale(QLocale(QLocale::German, QLocale::Germany));
    if (view == QLatin1String("table"))
        shown->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);

    const SharedPtr<Object> item = shown ? wrapModelIndex(shown.get(), index) : wrapModelIndex(index);
    if (view == QLatin1String("removed"))
        model.removeRow(row);
    QCOMPARE(valueText(item, property), value);
}

// A write answers what the model did with it.
void tst_ItemViewItems::writingText()
{
    QtHookFixture fixture;
    auto model = grid(2, 2);
    const Property *text = modelIndexClass()->property(QStringLiteral("text"));
    QVERIFY(text && text->isWritable());
    const SharedPtr<Object> item = wrapModelIndex(model->index(1, 1));
    QVERIFY(text->set(item, Inspector::self()->createPrimitive("new")));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("new"));

    ReadOnlyModel fixed;
    const SharedPtr<Object> locked = wrapModelIndex(fixed.index(1, 0));
    QVERIFY(!text->set(locked, Inspector::self()->createPrimitive("new")));
    QCOMPARE(valueText(locked, QStringLiteral("text")), QStringLiteral("fixed1"));

    model->removeRow(1);
    QVERIFY(!text->set(item, Inspector::self()->createPrimitive("again")));
    QVERIFY(!mi_set_text(wrapModelIndex(QModelIndex()), Inspector::self()->createPrimitive("x")));
}

void tst_ItemViewItems::headerRects_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("breadth");
    QTest::addColumn<int>("section");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("horizontal") << int(Qt::Horizontal) << QList<int>{40, 100, 50} << 25 << 1 << QRect(43, 0, 94, 25);
    QTest::newRow("vertical") << int(Qt::Vertical) << QList<int>{90, 30, 20} << 60 << 1 << QRect(0, 93, 60, 24);
    QTest::newRow("narrower than the handles")
        << int(Qt::Horizontal) << QList<int>{40, 4, 50} << 25 << 1 << QRect(43, 0, -2, 25);
}

void tst_ItemViewItems::headerRects()
{
    QFETCH(int, orientation);
    QFETCH(QList<int>, sizes);
    QFETCH(int, breadth);
    QFETCH(int, section);
    QFETCH(QRect, rect);
    QtHookFixture fixture;
    auto model = grid(3, 3);
    QHeaderView header{Qt::Orientation(orientation)};
    header.setModel(model.get());
    header.setMinimumSectionSize(1);
    header.setStretchLastSection(false);
    for (int i = 0; i < sizes.size(); ++i)
        header.resizeSection(i, sizes.at(i));
    if (orientation == Qt::Horizontal)
        header.setFixedSize(300, breadth);
    else
        header.setFixedSize(breadth, 300);
    QCOMPARE(HeaderViewItem::rectWithoutHandles(&header, section), QRect());
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QCOMPARE(HeaderViewItem::rectWithoutHandles(&header, section), rect);
    HeaderViewItem item(&header, section);
    QCOMPARE(sectionRect(item), rect.translated(header.viewport()->mapToGlobal(QPoint(0, 0))));
}

void tst_ItemViewItems::headerSections()
{
    QtHookFixture fixture;
    auto model = grid(3, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
    QTableView table;
    table.setModel(model.get());
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QHeaderView *header = table.horizontalHeader();

    const GUIObjectPtr held(new HeaderViewItem(header, 0));
    auto &first = *static_cast<HeaderViewItem *>(held.object());
    QCOMPARE(QByteArray(first.type()), QByteArray("HeaderViewItem"));
    QVERIFY(iface_cast<TraversalInterface>(held) && iface_cast<QtInteractionInterface>(held));
    QVERIFY(!held->getInterface(10004));
    QCOMPARE(first.container(), header);
    QVERIFY(!first.parent() && first.children().empty());
    QCOMPARE(sectionValue(first, "text"), QStringLiteral("first"));
    QCOMPARE(sectionValue(first, "width"), QString());
    QStringList names;
    for (const PropertyInterface::Property &p : first.properties())
        names << QString::fromStdString(p.name) + QLatin1Char(':') + QString::number(p.kind);
    QCOMPARE(names, QStringList({"section:1", "selected:2", "text:0", "visible:2", "visualIndex:1"}));
    QVERIFY(first.isObjectReady());
    QVERIFY(first.sameObjectAs(GUIObjectPtr(new HeaderViewItem(header, 0))));
    QVERIFY(!first.sameObjectAs(GUIObjectPtr(new HeaderViewItem(header, 1))));
    QVERIFY(!first.sameObjectAs(GUIObjectPtr(new HeaderViewItem(table.verticalHeader(), 0))));

    // Moved to the end, the section keeps its logical number.
    header->moveSection(0, 2);
    QCOMPARE(sectionValue(first, "section"), QStringLiteral("0"));
    QCOMPARE(sectionValue(first, "visualIndex"), QStringLiteral("2"));

    // Only a whole column is selected.
    HeaderViewItem second(header, 1);
    HeaderViewItem third(header, 2);
    table.selectColumn(1);
    table.selectionModel()->select(model->index(0, 2), QItemSelectionModel::Select);
    QCOMPARE(sectionValue(second, "selected"), QStringLiteral("true"));
    QCOMPARE(sectionValue(third, "selected"), QStringLiteral("false"));

    header->hideSection(2);
    QCOMPARE(sectionRect(third).size(), QSize(0, 0));
    QVERIFY(!third.isObjectReady());
    QCOMPARE(sectionValue(third, "visible"), QStringLiteral("false"));
    QCOMPARE(sectionValue(second, "visible"), QStringLiteral("true"));

    // Without a model there is no text.
    QHeaderView bare(Qt::Horizontal);
    HeaderViewItem bareSection(&bare, 0);
    QCOMPARE(sectionValue(bareSection, "text"), QString());
}

void tst_ItemViewItems::deadHeader()
{
    QtHookFixture fixture;
    auto model = grid(2, 2);
    auto header = std::make_unique<QHeaderView>(Qt::Horizontal);
    header->setModel(model.get());
    header->show();
    QVERIFY(QTest::qWaitForWindowExposed(header.get()));
    const GUIObjectPtr held(new HeaderViewItem(header.get(), 1));
    auto &item = *static_cast<HeaderViewItem *>(held.object());
    QVERIFY(sectionRect(item).width() > 0);
    header.reset();
    QCOMPARE(sectionRect(item), QRect(0, 0, 0, 0));
    QVERIFY(!item.click(1, 1, 0, Qt::LeftButton));
    QVERIFY(!item.doubleclick(1, 1, 0, Qt::LeftButton));
    QVERIFY(!item.openContextMenu(1, 1, 0));
    QVERIFY(!item.isObjectReady());
    QVERIFY(!item.container());
    for (const PropertyInterface::Property &p : item.properties())
        QCOMPARE(sectionValue(item, p.name.c_str()), QString());
}

void tst_ItemViewItems::headerClicks()
{
    QtHookFixture fixture;
    auto model = grid(2, 3);
    QTableView table;
    table.setModel(model.get());
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QHeaderView *header = table.horizontalHeader();
    PressRecorder recorder(header->viewport());
    QSignalSpy pressed(header, &QHeaderView::sectionPressed);
    HeaderViewItem item(header, 1);
    QVERIFY(item.click(0, 0, 0, Qt::LeftButton));
    QTRY_COMPARE(recorder.presses.size(), 1);
    QCOMPARE(recorder.presses.first(), QPoint(header->sectionViewportPosition(1) + 3, 0));
    QCOMPARE(recorder.buttons.first(), int(Qt::LeftButton));
    // Further in, past the header's own grip, the press is the section's.
    QVERIFY(item.click(10, 5, 0, Qt::LeftButton));
    QTRY_COMPARE(recorder.presses.size(), 2);
    QCOMPARE(recorder.presses.last(), QPoint(header->sectionViewportPosition(1) + 13, 5));
    QTRY_COMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().first().toInt(), 1);

    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menu(header, &QWidget::customContextMenuRequested);
    QVERIFY(item.openContextMenu(4, 2, 0));
    QTRY_COMPARE(menu.size(), 1);
    QCOMPARE(menu.first().first().toPoint(), QPoint(header->sectionViewportPosition(1) + 7, 2));
}

void tst_ItemViewItems::clicksOnItems()
{
    QtHookFixture fixture;
    auto model = grid(60, 3);
    QTableView view;
    view.setModel(model.get());
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PressRecorder recorder(view.viewport());
    QSignalSpy clicked(&view, &QAbstractItemView::clicked);
    QSignalSpy doubled(&view, &QAbstractItemView::doubleClicked);
    auto *input = getDelegate<InteractionDelegate>(modelIndexClass());
    QVERIFY(dynamic_cast<QModelIndexInteractionDelegate *>(input));

    // Out of sight: scrolled to first, then hit in its centre.
    const SharedPtr<Object> far = wrapModelIndex(&view, model->index(50, 1));
    QVERIFY(input->ensureReady(far).errorMessage().isEmpty());
    QVERIFY(input->click(far));
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toModelIndex(), model->index(50, 1));
    QVERIFY(view.verticalScrollBar()->value() > 0);
    const QRect cell = view.visualRect(model->index(50, 1));
    const QPoint centre = cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2);
    QCOMPARE(recorder.presses.last(), centre);

    // (-1, 5) is one pixel left of the item, not its centre.
    const SharedPtr<Object> middle = wrapModelIndex(&view, model->index(50, 1));
    QVERIFY(input->click(middle, -1, 5, Qt::LeftButton, 0));
    QTRY_COMPARE(recorder.presses.size(), 2);
    QCOMPARE(recorder.presses.last(), cell.topLeft() + QPoint(-1, 5));
    QTRY_COMPARE(clicked.size(), 2);
    QCOMPARE(clicked.last().first().toModelIndex(), model->index(50, 0));

    QVERIFY(input->doubleClick(far));
    QTRY_COMPARE(doubled.size(), 1);
    QCOMPARE(doubled.first().first().toModelIndex(), model->index(50, 1));
    QCOMPARE(recorder.buttons.last(), int(Qt::LeftButton));
    QCOMPARE(recorder.presses.last(), centre);

    // ensureVisible scrolls back without a click.
    const SharedPtr<Object> near = wrapModelIndex(&view, model->index(0, 0));
    QVERIFY(input->ensureVisible(near, 0, 0));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

// A tap scrolls like a click and lands on the item's centre in the viewport.
void tst_ItemViewItems::tapOnItem()
{
    QtHookFixture fixture;
    auto model = grid(60, 2);
    QTableView view;
    view.setModel(model.get());
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PressRecorder recorder(view.viewport());
    const SharedPtr<Object> far = wrapModelIndex(&view, model->index(45, 1));
    auto *input = getDelegate<InteractionDelegate>(modelIndexClass());
    const FunctionCallResult<void> tapped = input->tapObject(far, -1, -1, 0, 0);
    QVERIFY2(!tapped.isError(), qPrintable(tapped.errorMessage()));
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QTRY_COMPARE(recorder.presses.size(), 1);
    const QRect cell = view.visualRect(model->index(45, 1));
    QCOMPARE(recorder.presses.first(), cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2));
}

void tst_ItemViewItems::comboEntryClick()
{
    QtHookFixture fixture;
    QComboBox combo;
    for (int i = 0; i < 40; ++i)
        combo.addItem(QStringLiteral("entry %1").arg(i));
    combo.setMaxVisibleItems(5);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    const SharedPtr<Object> entry = wrapComboItem(&combo, combo.model()->index(33, 0));
    auto *input = getDelegate<InteractionDelegate>(modelIndexClass());
    QVERIFY(input->click(entry));
    QVERIFY(combo.view()->isVisible());
    QTRY_COMPARE(combo.currentIndex(), 33);
    // No context menu for combo entries.
    QVERIFY(!input->openContextMenu(entry, 1, 1, 0));
}

void tst_ItemViewItems::contextMenuDoesNotScroll()
{
    QtHookFixture fixture;
    auto model = grid(30, 2);
    QTableView view;
    view.setModel(model.get());
    view.resize(300, 150);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy requested(&view, &QWidget::customContextMenuRequested);
    const QRect hidden = view.visualRect(model->index(7, 1));
    QVERIFY(hidden.top() > view.viewport()->height());
    const SharedPtr<Object> item = wrapModelIndex(&view, model->index(7, 1));
    auto *input = getDelegate<InteractionDelegate>(modelIndexClass());
    QVERIFY(input->openContextMenu(item, 2, 3, 0));
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toPoint(), hidden.topLeft() + QPoint(2, 3));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void tst_ItemViewItems::refusals()
{
    QtHookFixture fixture;
    auto model = grid(2, 2);
    QTableView view;
    view.setModel(model.get());
    auto *input = getDelegate<InteractionDelegate>(modelIndexClass());
    Inspector *inspector = Inspector::self();

    const SharedPtr<Object> bare = wrapModelIndex(model->index(0, 0));
    inspector->setError(QString());
    QVERIFY(!input->click(bare));
    QCOMPARE(inspector->lastError(), QStringLiteral("No view associated with item"));
    QVERIFY(!input->doubleClick(bare, 1, 1, Qt::LeftButton, 0));
    QCOMPARE(input->ensureReady(bare).errorMessage(), QStringLiteral("Index does not have a corresponding view"));
    QCOMPARE(input->tapObject(bare, -1, -1, 0, 0).errorMessage(),
             QStringLiteral("Cannot tap on QModelIndex without a view"));
    QVERIFY(!input->openContextMenu(bare, 0, 0, 0));
    QVERIFY(!input->ensureVisible(bare, 0, 0));

    const SharedPtr<Object> invalid = wrapModelIndex(&view, QModelIndex());
    QCOMPARE(input->ensureReady(invalid).errorMessage(), QStringLiteral("Invalid model index object"));
    QCOMPARE(input->tapObject(invalid, -1, -1, 0, 0).errorMessage(),
             QStringLiteral("Cannot tap on invalid/null QModelIndex"));
    QVERIFY(!input->click(invalid));
    QCOMPARE(inspector->lastError(), QStringLiteral("Invalid model index object"));
    QCOMPARE(input->ensureReady(SharedPtr<Object>()).errorMessage(), QStringLiteral("Invalid model index object"));

    const SharedPtr<Object> item = wrapModelIndex(&view, model->index(0, 0));
    QCOMPARE(input->setFocus(item).errorMessage(), QStringLiteral("Cannot set focus on an object of type QModelIndex"));
    QCOMPARE(input->typeText(item, QStringLiteral("x")).errorMessage(),
             QStringLiteral("Cannot type on an object of type QModelIndex"));
}

// The runner reads an item found at a point and clicks it; once its row is
// gone the kept item names no cell.
void tst_ItemViewItems::throughTheHook()
{
    QtHookFixture fixture;
    TestSupport::HookTestSeam seam(&fixture.application());
    seam.clearMessages();
    auto model = grid(3, 2);
    model->item(1, 0)->setCheckable(true);
    model->item(1, 0)->setCheckState(Qt::Checked);
    QTableView view;
    view.setModel(model.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &QAbstractItemView::clicked);

    const SharedPtr<Object> viewObject = wrapAndRegisterQObject(&view);
    const QPoint at = view.viewport()->mapToParent(view.visualRect(model->index(1, 0)).center());
    const SharedPtr<Object> item = delegateFor<GeometryDelegate>(viewObject)->childAt(viewObject, at.x(), at.y());
    QVERIFY(item);
    TestSupport::RunnerGlobalCall runner(seam);
    const int id = runner.object(item);
    const auto read = [&](const char *name) {
        const int index = item->type()->property(QLatin1String(name))->index();
        const QVariant reply = runner.reply(QStringLiteral("getProperty"), {id, index});
        const SharedPtr<Object> value = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(reply));
        return value ? value->toString() : QStringLiteral("<none>");
    };
    QCOMPARE(read("text"), QStringLiteral("r1c0"));
    QCOMPARE(read("checkState"), QStringLiteral("checked"));

    runner.call(QStringLiteral("mouseClick"), {id}, QStringLiteral("QModelIndex"));
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toModelIndex(), model->index(1, 0));
    QTest::qWait(50);
    QCOMPARE(clicked.size(), 1);

    model->removeRow(1);
    QCOMPARE(read("text"), QString());
    runner.call(QStringLiteral("mouseClick"), {id}, QStringLiteral("QModelIndex"));
    QCOMPARE(runner.lastError(), QStringLiteral("Invalid model index object"));
    QCOMPARE(clicked.size(), 1);
}

QTEST_MAIN(tst_ItemViewItems)
#include "tst_itemviewitems.moc"
