#ifndef XDGDATADIRECTORY_H
#define XDGDATADIRECTORY_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

class AbstractPackageManager;

// Picks the data directory (menu entries, icon themes) that operations write
// into: the user's data directories, led by the system one with admin rights.
class XdgDataDirectory
{
public:
    // "/usr/local/share" unless changed (tests run as root, so they move it).
    static QString systemDirectory();
    static void setSystemDirectory(const QString &path);

    // XDG_DATA_HOME split at ":", then ~/.local/share; the system directory
    // first when the core has admin rights.
    static QStringList candidates(AbstractPackageManager *core);

    // The first candidate's subdirectory that can be created and in which the
    // file probeName can be opened for writing; the probe leaves nothing
    // behind. Falls back to the home candidate's subdirectory.
    static QString choose(AbstractPackageManager *core, const QString &subdirectory,
                          const QString &probeName);
};

} // namespace Tavlo

#endif // XDGDATADIRECTORY_H
