#include "fdir.h"

#include <QtCore/QDir>

namespace Wexel {

QString FDir::homeDirPath()
{
    return QDir::homePath();
}

QString FDir::absPath(const QString &path)
{
    return QDir(path).absolutePath();
}

bool FDir::mkpath(const QString &path)
{
    return QDir().mkpath(path);
}

} // namespace Wexel
