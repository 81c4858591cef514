#ifndef WEXEL_QMARGINSCLASS_H
#define WEXEL_QMARGINSCLASS_H

#include "marginsclass.h"

#include <QtCore/QMargins>

namespace Wexel {
namespace QtWrapper {

// The script class "QMargins", four ints.
class QMarginsClass : public MarginsClass<QMargins, int>
{
public:
    QMarginsClass() : MarginsClass("QMargins") {}
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QMARGINSCLASS_H
