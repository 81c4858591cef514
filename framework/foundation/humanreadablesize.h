#ifndef TAVLO_HUMANREADABLESIZE_H
#define TAVLO_HUMANREADABLESIZE_H

#include <QtCore/QString>

namespace Tavlo {

QString humanReadableSize(const qint64 &size, int precision = 2);

} // namespace Tavlo

#endif // TAVLO_HUMANREADABLESIZE_H
