#include "ffile.h"

namespace Wexel {

QIODevice::OpenMode FFile::convertFlags(int flags)
{
    QIODevice::OpenMode mode = QIODevice::NotOpen;
    if (flags & ReadOnly)
        mode = QIODevice::ReadOnly;
    else if (flags & WriteOnly)
        mode = QIODevice::WriteOnly;
    else if (flags & ReadWrite)
        mode = QIODevice::ReadWrite;
    if (flags & Text)
        mode |= QIODevice::Text;
    if (flags & Append)
        mode |= QIODevice::Append;
    if (flags & Truncate)
        mode |= QIODevice::Truncate;
    return mode;
}

} // namespace Wexel
