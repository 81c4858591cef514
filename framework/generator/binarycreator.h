#ifndef TAVLOTOOLS_BINARYCREATOR_H
#define TAVLOTOOLS_BINARYCREATOR_H

#include "abstractarchive.h"
#include "binaryformat.h"
#include "packageinfo.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QFileDevice;
class QFileInfo;
QT_END_NAMESPACE

namespace TavloTools {

// What to write: an offline installer (packages inside), an online-only one
// (none), a hybrid one (packages inside, remote repositories kept), a
// maintenance tool, or only the compiled metadata "update.rcc".
struct BinaryCreatorArgs
{
    QString target;
    QString configFile;
    QString templateFile;
    QStringList packageDirectories;
    QStringList repositoryDirectories;
    QString archiveSuffix = QStringLiteral("7z");
    Tavlo::AbstractArchive::CompressionLevel compressionLevel = Tavlo::AbstractArchive::Normal;
    bool onlineOnly = false;
    bool offlineOnly = false;
    bool hybridInstaller = false;
    QStringList resources;
    QStringList filteredPackages;
    FilterType filterType = Exclude;
    bool compileResource = false;
    bool createMaintenanceTool = false;
};

// What assemble writes.
struct Input
{
    QString outputPath;
    QString templatePath;
    PackageInfoVector packageInfos;
    Tavlo::ResourceCollectionManager collections;
};

// Appends, at the file's position, the 48-byte trailer that marks a program
// as a maintenance tool whose content lives in a data file of its own.
// Throws Tavlo::Error when a write fails.
void createMTDatFile(QFileDevice &file);

// Writes input.outputPath: the stamped base binary, then its binary content
// (or the maintenance-tool trailer). 0 on success, 1 with a critical log line
// on failure; a base that cannot be copied throws Tavlo::Error. The new file
// is written beside the output and replaces it only when complete.
int assemble(Input input, const BinaryCreatorArgs &args);

// 0 on success; 1 with errorMessage set for an argument error, or with the
// error written to the standard error stream when building fails.
int createBinary(BinaryCreatorArgs args, QString &errorMessage);

// Copies the configuration and the files it names into targetDir, renaming
// the files to flat names. Throws Tavlo::Error.
void copyConfigData(const BinaryCreatorArgs &args, const QString &targetDir);

// Copies the "@2x." variant of source beside target, when there is one.
void copyHighDPIImage(const QFileInfo &source, const QString &elementName, const QString &target);

// The compiled resources of a directory and of resource collection files;
// each resource is named by its file's path. The first throws
// "Cannot compile rcc project file."; the second leaves out files that are
// missing or do not compile.
QSharedPointer<Tavlo::Resource> createDefaultResourceFile(const QString &directory,
                                                          const QString &binaryFile);
QList<QSharedPointer<Tavlo::Resource>> createBinaryResourceFiles(const QStringList &resources);

} // namespace TavloTools

#endif // TAVLOTOOLS_BINARYCREATOR_H
