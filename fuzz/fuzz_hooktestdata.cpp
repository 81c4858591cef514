// Decodes arbitrary text as the test data a runner puts: the byte count must
// follow from the parity character and the length, and encoding the bytes
// again must give the text back; nothing may crash.
#include "testdata.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString encode(const QByteArray &bytes)
{
    QString text = QString(QLatin1Char(bytes.size() % 2 ? '0' : '1'));
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t low = uchar(bytes.at(i));
        const char16_t high = i + 1 < bytes.size() ? uchar(bytes.at(i + 1)) : 0;
        text.append(QChar(char16_t(low | (high << 8))));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    QByteArray bytes;
    if (!Wexel::TestData::decode(text, &bytes))
        return 0;
    if (text.isEmpty()) {
        if (!bytes.isEmpty())
            std::abort();
        return 0;
    }
    const qsizetype carried = 2 * (text.size() - 1);
    if (bytes.size() != (text.at(0) == QLatin1Char('1') ? carried : carried - 1))
        std::abort();
    // The high byte of an odd count's last character is not carried.
    QString again = encode(bytes);
    QString expected = text;
    if (bytes.size() % 2)
        expected.back() = QChar(char16_t(expected.back().unicode() & 0xff));
    if (again != expected)
        std::abort();
    return 0;
}
