#pragma once

#include <QString>

#include <iosfwd>

namespace Wexel {

// A plain calendar value as scripts see it: no time zone, no range checks;
// -1 marks a field as unset.
struct DateTime
{
    DateTime() = default;
    DateTime(int year, int month, int day) : year(year), month(month), day(day) {}
    DateTime(int year, int month, int day, int hour, int minute, int second)
        : year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}

    bool hasTime() const { return hour >= 0 && minute >= 0 && second >= 0; }
    // "yyyy/mm/dd", with " hh:mm:ss" when the time is set.
    QString toString() const;

    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
};

// Reads the numbers in field order with any one character between them;
// the fields after the first that cannot be read keep their values.
std::istream &operator>>(std::istream &in, DateTime &value);

} // namespace Wexel
