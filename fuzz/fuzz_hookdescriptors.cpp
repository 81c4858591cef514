// Reads arbitrary bytes as the object-descriptor markup a runner sends.
// Nothing may crash, however deep or broken the markup is.
#include "namegenerator.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Wexel::NameGenerator generator;
    generator.parseMarkup(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    generator.realName(Wexel::SharedPtr<Wexel::Object>(), true);
    return 0;
}
