#ifndef TAVLO_LINK_H
#define TAVLO_LINK_H

#include <QtCore/QString>

namespace Tavlo {

// A symbolic link by its path. Failures are only logged: callers decide by
// asking exists() afterwards.
class Link
{
public:
    explicit Link(const QString &path);

    // Creates the missing parent directories of linkPath, then the link,
    // whose content is always the absolute target path.
    static Link create(const QString &linkPath, const QString &targetPath);

    QString path() const { return m_path; }

    bool exists() const;
    bool remove();
    QString targetPath() const;
    bool targetExists() const;
    bool isValid() const;

private:
    QString m_path;
};

Link createLnSymlink(const QString &linkPath, const QString &targetPath);
bool removeLnSymlink(const QString &path);

} // namespace Tavlo

#endif // TAVLO_LINK_H
