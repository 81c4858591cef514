#ifndef TAVLO_DIRECTORYUTILS_H
#define TAVLO_DIRECTORYUTILS_H

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

void copyDirectoryContents(const QString &sourceDir, const QString &targetDir);
void moveDirectoryContents(const QString &sourceDir, const QString &targetDir);

void removeFiles(const QString &path, bool ignore);
void removeDirectory(const QString &path, bool ignore);
void removeDirectoryThreaded(const QString &path, bool ignore);

// Deletes the paths it still holds when it goes out of scope.
class TempPathDeleter
{
public:
    explicit TempPathDeleter(const QStringList &paths = QStringList());
    explicit TempPathDeleter(const QString &path);
    ~TempPathDeleter();

    void add(const QString &path);
    void add(const QStringList &paths);

    QStringList paths() const;

    void releaseAndDelete(const QString &path);
    void releaseAndDeleteAll();

private:
    Q_DISABLE_COPY(TempPathDeleter)
    QSet<QString> m_paths;
};

} // namespace Tavlo

#endif // TAVLO_DIRECTORYUTILS_H
