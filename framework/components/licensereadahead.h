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
// user interface language, up to the first English one.
QList<QStringList> licenseNameCandidates(const QStringList &uiLanguages);
// The licence file of a metadata directory that a component reads: the
// first translation found, else the file itself.
QString licenseFilePath(const QString &directory, const QString &fileName,
                        const QList<QStringList> &candidates);

// Reads the licence texts of many packages on the pool while the component
// tree that needs them one by one is built: each is one open and read, and
// a large repository has thousands. A component asks the read-ahead in
// effect and reads the file itself when it was not read.
class LicenseReadAhead
{
    Q_DISABLE_COPY(LicenseReadAhead)

public:
    explicit LicenseReadAhead(const QList<LumoUpdater::Update *> &packages);
    ~LicenseReadAhead();

    static LicenseReadAhead *current();

    // The text read for a licence of a metadata directory; false when it
    // was not read ahead (or could not be opened).
    bool lookUp(const QString &directory, const QString &fileName, QString *text);

    struct Text
    {
        QString fileName;
        QString text;
    };

private:
    QHash<QString, int> m_indexOf;
    // Its own threads: the shared pool may hold tasks that wait for this
    // thread.
    QThreadPool m_pool;
    QFuture<QList<Text>> m_texts;
    LicenseReadAhead *m_previous;
};

} // namespace Tavlo

#endif // TAVLO_LICENSEREADAHEAD_H
