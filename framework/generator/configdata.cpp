#include "binarycreator.h"

#include "configurationcopy.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "packagemetadata.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace TavloTools {

namespace {

const QLatin1String scHighDpi("@2x.");

const QRegularExpression &flatNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\\\|/|\\.|:"));
    return pattern;
}

// A product image keeps its relative name inside the configuration's
// directory, so the name must stay below it.
void checkImageName(const QString &name)
{
    const QString clean = QDir::cleanPath(name);
    if (name.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../"))) {
        throw Tavlo::Error(tr("Invalid image name \"%1\": it must stay inside the "
                              "configuration's directory.").arg(name));
    }
}

void copyProductImages(const QDomElement &images, const QDir &sourceDir, const QString &targetDir)
{
    for (QDomElement image = images.firstChildElement(QLatin1String("ProductImage"));
         !image.isNull(); image = image.nextSiblingElement(QLatin1String("ProductImage"))) {
        for (QDomElement child = image.firstChildElement(QLatin1String("Image")); !child.isNull();
             child = child.nextSiblingElement(QLatin1String("Image"))) {
            const QString name = child.text();
            checkImageName(name);
            const QFileInfo source(sourceDir, name);
            const QString target = targetDir + QLatin1Char('/') + name;
            if (!QFileInfo::exists(target)) {
                copyWithException(source.absoluteFilePath(), target, QLatin1String("Image"));
                copyHighDPIImage(source, QLatin1String("Image"), target);
            }
        }
    }
}

void copyNamedFile(QDomDocument &dom, QDomElement &element, const QDir &sourceDir,
                   const QString &targetDir)
{
    const QString tag = element.tagName();
    QString newName = element.text();
    newName.replace(flatNamePattern(), QStringLiteral("_"));
    QFileInfo source;
    QString target;
    QString newText;
    if (tag == QLatin1String("InstallerApplicationIcon")) {
        source = QFileInfo(sourceDir, element.text() + QLatin1String(".png"));
        target = targetDir + QLatin1Char('/') + newName + QLatin1String(".png");
        newText = newName;
    } else {
        source = QFileInfo(sourceDir, element.text());
        const QString suffix = source.completeSuffix();
        if (!suffix.isEmpty())
            newName += QLatin1Char('.') + suffix;
        target = targetDir + QLatin1Char('/') + newName;
        newText = newName;
    }
    if (!source.exists() || source.isDir())
        return;
    element.replaceChild(dom.createTextNode(newText), element.firstChild());
    if (!QFileInfo::exists(target))
        copyWithException(source.absoluteFilePath(), target, tag);
    copyHighDPIImage(source, tag, target);
}

} // namespace

void copyHighDPIImage(const QFileInfo &source, const QString &elementName, const QString &target)
{
    const QFileInfo highDpiSource(source.dir(), source.baseName() + scHighDpi + source.suffix());
    if (!highDpiSource.exists())
        return;
    const QFileInfo targetInfo(target);
    const QString highDpiTarget = targetInfo.dir().filePath(targetInfo.baseName() + scHighDpi
                                                            + targetInfo.suffix());
    if (!QFileInfo::exists(highDpiTarget))
        copyWithException(highDpiSource.absoluteFilePath(), highDpiTarget, elementName);
}

void copyConfigData(const BinaryCreatorArgs &args, const QString &targetDir)
{
    qCDebug(Tavlo::lcInstallerInstallLog) << "Begin to copy configuration file and data.";
    const QString source = QFileInfo(args.configFile).absoluteFilePath();
    const QString copy = targetDir + QLatin1String("/config.xml");

    QStringList dropped;
    if (args.offlineOnly && !args.hybridInstaller)
        dropped << QStringLiteral("RemoteRepositories") << QStringLiteral("RepositoryCategories");
    Tavlo::trimmedCopyConfigFile(source, copy, dropped);
    Tavlo::setDefaultFilePermissions(copy, Tavlo::RegularFile);

    QFile file(copy);
    Tavlo::openForRead(&file);
    QDomDocument dom;
    dom.setContent(&file);
    file.close();

    const QDir sourceDir = QFileInfo(source).absoluteDir();
    for (QDomNode node = dom.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
        QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        qCDebug(Tavlo::lcInstallerInstallLog).noquote()
            << QStringLiteral("Read dom element: <%1>%2</%1>.").arg(element.tagName(), element.text());
        if (element.tagName() == QLatin1String("ProductImages"))
            copyProductImages(element, sourceDir, targetDir);
        else
            copyNamedFile(dom, element, sourceDir, targetDir);
    }

    // The mirrors offered after a failed download travel beside the
    // configuration.
    const QString mirrors = sourceDir.filePath(QLatin1String("mirrors.json"));
    if (QFileInfo(mirrors).isFile())
        copyWithException(mirrors, targetDir + QLatin1String("/mirrors.json"), QLatin1String("mirrors"));

    Tavlo::openForWrite(&file);
    QTextStream stream(&file);
    dom.save(stream, 4);
    stream.flush();
    file.close();
    qCDebug(Tavlo::lcInstallerInstallLog) << "done.\n";
}

} // namespace TavloTools
