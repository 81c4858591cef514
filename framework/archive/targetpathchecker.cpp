/*
 * Decides by path text first and by the disk second whether a path lies in the target. isInside()
 * resolves the parent directory and remembers that one answer, and isDirectoryInside() adds a
 * check of a link at the path itself. An empty root lets nothing in.
 */
#include "targetpathchecker.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Tavlo {

TargetPathChecker::TargetPathChecker(const QString &canonicalRoot)
    : m_root(QDir::cleanPath(canonicalRoot))
    , m_rootPrefix(m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/'))
{
}

bool TargetPathChecker::isInside(const QString &path)
{
    if (m_root.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    if (clean == m_root)
        return true;
    if (!isInsideRoot(clean))
        return false;

    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    // Entries of one folder in a row resolve it once. After forget() the remembered path is empty,
    // which no parent equals, since the shortest is "/".
    if (parentPath != m_lastParent) {
        m_lastParent = parentPath;
        m_lastParentInside = resolvesInside(parentPath);
    }
    return m_lastParentInside;
}

bool TargetPathChecker::isDirectoryInside(const QString &path)
{
    if (!isInside(path))
        return false;
    const QFileInfo info(QDir::cleanPath(path));
    // A dangling link has an empty canonical path and is therefore refused.
    return !info.isSymLink() || isInsideRoot(info.canonicalFilePath());
}

void TargetPathChecker::forget()
{
    m_lastParent.clear();
    m_lastParentInside = false;
}

bool TargetPathChecker::isInsideRoot(const QString &cleanPath) const
{
    return cleanPath == m_root || cleanPath.startsWith(m_rootPrefix);
}

bool TargetPathChecker::resolvesInside(const QString &directory) const
{
    // The nearest ancestor that is on disk (a dangling link counts) decides.
    QString current = directory;
    for (;;) {
        if (!isInsideRoot(current))
            return false;
        const QFileInfo info(current);
        // For /t/a/b with only /t/a on disk, b is missing and the canonical path of /t/a decides.
        // A dangling link stops the climb too and gives false, as it has no canonical path.
        if (info.exists() || info.isSymLink())
            return isInsideRoot(info.canonicalFilePath());
        if (current == m_root)
            return false;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return false;
        current = current.left(slash);
    }
}

} // namespace Tavlo
