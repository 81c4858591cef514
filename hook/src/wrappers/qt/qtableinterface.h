#ifndef WEXEL_QTWRAPPER_QTABLEINTERFACE_H
#define WEXEL_QTWRAPPER_QTABLEINTERFACE_H

#include "tableinterfaceclass.h"
#include "tablerange.h"

#include <QtCore/QPointer>

class QHeaderView;
class QTableView;

namespace Wexel {
namespace QtWrapper {

// Rows and columns as the user sees them: hidden ones left out, moved ones
// in their place on screen.
int tableViewRowCount(const QTableView *table);
int tableViewColumnCount(const QTableView *table);
// The logical section shown at a visible position; -1 when none is.
int visibleToLogicalIndex(const QHeaderView *header, int position);

// A range of a table view's visible cells; empty once the table is gone.
class QTableViewTableRange : public TableRange
{
public:
    QTableViewTableRange(QTableView *table, int firstRow, int endRow, int firstColumn, int endColumn);
    int tableRowCount() const override;
    int tableColumnCount() const override;
    RgbColor tableBackgroundColor(int row, int column) const override;
    std::string tableText(int row, int column) const override;

private:
    QPointer<QTableView> m_table;
};

class QTableViewTableInterfaceClass : public TableInterfaceClass
{
public:
    QTableViewTableInterfaceClass();
    int rowCount(SharedPtr<Object> object) const override;
    int columnCount(SharedPtr<Object> object) const override;
    TableRange *getRange(SharedPtr<Object> object, int firstRow, int firstColumn, int endRow,
                         int endColumn) const override;
};

// A model-index object's table: the view its view data names, when that is
// a table view.
class QModelIndexTableCellInterfaceClass : public TableCellInterfaceClass
{
public:
    QModelIndexTableCellInterfaceClass();
    SharedPtr<Object> parentTable(SharedPtr<Object> object) const override;
};

// Gives "QTableView" the Table and "QModelIndex" the TableCell interface.
void initQtTableInterface();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTABLEINTERFACE_H
