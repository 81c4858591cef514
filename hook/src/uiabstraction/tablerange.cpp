#include "tablerange.h"

#include "classregistrar.h"
#include "inspector.h"
#include "method.h"

#include <tinyxml.h>

namespace Wexel {

TableRange::TableRange(int firstRow, int endRow, int firstColumn, int endColumn)
    : m_firstRow(firstRow), m_endRow(endRow), m_firstColumn(firstColumn), m_endColumn(endColumn)
{
}

int TableRange::rowCount() const
{
    return m_firstRow >= 0 && m_endRow >= 0 ? m_endRow - m_firstRow : tableRowCount();
}

int TableRange::columnCount() const
{
    return m_firstColumn >= 0 && m_endColumn >= 0 ? m_endColumn - m_firstColumn : tableColumnCount();
}

std::string TableRange::text(int row, int column) const
{
    return tableText(m_firstRow >= 0 ? row + m_firstRow : row, m_firstColumn >= 0 ? column + m_firstColumn : column);
}

RgbColor TableRange::backgroundColor(int row, int column) const
{
    return tableBackgroundColor(m_firstRow >= 0 ? row + m_firstRow : row,
                                m_firstColumn >= 0 ? column + m_firstColumn : column);
}

void TableRange::contentAsXml(TiXmlNode *parent, int flags) const
{
    if (!parent || !flags)
        return;
    auto *table = new TiXmlElement("table");
    if (flags & Texts)
        table->SetAttribute("hasText", "1");
    if (flags & BackgroundColors)
        table->SetAttribute("hasBackgroundColor", "1");
    parent->LinkEndChild(table);
    const int rows = rowCount();
    const int columns = columnCount();
    for (int r = 0; r < rows; ++r) {
        auto *row = new TiXmlElement("row");
        table->LinkEndChild(row);
        for (int c = 0; c < columns; ++c) {
            auto *cell = new TiXmlElement("cell");
            row->LinkEndChild(cell);
            if (flags & Texts) {
                auto *content = new TiXmlElement("text");
                content->LinkEndChild(new TiXmlText(text(r, c).c_str()));
                cell->LinkEndChild(content);
            }
            if (flags & BackgroundColors) {
                const RgbColor color = backgroundColor(r, c);
                if (color.isValid()) {
                    auto *background = new TiXmlElement("backgroundColor");
                    background->LinkEndChild(new TiXmlText(color.toString().c_str()));
                    cell->LinkEndChild(background);
                }
            }
        }
    }
}

std::string TableRange::contentAsXml(int flags) const
{
    if (!flags)
        return std::string();
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    contentAsXml(&document, flags);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

TableRangeClass::TableRangeClass() : Class("TableRange", true)
{
    ClassRegistrar scope;
    setNumConstructors(0);
    setNumMethods(2);
    setNumProperties(0);
    setNumEvents(0);
    setNumEnums(0);
}

SharedPtr<Object> TableRangeClass::invoke(int index, void *data, void **args, const Class *) const
{
    const auto *range = static_cast<const TableRange *>(data);
    if (!range || index < 0 || index > 1)
        return SharedPtr<Object>();
    const int flags = index == 0 ? *static_cast<int *>(args[0]) : TableRange::Texts | TableRange::BackgroundColors;
    const std::string xml = range->contentAsXml(flags);
    return xml.empty() ? SharedPtr<Object>() : Inspector::self()->createPrimitive(xml.c_str());
}

SharedPtr<Object> TableRangeClass::wrap(void *data, const ObjectAttribute &attribute) const
{
    SharedPtr<Object> object = Class::wrap(data, attribute);
    if (object)
        object->setAutoDelete(true);
    return object;
}

void TableRangeClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<TableRange *>(data);
}

Method *TableRangeClass::createMethod(int index) const
{
    const Argument text(QString(), Inspector::self()->type(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
    const QString name = QStringLiteral("contentAsXml");
    switch (index) {
    case 0: {
        const Argument flags(QString(), Inspector::self()->type(Inspector::Int), ObjectAttribute::Value(), nullptr);
        return new Method(this, text, name, Signature(flags), false, 0);
    }
    case 1:
        return new Method(this, text, name, Signature(), false, 1);
    default:
        return nullptr;
    }
}

const Class *tableRangeClass()
{
    const Class *registered = Inspector::self()->type(QStringLiteral("TableRange"));
    return registered ? registered : new TableRangeClass;
}

} // namespace Wexel
