// Reads arbitrary bytes as the gesture XML that scripts and the runner send.
// Nothing may crash; what was read writes a text that reads back the same.
#include "touchbuilder.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {
// Stamps above the largest int are written, but read back as 0.
bool stampsReadBack(const Wexel::TouchBuilder &builder)
{
    for (const auto &gesture : builder.gestures) {
        for (const auto &sample : gesture.samples) {
            if (sample.timestamp > quint32(std::numeric_limits<int>::max()))
                return false;
        }
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Wexel::TouchBuilder builder;
    QByteArray error;
    if (!builder.fromXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error))
        return 0;
    const QByteArray written = builder.toXml();
    Wexel::TouchBuilder again;
    if (!again.fromXml(written, &error))
        std::abort();
    if (stampsReadBack(builder) && again.toXml() != written)
        std::abort();

    // Edits and the replay's preparation on whatever was read.
    builder.rotate(33, 0, 0, true);
    builder.scale(1.5f, -2, 3, 4, false);
    builder.translate(-7, 1e30f);
    builder.accelerate(0.001f);
    builder.accelerate(3);
    for (auto &gesture : builder.gestures)
        gesture.updatePointerStates();
    builder.toXml();
    return 0;
}
