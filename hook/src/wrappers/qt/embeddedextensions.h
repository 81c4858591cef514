#ifndef WEXEL_EMBEDDEDEXTENSIONS_H
#define WEXEL_EMBEDDEDEXTENSIONS_H

#include <QtCore/QString>

namespace Wexel {
namespace QtWrapper {

// The resource directory of the descriptors built into the hook; its
// resources are registered on the first call, as a static hook needs.
QString embeddedExtensionDirectory();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_EMBEDDEDEXTENSIONS_H
