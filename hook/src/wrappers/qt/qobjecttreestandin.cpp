#include "qobjecttreestandin.h"

namespace Wexel {
namespace QtWrapper {

// Stand-in: no list of top-level objects exists yet.
void QObjectHierarchyDelegate::remove_qobject(QObject *) {}

} // namespace QtWrapper
} // namespace Wexel
