// Feeds arbitrary bytes as a repository's Updates.xml to the streamed pass
// of the metadata fetch; where it decides, the document must agree.

#include "descriptionscan.h"

#include <QtCore/QBuffer>
#include <QtXml/QDomDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Tavlo::DescriptionScan scan;
    if (!scan.read(&buffer))
        return 0;
    QDomDocument document;
    if (!document.setContent(bytes)
        || !(scan == Tavlo::DescriptionScan::fromDocument(document.documentElement()))) {
        std::abort();
    }
    return 0;
}
