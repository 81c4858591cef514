#include "primitiverules.h"

#include <cmath>
#include <limits>

namespace Wexel {
namespace PrimitiveRules {

namespace {
template<typename I>
I saturate(double v)
{
    if (std::isnan(v))
        return 0;
    // The limits as doubles: max + 1 is exact, so compare against it.
    const double above = std::ldexp(1.0, std::numeric_limits<I>::digits);
    if (v >= above)
        return std::numeric_limits<I>::max();
    if (v <= double(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    return I(std::trunc(v));
}
}

qint32 saturate32(double v) { return saturate<qint32>(v); }
qint64 saturate64(double v) { return saturate<qint64>(v); }
quint32 saturateUnsigned32(double v) { return saturate<quint32>(v); }

int parseInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

qint64 parseInt64(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

double parseDouble(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

bool parseBool(const QString &text)
{
    return text.toLower() == QLatin1String("true") || parseInt(text) != 0;
}

QString doubleText(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace PrimitiveRules
} // namespace Wexel
