/*
 * Maps URL schemes to the downloader classes that serve them and hands out new downloaders by
 * scheme. The single instance registers its schemes when it is first used, and the static methods
 * work on that same instance. A proxy factory set here is cloned into each downloader created
 * afterwards; those that already exist keep what they have.
 */
#include "filedownloaderfactory.h"

#include "filedownloaderproxyfactory.h"
#include "globals.h"
#include "httpdownloader.h"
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
    // Registers the creator and lists the scheme in one step, so that isSupportedScheme agrees
    // with what can be created.
    const auto add = [this](const QString &scheme, FactoryFunction creator) {
        registerProduct(scheme, creator);
        d->m_supportedSchemes << scheme;
    };
    add(QLatin1String("file"), &GenericFactory::create<LocalFileDownloader>);
    add(QLatin1String("ftp"), &GenericFactory::create<HttpDownloader>);
    add(QLatin1String("http"), &GenericFactory::create<HttpDownloader>);
    // Without SSL support https stays unlisted, and isSupportedScheme answers false for it.
    if (QSslSocket::supportsSsl()) {
        add(QLatin1String("https"), &GenericFactory::create<HttpDownloader>);
    } else {
        qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot register file downloader for https protocol: "
                                                   "QSslSocket::supportsSsl() returns false";
    }
}

FileDownloaderFactory::~FileDownloaderFactory() = default;

FileDownloader *FileDownloaderFactory::create(const QString &scheme, QObject *parent) const
{
    FileDownloader *downloader = GenericFactory::create(scheme, parent);
    if (downloader && d->m_proxyFactory) {
        downloader->setScheme(scheme);
        // The downloader takes ownership of what it is given, so it must get a clone and not the
        // factory kept here.
        downloader->setProxyFactory(d->m_proxyFactory->clone());
    }
    return downloader;
}

// Takes ownership and deletes the previous factory.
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
