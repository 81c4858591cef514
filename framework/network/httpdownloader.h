#ifndef HTTPDOWNLOADER_H
#define HTTPDOWNLOADER_H

#include "filedownloader.h"

namespace LumoUpdater {

// Downloads from "ftp", "http" and "https" URLs with the network download task.
class HttpDownloader : public FileDownloader
{
    Q_OBJECT
    Q_DISABLE_COPY(HttpDownloader)

public:
    explicit HttpDownloader(QObject *parent = nullptr);

    HttpDownloader *clone(QObject *parent = nullptr) const override;
    void reset() override;

public Q_SLOTS:
    bool doDownload(LumoUpdater::FileDownloader::DownloadType type) override;
};

} // namespace LumoUpdater

#endif // HTTPDOWNLOADER_H
