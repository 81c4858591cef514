#include "formloader.h"

#include <QtCore/QPointer>
#include <QtUiTools/QUiLoader>

namespace Tavlo {

namespace {

QPointer<QUiLoader> &registeredLoader()
{
    static QPointer<QUiLoader> loader;
    return loader;
}

std::function<QUiLoader *()> &loaderFactory()
{
    static std::function<QUiLoader *()> factory;
    return factory;
}

} // namespace

void FormLoader::setLoader(QUiLoader *loader)
{
    loaderFactory() = nullptr;
    registeredLoader() = loader;
}

void FormLoader::setLoaderFactory(const std::function<QUiLoader *()> &factory)
{
    registeredLoader() = nullptr;
    loaderFactory() = factory;
}

QUiLoader *FormLoader::loader()
{
    if (!registeredLoader() && loaderFactory())
        registeredLoader() = loaderFactory()();
    return registeredLoader().data();
}

} // namespace Tavlo
