#ifndef WEXEL_QMARGINSFCLASS_H
#define WEXEL_QMARGINSFCLASS_H

#include "marginsclass.h"

#include <QtCore/QMargins>

namespace Wexel {
namespace QtWrapper {

// The script class "QMarginsF", four doubles; isNull is Qt's fuzzy test.
class QMarginsFClass : public MarginsClass<QMarginsF, double>
{
public:
    QMarginsFClass() : MarginsClass("QMarginsF") {}
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QMARGINSFCLASS_H
