#include "dumpfilter.h"

#include "tinyxmlqt.h"

namespace Wexel {

namespace {
// Deeper markup would take the recursive parser too deep.
constexpr int MaximumFilterDepth = 64;
}

void DumpFilter::mergeWith(const DumpFilter *other)
{
    if (other && other != this)
        m_mergedFrom.append(other->m_wrapperName);
}

void DumpFilter::clear()
{
    m_mergedFrom.clear();
}

bool parseDumpFilter(const QByteArray &data, DumpFilter *filter, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (TinyXMLQt::elementDepth(data) > MaximumFilterDepth)
        return fail(QStringLiteral("Snapshot filter nests too deeply"));
    TiXmlDocument document;
    document.Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        return fail(QStringLiteral("%1 Row: %2")
                        .arg(QString::fromUtf8(document.ErrorDesc()))
                        .arg(document.ErrorRow()));
    }
    const TiXmlElement *root = document.RootElement();
    if (!root)
        return fail(QStringLiteral("Unable to read root element from snapshot filter"));
    if (root->ValueStr() != "objectdump")
        return fail(QStringLiteral("Received snapshot filter has invalid root node"));
    const char *wrapper = root->Attribute("wrapper");
    if (!wrapper)
        return fail(QStringLiteral("Attribute 'wrapper' for root tag <objectdump> is not specified"));
    filter->setWrapperName(QByteArray(wrapper));
    return true;
}

} // namespace Wexel
