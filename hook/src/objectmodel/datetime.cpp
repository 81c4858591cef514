#include "datetime.h"

#include <istream>

namespace Wexel {

namespace {
// Zeros go left of a minus sign, as in "00-1".
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
}

QString DateTime::toString() const
{
    QString text = padded(year, 4) + QLatin1Char('/') + padded(month, 2) + QLatin1Char('/') + padded(day, 2);
    if (hasTime())
        text += QLatin1Char(' ') + padded(hour, 2) + QLatin1Char(':') + padded(minute, 2) + QLatin1Char(':')
            + padded(second, 2);
    return text;
}

std::istream &operator>>(std::istream &in, DateTime &value)
{
    int *const fields[] = {&value.year, &value.month, &value.day, &value.hour, &value.minute, &value.second};
    bool first = true;
    for (int *field : fields) {
        if (!first)
            in.get();
        first = false;
        // A failed read stops the stream, so every later field stays as it was.
        if (!(in >> *field))
            break;
    }
    return in;
}

} // namespace Wexel
