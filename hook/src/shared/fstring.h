#ifndef WEXEL_FSTRING_H
#define WEXEL_FSTRING_H

#include <QtCore/QString>

namespace Wexel {

class FString
{
public:
    static QString stripWhiteSpace(const QString &text) { return text.trimmed(); }
    static QString upper(const QString &text) { return text.toUpper(); }
    // The index of the character at or after the position, -1 when none.
    static int find(const QString &text, QChar c, int from, bool caseSensitive = true)
    {
        return int(text.indexOf(c, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
    }
};

} // namespace Wexel

#endif // WEXEL_FSTRING_H
