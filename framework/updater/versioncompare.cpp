/*
 * Orders two version strings by splitting them at dots, hyphens and underscores and comparing the
 * pieces pairwise from the left. The first pair that differs decides. A pair matched by the
 * wildcard also ends the walk, as equal, whatever follows: "1.x" equals "1.5.3".
 */
#include "versioncompare.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace LumoUpdater {

namespace {

// Only text that parses as a signed 64-bit integer counts, so an empty piece or a very long run of
// digits is treated as text.
bool isNumeric(const QString &part)
{
    bool ok = false;
    part.toLongLong(&ok, 10);
    return ok;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares one pair of parts; 0 means "equal, go on with the next pair",
// which is told apart from a wildcard match by `matched`.
int compareParts(QString a, QString b, bool *matched)
{
    static const QString wildcard = QStringLiteral("x");
    *matched = false;
    // Each further round first strips a shared prefix of at least one character, so the loop ends.
    // For "rc2" and "rc10" it strips "rc", then compares 2 with 10 and returns -1.
    forever {
        bool aNumeric = false;
        bool bNumeric = false;
        const qlonglong aValue = a.toLongLong(&aNumeric, 10);
        const qlonglong bValue = b.toLongLong(&bNumeric, 10);
        if (aNumeric && bNumeric) {
            if (aValue != bValue)
                return aValue < bValue ? -1 : 1;
            return 0;
        }
        if ((!aNumeric && a == wildcard) || (!bNumeric && b == wildcard)) {
            *matched = true;
            return 0;
        }
        if (aNumeric != bNumeric)
            return sign(a.compare(b, Qt::CaseSensitive));

        if (a.isEmpty() || b.isEmpty() || a.at(0) != b.at(0))
            return sign(a.compare(b, Qt::CaseSensitive));

        qsizetype prefix = 0;
        const qsizetype shorter = qMin(a.size(), b.size());
        while (prefix < shorter && a.at(prefix) == b.at(prefix))
            ++prefix;
        a.remove(0, prefix);
        b.remove(0, prefix);
    }
}

} // namespace

int compareVersion(const QString &first, const QString &second)
{
    if (first == second)
        return 0;

    static const QRegularExpression separators(QStringLiteral("\\.|-|_"));
    const QStringList a = first.split(separators);
    const QStringList b = second.split(separators);

    for (qsizetype i = 0;; ++i) {
        if (i == a.size() && i == b.size())
            return 0;
        // An extra number makes the longer version greater, extra text makes it smaller: "1.0" is
        // below "1.0.1" but above "1.0-beta".
        if (i == a.size())
            return isNumeric(b.at(i)) ? -1 : 1;
        if (i == b.size())
            return isNumeric(a.at(i)) ? 1 : -1;

        bool matched = false;
        const int result = compareParts(a.at(i), b.at(i), &matched);
        if (result != 0 || matched)
            return result;
    }
}

} // namespace LumoUpdater
