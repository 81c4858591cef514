#ifndef TAVLO_LICENSEREADAHEAD_H
#define TAVLO_LICENSEREADAHEAD_H

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

namespace LumoUpdater {
class Update;
}

namespace Tavlo {

// The user interface languages with the dash as separator, most preferred
// first.
QStringList uiLanguages();
// The translated names a licence file is looked for under, one list per
// user interface language, up to the first English one (the C locale's is
// "C"); each name once.
QList<QStringList> licenseNameCandidates(const QStringList &uiLanguages);
// Whether a licence file can be opened for reading (a directory passes:
// its open fails later with the reason).
bool isReadableFile(const QString &path);
// The licence file of a metadata directory that a component reads: the
// first translation found, else the file itself.
QString licenseFilePath(const QString &directory, const QString &fileName,
                        const QList<QStringList> &candidates);

// Finds the licence files of many packages on the pool while the component
// tree that needs them one by one is built: a large repository has
// thousands, and each is a path walk or more. A component asks the
// read-ahead in effect and looks for the file itself when it was not found;
// the text is read only when it is asked for.
class LicenseReadAhead
{
    Q_DISABLE_COPY(LicenseReadAhead)

public:
    explicit LicenseReadAhead(const QList<LumoUpdater::Update *> &packages);
    ~LicenseReadAhead();

    static LicenseReadAhead *current();

    // The readable file found for a licence of a metadata directory; false
    // when it was not looked for (or cannot be read).
    bool lookUp(const QString &directory, const QString &fileName, QString *path);

    struct Found
    {
        QString fileName;
        QString path;
    };

private:
    QHash<QString, int> m_indexOf;
    // Its own threads: the shared pool may hold tasks that wait for this
    // thread.
    QThreadPool m_pool;
    QFuture<QList<Found>> m_found;
    // Every result, in the packages' order, once the search has finished.
    QList<QList<Found>> m_all;
    LicenseReadAhead *m_previous;
};

} // namespace Tavlo

#endif // TAVLO_LICENSEREADAHEAD_H
