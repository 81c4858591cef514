#pragma once

#include "guiobject.h"
#include "tableinterfaceclass.h"
#include "tablerange.h"

namespace Wexel {

// A range over an extension's table; it keeps the object referenced.
class GUIObjectTableRangeImpl : public TableRange
{
public:
    GUIObjectTableRangeImpl(const GUIObjectPtr &object, int firstRow, int endRow, int firstColumn, int endColumn);
    int tableRowCount() const override;
    int tableColumnCount() const override;
    RgbColor tableBackgroundColor(int row, int column) const override;
    std::string tableText(int row, int column) const override;

private:
    TableInterface *table() const;

    GUIObjectPtr m_object;
};

// The table interfaces of an extension object's class, answered by the
// object's own table and cell interfaces.
class GUIObjectTableInterfaceClass : public TableInterfaceClass
{
public:
    using TableInterfaceClass::TableInterfaceClass;
    int rowCount(SharedPtr<Object> object) const override;
    int columnCount(SharedPtr<Object> object) const override;
    TableRange *getRange(SharedPtr<Object> object, int firstRow, int firstColumn, int endRow,
                         int endColumn) const override;
};

class GUIObjectTableCellInterfaceClass : public TableCellInterfaceClass
{
public:
    using TableCellInterfaceClass::TableCellInterfaceClass;
    SharedPtr<Object> parentTable(SharedPtr<Object> object) const override;
};

} // namespace Wexel
