// Reads arbitrary bytes as a snapshot filter text from the runner. Nothing
// may crash or leak; a refused text leaves the set empty, and an accepted one
// answers property questions and merges into another set.
#include "dumpfilter.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    Wexel::DumpFilter set;
    QString error;
    if (!Wexel::parseDumpFilter(text, &set, &error)) {
        if (error.isEmpty() || set.size() != 0)
            std::abort();
        return 0;
    }
    if (Wexel::FilterObject *filter = set.defaultFilter()) {
        for (const char *name : {"text", "enabled", "a", "objectName", ""}) {
            Wexel::FilterObject::PropertyInfo info;
            const bool first = filter->isMatchedProperty(QString::fromLatin1(name), &info);
            // The first answer is kept as an exact rule and asked again the same.
            if (filter->isMatchedProperty(QString::fromLatin1(name), nullptr) != first)
                std::abort();
        }
    }
    Wexel::DumpFilter other;
    other.mergeWith(&set);
    other.mergeWith(&set);
    if (other.size() != set.size())
        std::abort();
    return 0;
}
