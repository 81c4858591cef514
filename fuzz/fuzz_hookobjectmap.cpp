// Loads arbitrary text as an object map the runner sends. Every entry must
// come back unchanged from the map's own text, and inventing symbolic names
// for its real names must end; nothing may crash.
#include "objectmap.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous)
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Wexel::ObjectMap map(false);
    map.loadFromString(text);
    const QMap<QString, Wexel::ObjectName> loaded = map.symbolicNames();

    const auto back = Wexel::ObjectMap::parseSerializedMap(map.toString());
    if (back.size() != loaded.size())
        __builtin_trap();
    for (const auto &entry : back) {
        const auto it = loaded.constFind(entry.first);
        if (it == loaded.cend() || it.value().qualifiedName() != entry.second.qualifiedName())
            __builtin_trap();
    }
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        const QString real = it.value().qualifiedName();
        map.printableName(real);
        map.symbolicName(real, true);
        map.objectName(it.key()).isValid();
    }
    return 0;
}
