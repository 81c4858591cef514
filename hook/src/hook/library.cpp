#include "library.h"

#include <QtCore/QString>

#include <dlfcn.h>

namespace Wexel {

void *Library::open(const std::string &path, int flags)
{
    if (path.empty())
        return nullptr;
    const QByteArray local = QString::fromStdString(path).toLocal8Bit();
    return dlopen(local.constData(), flags | RTLD_LAZY);
}

void *Library::resolve(void *handle, const std::string &symbol)
{
    if (!handle || symbol.empty())
        return nullptr;
    return dlsym(handle, symbol.c_str());
}

void Library::close(void *handle)
{
    if (handle)
        dlclose(handle);
}

std::string Library::lastErrorMessage()
{
    const char *error = dlerror();
    return error ? QString::fromLocal8Bit(error).toStdString() : std::string();
}

} // namespace Wexel
