// The listing of check-updates; it reads components, so it lives beside
// the core rather than in the foundation library.

#include "loggingutils.h"

#include "component.h"
#include "xmllisting.h"

namespace Tavlo {

void LoggingHandler::printUpdateInformation(const QList<Component *> &components) const
{
    XmlListing listing(QStringLiteral("updates"));
    QXmlStreamWriter &writer = listing.writer();
    for (const Component *component : components) {
        writer.writeEmptyElement(QStringLiteral("update"));
        writer.writeAttribute(QStringLiteral("name"), component->value(QStringLiteral("DisplayName")));
        writer.writeAttribute(QStringLiteral("version"), component->value(QStringLiteral("Version")));
        writer.writeAttribute(QStringLiteral("size"), component->value(QStringLiteral("UncompressedSize")));
        writer.writeAttribute(QStringLiteral("id"), component->value(QStringLiteral("Name")));
    }
    listing.print();
}

} // namespace Tavlo
