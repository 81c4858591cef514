#ifndef WEXEL_FDIR_H
#define WEXEL_FDIR_H

#include <QtCore/QString>

namespace Wexel {

// The directory calls the settings file makes, kept in one place.
class FDir
{
public:
    static QString homeDirPath();
    static QString absPath(const QString &path);
    // Creates the path with all missing parents; true when it exists after.
    static bool mkpath(const QString &path);
};

} // namespace Wexel

#endif // WEXEL_FDIR_H
