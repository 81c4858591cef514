#ifndef LUMOUPDATER_FILEDOWNLOADERPROXYFACTORY_H
#define LUMOUPDATER_FILEDOWNLOADERPROXYFACTORY_H

#include <QtNetwork/QNetworkProxyFactory>

namespace LumoUpdater {

// A proxy factory that can be copied for another network access manager,
// which takes ownership of the copy.
class FileDownloaderProxyFactory : public QNetworkProxyFactory
{
    Q_DISABLE_COPY(FileDownloaderProxyFactory)

public:
    FileDownloaderProxyFactory() = default;
    ~FileDownloaderProxyFactory() override = default;

    virtual FileDownloaderProxyFactory *clone() const = 0;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_FILEDOWNLOADERPROXYFACTORY_H
