#ifndef TAVLO_TRACKERHOME_H
#define TAVLO_TRACKERHOME_H

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// Points the user's home and config folders into the directory and names a
// usage-tracker configuration file that does not exist, so that the
// tracker's state files and the shared user id stay out of the real home.
// Call it before the application object; it also picks the offscreen
// platform unless one is chosen.
inline bool useTrackerHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("etc"))));
    qputenv("QT_OVALO_CONFIG", QFile::encodeName(home.filePath(QStringLiteral("none.conf"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

#endif // TAVLO_TRACKERHOME_H
