#include "humanreadablesize.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace Tavlo {

namespace {

// Filled once on first use; a function-local static is initialised exactly
// once even when several threads make the first call together.
const QStringList &sizeUnits()
{
    static const QStringList units = {
        QCoreApplication::translate("Tavlo", "bytes"),
        QCoreApplication::translate("Tavlo", "KB"),
        QCoreApplication::translate("Tavlo", "MB"),
        QCoreApplication::translate("Tavlo", "GB"),
        QCoreApplication::translate("Tavlo", "TB"),
        QCoreApplication::translate("Tavlo", "PB"),
        QCoreApplication::translate("Tavlo", "EB"),
        QCoreApplication::translate("Tavlo", "ZB"),
        QCoreApplication::translate("Tavlo", "YB"),
    };
    return units;
}

} // namespace

QString humanReadableSize(const qint64 &size, int precision)
{
    const QStringList &units = sizeUnits();
    // The magnitude as unsigned, so that the smallest qint64 has no overflow.
    const quint64 magnitude = size < 0 ? 0 - quint64(size) : quint64(size);
    double value = double(magnitude);

    int unit = 0;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        ++unit;
        value *= 0.0009765625;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', precision).arg(units.at(unit));
}

} // namespace Tavlo
