#ifndef FILEDOWNLOADERFACTORY_H
#define FILEDOWNLOADERFACTORY_H

#include "genericfactory.h"

#include <QtCore/QStringList>

#include <memory>

class QObject;

namespace LumoUpdater {

class FileDownloader;
class FileDownloaderFactoryPrivate;
class FileDownloaderProxyFactory;

// The process-wide registry of downloaders by URL scheme. Every downloader it
// creates gets its own copy of the proxy factory held here.
class FileDownloaderFactory : public GenericFactory<FileDownloader, QString, QObject *>
{
    Q_DISABLE_COPY(FileDownloaderFactory)

public:
    static FileDownloaderFactory &instance();
    ~FileDownloaderFactory() override;

    FileDownloader *create(const QString &scheme, QObject *parent = nullptr) const;

    static void setProxyFactory(FileDownloaderProxyFactory *factory);
    static QStringList supportedSchemes();
    static bool isSupportedScheme(const QString &scheme);

private:
    FileDownloaderFactory();

    std::unique_ptr<FileDownloaderFactoryPrivate> d;
};

} // namespace LumoUpdater

#endif // FILEDOWNLOADERFACTORY_H
