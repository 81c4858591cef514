#ifndef TAVLO_FILEUTILS_H
#define TAVLO_FILEUTILS_H

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace Tavlo {

// Masks handed to QFile::setPermissions as they are.
enum DefaultFilePermissions {
    RegularFile = 0x6644,    // rw-r--r--
    ExecutableFile = 0x7755  // rwxr-xr-x
};

bool isLocalUrl(const QUrl &url);
QString pathFromUrl(const QUrl &url);

QString replacePath(const QString &path, const QString &before, const QString &after,
                    bool cleanPath = true);

bool setDefaultFilePermissions(QFile *file, DefaultFilePermissions permissions);
bool setDefaultFilePermissions(const QString &fileName, DefaultFilePermissions permissions);

bool createDirectoryWithParents(const QString &path);
// Both throw Tavlo::Error when the directory cannot be created.
void mkdir(const QString &path);
void mkpath(const QString &path);

qint64 fileSize(const QFileInfo &info);

QString generateSuffix();
QString generateTemporaryFileName(const QString &templ = QString());
QDir generateTemporaryDirectory(const QString &templ);

void replaceHighDpiImage(QString &imagePath);

bool openProcessDetached(const QString &program, const QStringList &arguments);
void showInGraphicalShell(const QString &path);

void removeSystemGeneratedFiles(const QString &path);
bool isInBundle(const QString &path, QString *bundlePath = nullptr);
bool canCreateSymbolicLinks();

} // namespace Tavlo

#endif // TAVLO_FILEUTILS_H
