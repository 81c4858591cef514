/*
 * Copies a configuration file, then edits the copy as a DOM tree in memory and writes it back; the
 * source is only read. trimmedCopy() does the work for both public copy functions, which differ
 * only in whether files named by elements are copied too. Elements are removed before that step,
 * so a file named only inside a removed element is not copied. A parse failure throws after the
 * plain copy was made, so the untrimmed target stays on disk.
 */
#include "configurationcopy.h"

#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace Tavlo {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Tavlo", text);
}

// Backslash, slash, dot and colon each become an underscore, which turns a path into a single file
// name without directories.
const QRegularExpression &flattenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\\\|/|\\.|:"));
    return pattern;
}

bool hasElementChildren(const QDomElement &element)
{
    return !element.firstChildElement().isNull();
}

} // namespace

// Walks the tree depth first. With sourceDir "/src" and a leaf text of "icons/app.png",
// "/src/icons/app.png" is copied to "icons_app_png" in targetDir and the leaf's text becomes
// "icons_app_png". An absolute path in the text is used as it stands, without sourceDir.
void copyConfigChildElements(QDomDocument &dom, const QDomNodeList &objects,
                             const QString &sourceDir, const QString &targetDir)
{
    for (int i = 0; i < objects.length(); ++i) {
        QDomElement element = objects.at(i).toElement();
        if (element.isNull())
            continue;

        copyConfigChildElements(dom, element.childNodes(), sourceDir, targetDir);

        // Only a leaf names a file; rewriting a parent would drop its first child element.
        if (hasElementChildren(element))
            continue;

        const QString text = element.text();
        const QFileInfo file(QDir(sourceDir), text);
        // Texts that name no existing file, such as a title or a version, keep their value;
        // directories are left alone as well.
        if (text.isEmpty() || !file.exists() || file.isDir())
            continue;

        const QString flattened = QString(text).replace(flattenPattern(), QStringLiteral("_"));
        const QString targetPath = targetDir + QLatin1Char('/') + flattened;
        // Only the leaf's own text node is swapped, so the node list being iterated keeps its
        // length and order.
        element.replaceChild(dom.createTextNode(flattened), element.firstChild());

        if (!QFile::copy(file.absoluteFilePath(), targetPath)) {
            throw Error(tr("Cannot copy file \"%1\" to \"%2\".")
                            .arg(file.absoluteFilePath(), targetPath));
        }
    }
}

namespace {

void trimmedCopy(const QString &source, const QString &target,
                 const QStringList &elementsToRemove, bool copyNamedFiles)
{
    qCDebug(lcDeveloperBuild) << "Copying configuration file and associated data.";

    const QString targetDir = QFileInfo(target).absolutePath();
    if (!QDir(targetDir).exists() && !QDir().mkpath(targetDir))
        throw Error(tr("Cannot create directory \"%1\".").arg(targetDir));

    QFile sourceFile(source);
    // QFile::copy() does not overwrite, so the target must not exist yet.
    if (!sourceFile.copy(target)) {
        throw Error(tr("Cannot copy file \"%1\" to \"%2\": %3")
                        .arg(source, target, sourceFile.errorString()));
    }

    QFile configXml(target);
    // The copy starts with the source's permissions, which may be read-only, so this has to come
    // before it is reopened for writing.
    setDefaultFilePermissions(&configXml, RegularFile);

    QDomDocument dom;
    openForRead(&configXml);
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    const bool parsed = dom.setContent(&configXml, &errorMessage, &errorLine, &errorColumn);
    configXml.close();
    // Writing back an unparsable file would leave an empty configuration behind.
    if (!parsed) {
        throw Error(tr("Cannot parse configuration file \"%1\": %2 (line %3, column %4).")
                        .arg(QDir::toNativeSeparators(source), errorMessage)
                        .arg(errorLine)
                        .arg(errorColumn));
    }

    for (const QString &tagName : elementsToRemove) {
        // The node list follows the document, so removing while indexing it would skip entries:
        // with two matches, removing index 0 moves the second one there and index 1 finds nothing.
        // The matches are therefore collected first and removed afterwards.
        const QDomNodeList found = dom.elementsByTagName(tagName);
        QList<QDomNode> elements;
        for (int i = 0; i < found.length(); ++i)
            elements.append(found.at(i));
        for (QDomNode &element : elements) {
            element.parentNode().removeChild(element);
            qCDebug(lcDeveloperBuild) << "Removed dom element from target file:"
                                      << element.toElement().text();
        }
    }

    if (copyNamedFiles) {
        copyConfigChildElements(dom, dom.documentElement().childNodes(),
                                QFileInfo(source).absolutePath(), targetDir);
    }

    openForWrite(&configXml);
    QTextStream stream(&configXml);
    dom.save(stream, 4);
    // The stream holds text in its own buffer, which has to reach the file before the file is
    // closed.
    stream.flush();
    configXml.close();

    qCDebug(lcDeveloperBuild) << "Finished copying configuration data.";
}

} // namespace

void trimmedCopyConfigData(const QString &source, const QString &target,
                           const QStringList &elementsToRemove)
{
    trimmedCopy(source, target, elementsToRemove, true);
}

void trimmedCopyConfigFile(const QString &source, const QString &target,
                           const QStringList &elementsToRemove)
{
    trimmedCopy(source, target, elementsToRemove, false);
}

} // namespace Tavlo
