#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace Wexel {

// The snapshot filter set of one toolkit wrapper, named by the wrapper it
// applies to ("*" for every wrapper).
//
// Stand-in until the element filters come: a set keeps its wrapper name
// and the wrapper names of the sets merged into it, in merge order.
class DumpFilter
{
public:
    DumpFilter() = default;

    QByteArray wrapperName() const { return m_wrapperName; }
    void setWrapperName(const QByteArray &name) { m_wrapperName = name; }
    void mergeWith(const DumpFilter *other);
    void clear();

    QList<QByteArray> mergedFrom() const { return m_mergedFrom; }

private:
    QByteArray m_wrapperName;
    QList<QByteArray> m_mergedFrom;
};

// Parses one filter text into the empty set; false, with the message in
// error, when the text is no filter. Stand-in: it reads the root and its
// wrapper name only.
bool parseDumpFilter(const QByteArray &data, DumpFilter *filter, QString *error);

} // namespace Wexel
