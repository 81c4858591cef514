/*
 * Registers the built-in extension resources once; the helper is outside the namespaces because
 * Q_INIT_RESOURCE cannot be used inside one.
 */
#include "embeddedextensions.h"

static void initExtensionResources()
{
    Q_INIT_RESOURCE(extensions);
}

namespace Wexel {
namespace QtWrapper {

QString embeddedExtensionDirectory()
{
    static const bool registered = (initExtensionResources(), true);
    (void)registered;
    return QStringLiteral(":/wexel/lib/extensions/qt");
}

} // namespace QtWrapper
} // namespace Wexel
