#pragma once

#include "class.h"

#include <string>

namespace Wexel {

class TableRange;

// The "Table" interface of a script class: row and column counts and ranges
// of cells. Registered as "<base name>_TableInterface".
class TableInterfaceClass : public Interface
{
public:
    explicit TableInterfaceClass(const QString &baseName);

    using Class::getProperty;
    using Class::invoke;
    SharedPtr<Object> invoke(SharedPtr<Object> self, const Method *method, void **args) const override;
    SharedPtr<Object> getProperty(SharedPtr<Object> object, const Property *property) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    std::string intfName() const override;

    virtual int rowCount(SharedPtr<Object> object) const = 0;
    virtual int columnCount(SharedPtr<Object> object) const = 0;
    // A new range the caller owns, or null.
    virtual TableRange *getRange(SharedPtr<Object> object, int firstRow, int firstColumn, int endRow,
                                 int endColumn) const = 0;

private:
    const Class *m_rangeClass;
};

// The "TableCell" interface: the table a cell belongs to. Registered as
// "<base name>_TableCellInterface".
class TableCellInterfaceClass : public Interface
{
public:
    explicit TableCellInterfaceClass(const QString &baseName);

    using Class::getProperty;
    SharedPtr<Object> getProperty(SharedPtr<Object> object, const Property *property) const override;
    Property *createProperty(int index) const override;
    std::string intfName() const override;

    virtual SharedPtr<Object> parentTable(SharedPtr<Object> object) const = 0;
};

} // namespace Wexel
