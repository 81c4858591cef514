// The list classes the bound members take and give.

#include "wexelclass_qlist.h"
#include "wexelqtwrapper.h"

#include <QAction>
#include <QPoint>
#include <QString>
#include <QVariant>

namespace Wexel {

void Hand::wexelinit_qlist()
{
    new WexelClass_QList<int>("QList<int>");
    new WexelClass_QList<QString>("QList<QString>");
    new WexelClass_QList<QPoint>("QList<QPoint>");
    new WexelClass_QList<QObject *>("QList<QObject*>");
    new WexelClass_QList<QVariant>("QList<QVariant>");
    new WexelClass_QList<QAction *>("QList<QAction*>");
}

} // namespace Wexel
