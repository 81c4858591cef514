#ifndef TAVLO_TARGETPATHCHECKER_H
#define TAVLO_TARGETPATHCHECKER_H

#include <QtCore/QString>

namespace Tavlo {

// Tells whether a path that an extraction is about to write stays inside the
// canonical target directory once the links already on disk are resolved.
// The answer for a parent directory is remembered until forget() is called,
// which the extraction does after it has written anything but a plain file
// or directory, since that may have changed where a parent resolves to.
class TargetPathChecker
{
public:
    explicit TargetPathChecker(const QString &canonicalRoot);

    QString root() const { return m_root; }
    bool isInside(const QString &path);
    // For a directory entry: the disk writer follows a link that already
    // stands at the path itself, so that link must resolve inside too.
    bool isDirectoryInside(const QString &path);
    void forget();

private:
    bool isInsideRoot(const QString &cleanPath) const;
    bool resolvesInside(const QString &directory) const;

    QString m_root;
    QString m_rootPrefix;
    QString m_lastParent;
    bool m_lastParentInside = false;
};

} // namespace Tavlo

#endif // TAVLO_TARGETPATHCHECKER_H
