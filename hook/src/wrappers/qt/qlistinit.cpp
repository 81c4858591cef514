#include "qlistinit.h"

#include "inspector.h"
#include "wexelclass_qlist.h"

#include <QtGui/QColor>

namespace Wexel {
namespace QtWrapper {

void initQListClasses()
{
    if (!Inspector::self()->type(QStringLiteral("QList<QColor>")))
        new WexelClass_QList<QColor>("QList<QColor>");
    new WexelClass_QList<QString>("QStringList");
}

} // namespace QtWrapper
} // namespace Wexel
