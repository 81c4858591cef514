/*
 * Gives scripts access to tables and table cells by unwrapping the script object to its GUI object
 * and casting that to the table interface. Single questions are answered directly, while
 * getRange() builds a range object that keeps the GUI object and casts again for each size, colour
 * or text it is asked for. Objects that are no tables yield zero counts, empty values or null.
 */
#include "guiobjecttableinterface.h"

#include "guiobjectclass.h"

namespace Wexel {

namespace {
TableInterface *tableOf(SharedPtr<Object> object)
{
    // The unwrapped pointer ends with this call; the interface is used while the caller still
    // holds the script object, whose data keeps a reference on the GUI object.
    return iface_cast<TableInterface>(GUIObjectClass::unwrapGUIObject(object));
}
}

GUIObjectTableRangeImpl::GUIObjectTableRangeImpl(const GUIObjectPtr &object, int firstRow, int endRow,
                                                 int firstColumn, int endColumn)
    : TableRange(firstRow, endRow, firstColumn, endColumn), m_object(object)
{
}

TableInterface *GUIObjectTableRangeImpl::table() const
{
    return iface_cast<TableInterface>(m_object);
}

int GUIObjectTableRangeImpl::tableRowCount() const
{
    TableInterface *t = table();
    return t ? t->rowCount() : 0;
}

int GUIObjectTableRangeImpl::tableColumnCount() const
{
    TableInterface *t = table();
    return t ? t->columnCount() : 0;
}

RgbColor GUIObjectTableRangeImpl::tableBackgroundColor(int row, int column) const
{
    TableInterface *t = table();
    return t ? t->backgroundColor(row, column) : RgbColor();
}

std::string GUIObjectTableRangeImpl::tableText(int row, int column) const
{
    TableInterface *t = table();
    return t ? t->text(row, column) : std::string();
}

int GUIObjectTableInterfaceClass::rowCount(SharedPtr<Object> object) const
{
    TableInterface *t = tableOf(object);
    return t ? t->rowCount() : 0;
}

int GUIObjectTableInterfaceClass::columnCount(SharedPtr<Object> object) const
{
    TableInterface *t = tableOf(object);
    return t ? t->columnCount() : 0;
}

TableRange *GUIObjectTableInterfaceClass::getRange(SharedPtr<Object> object, int firstRow, int firstColumn,
                                                   int endRow, int endColumn) const
{
    const GUIObjectPtr gui = GUIObjectClass::unwrapGUIObject(object);
    if (!iface_cast<TableInterface>(gui))
        return nullptr;
    // The argument order changes here: getRange(object, 1, 2, 5, 4) becomes rows 1 to 5 and
    // columns 2 to 4. Bounds are passed on unchecked.
    return new GUIObjectTableRangeImpl(gui, firstRow, endRow, firstColumn, endColumn);
}

SharedPtr<Object> GUIObjectTableCellInterfaceClass::parentTable(SharedPtr<Object> object) const
{
    TableCellInterface *cell = iface_cast<TableCellInterface>(GUIObjectClass::unwrapGUIObject(object));
    if (!cell)
        return SharedPtr<Object>();
    const GUIObjectPtr table = cell->parentTable();
    // No super class is supplied, so there is none to fall back on if another kind of class
    // already holds the table's type name.
    return table ? GUIObjectClass::wrapGUIObject(table, nullptr, nullptr) : SharedPtr<Object>();
}

} // namespace Wexel
