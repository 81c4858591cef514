#include "ffileinfo.h"

#include <QtCore/QFileInfo>

namespace Wexel {

QString FFileInfo::dirPath(const QString &path, bool absolute)
{
    const QFileInfo info(path);
    return absolute ? info.absolutePath() : info.path();
}

} // namespace Wexel
