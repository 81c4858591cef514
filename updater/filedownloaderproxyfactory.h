#ifndef FILEDOWNLOADERPROXYFACTORY_H
#define FILEDOWNLOADERPROXYFACTORY_H

#include <QtNetwork/QNetworkProxyFactory>

namespace LumoUpdater {

// A proxy factory that can be copied, so that every downloader owns its own.
class FileDownloaderProxyFactory : public QNetworkProxyFactory
{
public:
    ~FileDownloaderProxyFactory() override = default;
    virtual FileDownloaderProxyFactory *clone() const = 0;
};

} // namespace LumoUpdater

#endif // FILEDOWNLOADERPROXYFACTORY_H
