#pragma once

#include <QString>
#include <QtGlobal>

namespace Wexel {
namespace PrimitiveRules {

// C conversions with fixed edges: cut toward zero, saturate, NaN gives 0.
qint32 saturate32(double v);
qint64 saturate64(double v);
quint32 saturateUnsigned32(double v);
// The low bits of a value, as the cast to the narrower type keeps them.
inline qint16 low16(qint64 v) { return qint16(quint16(quint64(v) & 0xffffu)); }
inline qint32 low32(qint64 v) { return qint32(quint32(quint64(v) & 0xffffffffu)); }
inline char low8(qint64 v) { return char(quint8(quint64(v) & 0xffu)); }

// Decimal text to int (0 when it is no number or out of range), to a
// 64-bit integer, to double (0.0 when it is no number).
int parseInt(const QString &text);
qint64 parseInt64(const QString &text);
double parseDouble(const QString &text);
// "true" in any case, else a non-zero number.
bool parseBool(const QString &text);

QString doubleText(double v);

} // namespace PrimitiveRules
} // namespace Wexel
