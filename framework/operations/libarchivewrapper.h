#ifndef TAVLO_LIBARCHIVEWRAPPER_H
#define TAVLO_LIBARCHIVEWRAPPER_H

#include "abstractarchive.h"

namespace Tavlo {

class LibArchiveWrapperPrivate;

// The archive handle that the factory hands out. It works on one archive
// file through an embedded libarchive handler; callers see the same calls
// and signals wherever the work runs.
class LibArchiveWrapper : public AbstractArchive
{
    Q_OBJECT
    Q_DISABLE_COPY(LibArchiveWrapper)

public:
    explicit LibArchiveWrapper(const QString &filename, QObject *parent = nullptr);
    explicit LibArchiveWrapper(QObject *parent = nullptr);
    ~LibArchiveWrapper() override;

    bool open(QIODevice::OpenMode mode) override;
    void close() override;
    void setFilename(const QString &filename) override;

    QString errorString() const override;

    bool extract(const QString &dirPath) override;
    bool extract(const QString &dirPath, quint64 totalFiles) override;
    bool create(const QStringList &data) override;
    QList<ArchiveEntry> list() override;
    bool isSupported() override;

    void setCompressionLevel(CompressionLevel level) override;

public Q_SLOTS:
    void cancel() override;

private:
    void init();

    LibArchiveWrapperPrivate *const d;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEWRAPPER_H
