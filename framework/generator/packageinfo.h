#ifndef TAVLOTOOLS_PACKAGEINFO_H
#define TAVLOTOOLS_PACKAGEINFO_H

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace TavloTools {

// One package of a generation run. The collection fills what it reads; the
// component data step adds the archives and the content checksum.
struct PackageInfo
{
    QString name;
    QString version;
    // The package's own directory: a package directory's subdirectory, or
    // <repository>/<name> for a package taken over from a repository.
    QString directory;
    QStringList dependencies;
    // Data archives, each followed by its .sha1 file.
    QStringList copiedFiles;
    // Repository packages only: the metadata archive, when there is one,
    // and the PackageUpdate element as XML text.
    QString metaFile;
    QString metaNode;
    QString contentSha1;
    // Updated by content checksum instead of by version.
    bool createContentSha1Node = false;
    // Package directories only: the release date of its description.
    QDate releaseDate;
};

using PackageInfoVector = QList<PackageInfo>;

enum FilterType {
    Include,
    Exclude
};

struct RepositoryInfo
{
    QStringList packages;           // package directories
    QStringList repositoryPackages; // repositories whose packages are taken over
    QString repositoryDir;          // the repository being written
};

} // namespace TavloTools

#endif // TAVLOTOOLS_PACKAGEINFO_H
