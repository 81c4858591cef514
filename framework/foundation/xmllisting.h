#ifndef TAVLO_XMLLISTING_H
#define TAVLO_XMLLISTING_H

#include <QtCore/QString>
#include <QtCore/QXmlStreamWriter>

namespace Tavlo {

// One indented XML listing document, written to standard output in the local
// 8-bit encoding once it is complete.
class XmlListing
{
    Q_DISABLE_COPY(XmlListing)

public:
    explicit XmlListing(const QString &root);

    QXmlStreamWriter &writer() { return m_writer; }
    void print();

private:
    QString m_text;
    QXmlStreamWriter m_writer;
};

} // namespace Tavlo

#endif // TAVLO_XMLLISTING_H
