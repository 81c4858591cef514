#include "filedownloaderfactory.h"

#include "filedownloaderproxyfactory.h"
#include "globals.h"
#include "localfiledownloader.h"

#include <QtNetwork/QSslSocket>

namespace LumoUpdater {

class FileDownloaderFactoryPrivate
{
public:
    QStringList m_supportedSchemes;
    std::unique_ptr<FileDownloaderProxyFactory> m_proxyFactory;
};

FileDownloaderFactory &FileDownloaderFactory::instance()
{
    static FileDownloaderFactory factory;
    return factory;
}

FileDownloaderFactory::FileDownloaderFactory()
    : d(std::make_unique<FileDownloaderFactoryPrivate>())
{
    registerProduct<LocalFileDownloader>(QLatin1String("file"));
    d->m_supportedSchemes << QLatin1String("file");
}

FileDownloaderFactory::~FileDownloaderFactory() = default;

FileDownloader *FileDownloaderFactory::create(const QString &scheme, QObject *parent) const
{
    FileDownloader *downloader = GenericFactory::create(scheme, parent);
    if (downloader && d->m_proxyFactory) {
        downloader->setScheme(scheme);
        downloader->setProxyFactory(d->m_proxyFactory->clone());
    }
    return downloader;
}

void FileDownloaderFactory::setProxyFactory(FileDownloaderProxyFactory *factory)
{
    instance().d->m_proxyFactory.reset(factory);
}

QStringList FileDownloaderFactory::supportedSchemes()
{
    return instance().d->m_supportedSchemes;
}

bool FileDownloaderFactory::isSupportedScheme(const QString &scheme)
{
    return instance().d->m_supportedSchemes.contains(scheme, Qt::CaseInsensitive);
}

} // namespace LumoUpdater
