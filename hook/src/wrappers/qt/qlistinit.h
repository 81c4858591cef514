#ifndef WEXEL_QLISTINIT_H
#define WEXEL_QLISTINIT_H

namespace Wexel {
namespace QtWrapper {

// Makes "QList<QColor>" unless it exists, and "QStringList".
void initQListClasses();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QLISTINIT_H
