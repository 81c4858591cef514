#include "xmllisting.h"

#include <cstdio>

namespace Tavlo {

XmlListing::XmlListing(const QString &root)
    : m_writer(&m_text)
{
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument();
    m_writer.writeStartElement(root);
}

void XmlListing::print()
{
    m_writer.writeEndDocument();
    const QByteArray data = m_text.toLocal8Bit();
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    std::fflush(stdout);
}

} // namespace Tavlo
