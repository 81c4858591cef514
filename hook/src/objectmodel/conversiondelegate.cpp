#include "conversiondelegate.h"

namespace Wexel {

QString ConversionDelegate::toString(SharedPtr<Object>) { return QString(); }
int ConversionDelegate::toInteger(SharedPtr<Object>) { return 0; }
long long ConversionDelegate::toInt64(SharedPtr<Object> object) { return toInteger(object); }
double ConversionDelegate::toDouble(SharedPtr<Object>) { return 0.0; }
bool ConversionDelegate::toBoolean(SharedPtr<Object>) { return false; }
void ConversionDelegate::fromString(const QString &, SharedPtr<Object>) {}
void ConversionDelegate::fromInteger(int, SharedPtr<Object>) {}
void ConversionDelegate::fromInt64(long long value, SharedPtr<Object> object)
{
    fromInteger(int(value), object);
}
void ConversionDelegate::fromDouble(double, SharedPtr<Object>) {}
void ConversionDelegate::fromBoolean(bool, SharedPtr<Object>) {}

} // namespace Wexel
