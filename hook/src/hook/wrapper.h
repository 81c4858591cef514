#ifndef WEXEL_WRAPPER_H
#define WEXEL_WRAPPER_H

#include "object.h"

#include <QtCore/QString>

namespace Wexel {

// A toolkit's view of the application. The base finds objects through the
// inspector; a toolkit wrapper resolves its own names first.
class Wrapper
{
public:
    Wrapper() = default;
    virtual ~Wrapper() = default;
    Wrapper(const Wrapper &) = delete;
    Wrapper &operator=(const Wrapper &) = delete;

    virtual SharedPtr<Object> findObject(const QString &name) const;
};

} // namespace Wexel

#endif // WEXEL_WRAPPER_H
