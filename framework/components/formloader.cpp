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

} // namespace

void FormLoader::setLoader(QUiLoader *loader)
{
    registeredLoader() = loader;
}

QUiLoader *FormLoader::loader()
{
    return registeredLoader().data();
}

} // namespace Tavlo
