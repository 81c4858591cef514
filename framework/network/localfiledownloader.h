#ifndef LOCALFILEDOWNLOADER_H
#define LOCALFILEDOWNLOADER_H

#include "filedownloader.h"

namespace LumoUpdater {

// Downloads from "file" URLs by copying on the thread pool.
class LocalFileDownloader : public FileDownloader
{
    Q_OBJECT
    Q_DISABLE_COPY(LocalFileDownloader)

public:
    explicit LocalFileDownloader(QObject *parent = nullptr);

    LocalFileDownloader *clone(QObject *parent = nullptr) const override;
    void reset() override;

public Q_SLOTS:
    bool doDownload(LumoUpdater::FileDownloader::DownloadType type) override;
};

} // namespace LumoUpdater

#endif // LOCALFILEDOWNLOADER_H
