#ifndef TAVLO_TESTSUPPORT_OFFLINEINSTALLERBUILDER_H
#define TAVLO_TESTSUPPORT_OFFLINEINSTALLERBUILDER_H

#include "repositorybuilder.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// Writes offline installers for tests: a code part followed by a binary
// content whose "QResources" collection holds the compiled metadata
// (Updates.xml, the unpacked meta files of each package, the installer
// configuration) and whose collection per package holds its archives.
namespace TestSupport {

struct OfflineInstallerSpec
{
    RepositorySpec repository;
    QByteArray configXml = "<Installer><Name>Offline</Name><Version>1.0.0</Version></Installer>";
    // Further files of the metadata, relative to its root ("config/...", "x.qrc").
    QList<RepositoryFile> metadataFiles;
    QByteArray codePart = QByteArray("\x7f" "ELF-test-code-").repeated(64);
};

// What write() made, all below the directory it was given.
struct OfflineInstaller
{
    QString installer;     // the installer file
    QString metaResource;  // the compiled metadata, as carried in the installer
    QString repository;    // the repository the packages were built in
    QList<WrittenPackage> packages;
};

class OfflineInstallerBuilder
{
public:
    // False with *errorString set on any failure.
    static bool write(const OfflineInstallerSpec &spec, const QString &directory,
                      OfflineInstaller *written, QString *errorString = nullptr);

    // Compiles every file below directory into a binary resource file, with
    // paths relative to directory.
    static bool compileResources(const QString &directory, const QString &rccPath,
                                 QString *errorString = nullptr);
};

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_OFFLINEINSTALLERBUILDER_H
