#pragma once

#include "class.h"
#include "rgbcolor.h"

#include <string>

class TiXmlNode;

namespace Wexel {

// A rectangle of a table's cells. The ends are exclusive; a negative bound
// leaves that side open. Cells are read when asked, not when the range is made.
class TableRange
{
public:
    enum ContentFlag { Texts = 1, BackgroundColors = 2 };

    TableRange(int firstRow, int endRow, int firstColumn, int endColumn);
    virtual ~TableRange() = default;
    TableRange(const TableRange &) = delete;
    TableRange &operator=(const TableRange &) = delete;

    // Appends the range's "table" element to parent.
    virtual void contentAsXml(TiXmlNode *parent, int flags) const;
    // The whole table's counts and cells, in table coordinates.
    virtual int tableRowCount() const = 0;
    virtual int tableColumnCount() const = 0;
    virtual RgbColor tableBackgroundColor(int row, int column) const = 0;
    virtual std::string tableText(int row, int column) const = 0;

    // A document of the range's cells; empty for flags 0.
    std::string contentAsXml(int flags) const;
    int rowCount() const;
    int columnCount() const;
    // Range-relative cells.
    std::string text(int row, int column) const;
    RgbColor backgroundColor(int row, int column) const;

    int firstRow() const { return m_firstRow; }
    int endRow() const { return m_endRow; }
    int firstColumn() const { return m_firstColumn; }
    int endColumn() const { return m_endColumn; }

private:
    int m_firstRow;
    int m_endRow;
    int m_firstColumn;
    int m_endColumn;
};

// The script class "TableRange"; its objects own their range.
class TableRangeClass : public Class
{
public:
    TableRangeClass();
    using Class::invoke;
    SharedPtr<Object> invoke(int index, void *data, void **args, const Class *returnType) const override;
    SharedPtr<Object> wrap(void *data, const ObjectAttribute &attribute) const override;
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Method *createMethod(int index) const override;
};

// The registered "TableRange" class, made when missing.
const Class *tableRangeClass();

} // namespace Wexel
