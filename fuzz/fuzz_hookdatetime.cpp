// Reads arbitrary bytes as the date text of a native property. Nothing may
// crash; a whole date, with or without its time, reads back from its text.
#include "datetime.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    Wexel::DateTime value;
    in >> value;
    const QString text = value.toString();

    const bool dateOnly = value.hour == -1 && value.minute == -1 && value.second == -1;
    if (value.year < 0 || value.month < 0 || value.day < 0 || !(dateOnly || value.hasTime()))
        return 0;
    std::istringstream back(text.toStdString());
    Wexel::DateTime read;
    back >> read;
    if (read.year != value.year || read.month != value.month || read.day != value.day || read.hour != value.hour
        || read.minute != value.minute || read.second != value.second)
        std::abort();
    return 0;
}
