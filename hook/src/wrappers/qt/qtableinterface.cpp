#include "qtableinterface.h"

#include "inspector.h"
#include "log.h"
#include "qt4class.h"
#include "qtitemdelegate.h"

#include <QtGui/QBrush>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

namespace Wexel {
namespace QtWrapper {

namespace {
// Interface views of a table object keep the table as their data.
QTableView *tableOf(const SharedPtr<Object> &object)
{
    if (!object || object->isNull())
        return nullptr;
    return qobject_cast<QTableView *>(static_cast<QObject *>(object->data()));
}

int visibleCount(const QHeaderView *header, const QAbstractItemModel *model, const QModelIndex &root, bool rows)
{
    if (header)
        return header->count() - header->hiddenSectionCount();
    if (!model)
        return 0;
    return rows ? model->rowCount(root) : model->columnCount(root);
}

// The model index shown at a visible cell; invalid outside the table.
QModelIndex visibleCell(const QTableView *table, int row, int column)
{
    if (!table || !table->model())
        return QModelIndex();
    const int logicalRow = visibleToLogicalIndex(table->verticalHeader(), row);
    const int logicalColumn = visibleToLogicalIndex(table->horizontalHeader(), column);
    if (logicalRow < 0 || logicalColumn < 0)
        return QModelIndex();
    return table->model()->index(logicalRow, logicalColumn, table->rootIndex());
}
}

int tableViewRowCount(const QTableView *table)
{
    return table ? visibleCount(table->verticalHeader(), table->model(), table->rootIndex(), true) : 0;
}

int tableViewColumnCount(const QTableView *table)
{
    return table ? visibleCount(table->horizontalHeader(), table->model(), table->rootIndex(), false) : 0;
}

int visibleToLogicalIndex(const QHeaderView *header, int position)
{
    if (!header)
        return position;
    if (position < 0 || position >= header->count() - header->hiddenSectionCount())
        return -1;
    if (header->hiddenSectionCount() == 0)
        return header->logicalIndex(position);
    int shown = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (shown++ == position)
            return logical;
    }
    return -1;
}

QTableViewTableRange::QTableViewTableRange(QTableView *table, int firstRow, int endRow, int firstColumn,
                                           int endColumn)
    : TableRange(firstRow, endRow, firstColumn, endColumn), m_table(table)
{
}

int QTableViewTableRange::tableRowCount() const
{
    return tableViewRowCount(m_table);
}

int QTableViewTableRange::tableColumnCount() const
{
    return tableViewColumnCount(m_table);
}

RgbColor QTableViewTableRange::tableBackgroundColor(int row, int column) const
{
    const QModelIndex cell = visibleCell(m_table, row, column);
    if (!cell.isValid())
        return RgbColor();
    const QVariant background = cell.data(Qt::BackgroundRole);
    if (!background.isValid() || !background.canConvert<QBrush>())
        return RgbColor();
    return RgbColor(background.value<QBrush>().color().rgba());
}

std::string QTableViewTableRange::tableText(int row, int column) const
{
    const QModelIndex cell = visibleCell(m_table, row, column);
    if (!cell.isValid())
        return std::string();
    // Text ends at a NUL, as C strings do.
    return cell.data(Qt::DisplayRole).toString().toUtf8().constData();
}

QTableViewTableInterfaceClass::QTableViewTableInterfaceClass()
    : TableInterfaceClass(QStringLiteral("QTableView"))
{
}

int QTableViewTableInterfaceClass::rowCount(SharedPtr<Object> object) const
{
    return tableViewRowCount(tableOf(object));
}

int QTableViewTableInterfaceClass::columnCount(SharedPtr<Object> object) const
{
    return tableViewColumnCount(tableOf(object));
}

TableRange *QTableViewTableInterfaceClass::getRange(SharedPtr<Object> object, int firstRow, int firstColumn,
                                                    int endRow, int endColumn) const
{
    QTableView *table = tableOf(object);
    return table ? new QTableViewTableRange(table, firstRow, endRow, firstColumn, endColumn) : nullptr;
}

QModelIndexTableCellInterfaceClass::QModelIndexTableCellInterfaceClass()
    : TableCellInterfaceClass(QStringLiteral("QModelIndex"))
{
}

SharedPtr<Object> QModelIndexTableCellInterfaceClass::parentTable(SharedPtr<Object> object) const
{
    const AbstractViewData *data = viewDataOf(object);
    if (!data) {
        Log::warning("parentTable: Cannot determine parent QTableView, cell object has no view data");
        return SharedPtr<Object>();
    }
    const SharedPtr<Object> view = data->view();
    static const Class *tableClass = Inspector::self()->type(QStringLiteral("QTableView"));
    if (!view || !tableClass || !view->isA(tableClass))
        return SharedPtr<Object>();
    return view;
}

void initQtTableInterface()
{
    // The table class is made on demand elsewhere; here it must exist.
    if (auto *table = const_cast<Class *>(QtClass::wrapClass(&QTableView::staticMetaObject)))
        table->addInterface(new QTableViewTableInterfaceClass);
    if (auto *index = const_cast<Class *>(Inspector::self()->type(QStringLiteral("QModelIndex"))))
        index->addInterface(new QModelIndexTableCellInterfaceClass);
}

} // namespace QtWrapper
} // namespace Wexel
