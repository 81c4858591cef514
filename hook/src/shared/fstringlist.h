#ifndef WEXEL_FSTRINGLIST_H
#define WEXEL_FSTRINGLIST_H

#include <QtCore/QStringList>

namespace Wexel {

class FStringList
{
public:
    // The index of the first item equal to the text, -1 when none.
    static int find(const QStringList &list, const QString &text) { return int(list.indexOf(text)); }
};

} // namespace Wexel

#endif // WEXEL_FSTRINGLIST_H
