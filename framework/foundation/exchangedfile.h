#ifndef TAVLO_EXCHANGEDFILE_H
#define TAVLO_EXCHANGEDFILE_H

#include <QtCore/QByteArray>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class ExchangedFilePrivate;

// A file written whole again and again, each write put in place at once:
// the bytes go into a second file beside it, which then trades places with
// it and so keeps the previous bytes. The write after next then rewrites
// only what changed since, where a committed file writes everything anew.
// Where the exchange is not possible (or while a route of other rights is
// active) every write is a committed file's.
class ExchangedFile
{
    Q_DISABLE_COPY(ExchangedFile)
    Q_DECLARE_PRIVATE(ExchangedFile)

public:
    explicit ExchangedFile(const QString &fileName);
    // Removes the second file.
    ~ExchangedFile();

    // changedFrom is the first offset at which the bytes differ from those
    // of the last successful write through this object. A failed write
    // leaves the file as it was.
    bool write(const QByteArray &bytes, qsizetype changedFrom);
    QString fileName() const;
    QString errorString() const;

private:
    QScopedPointer<ExchangedFilePrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_EXCHANGEDFILE_H
