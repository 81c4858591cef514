#ifndef WEXEL_FFILEINFO_H
#define WEXEL_FFILEINFO_H

#include <QtCore/QString>

namespace Wexel {

class FFileInfo
{
public:
    // The directory of the path, absolute or as written.
    static QString dirPath(const QString &path, bool absolute);
};

} // namespace Wexel

#endif // WEXEL_FFILEINFO_H
