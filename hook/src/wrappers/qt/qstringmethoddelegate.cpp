#include "qstringmethoddelegate.h"

#include "class.h"
#include "method.h"
#include "qtarguments.h"

#include <QtCore/QList>

namespace Wexel {
namespace QtWrapper {

namespace {
enum Family { Int64Value, LongValue, IntValue, DoubleValue, CharValue, QCharValue, QStringValue, TwoStrings,
              ThreeStrings };

struct Overload
{
    Family family;
    int count; // declared arguments
};

// In method-number order: each value family from all arguments down to one.
const Overload overloads[] = {
    {Int64Value, 4}, {Int64Value, 3}, {Int64Value, 2}, {Int64Value, 1},
    {LongValue, 4},  {LongValue, 3},  {LongValue, 2},  {LongValue, 1},
    {IntValue, 4},   {IntValue, 3},   {IntValue, 2},   {IntValue, 1},
    {DoubleValue, 5}, {DoubleValue, 4}, {DoubleValue, 3}, {DoubleValue, 2}, {DoubleValue, 1},
    {CharValue, 3},  {CharValue, 2},  {CharValue, 1},
    {QCharValue, 3}, {QCharValue, 2}, {QCharValue, 1},
    {QStringValue, 3}, {QStringValue, 2}, {QStringValue, 1},
    {TwoStrings, 2}, {ThreeStrings, 3},
};
constexpr int NumMethods = int(sizeof(overloads) / sizeof(overloads[0]));

Argument valueArgument(Family family)
{
    const QString a = QStringLiteral("a");
    switch (family) {
    case Int64Value: return int64Arg(a);
    case LongValue: return longArg(a);
    case IntValue: return intArg(a);
    case DoubleValue: return doubleArg(a);
    case CharValue: return charArg(a, 0);
    case QCharValue: return qcharArg(a, 0);
    default: return qstringConstRefArg(a);
    }
}

QList<Argument> arguments(const Overload &o)
{
    QList<Argument> all;
    if (o.family == TwoStrings || o.family == ThreeStrings) {
        for (int k = 1; k <= o.count; ++k)
            all << qstringConstRefArg(QStringLiteral("a%1").arg(k));
        return all;
    }
    all << valueArgument(o.family) << intArg(QStringLiteral("fieldWidth"));
    if (o.family <= IntValue)
        all << intArg(QStringLiteral("base"));
    else if (o.family == DoubleValue)
        all << charArg(QStringLiteral("format"), 0) << intArg(QStringLiteral("precision"));
    all << qcharArg(QStringLiteral("fillChar"), 0);
    return all.mid(0, o.count);
}

Signature signatureOf(const QList<Argument> &a)
{
    switch (a.size()) {
    case 1: return Signature(a[0]);
    case 2: return Signature(a[0], a[1]);
    case 3: return Signature(a[0], a[1], a[2]);
    case 4: return Signature(a[0], a[1], a[2], a[3]);
    default: return Signature(a[0], a[1], a[2], a[3], a[4]);
    }
}

template<typename T>
T at(void **args, int k, int count, T fallback)
{
    return k < count ? *static_cast<const T *>(args[k]) : fallback;
}

char firstByte(void **args, int k, int count, char fallback)
{
    return k < count ? *static_cast<const char *>(args[k]) : fallback;
}

QString filled(const QString &s, const Overload &o, void **args)
{
    const int n = o.count;
    const int width = at<int>(args, 1, n, 0);
    const QChar blank(QLatin1Char(' '));
    switch (o.family) {
    case Int64Value:
        return s.arg(at<qlonglong>(args, 0, n, 0), width, at<int>(args, 2, n, 10), at<QChar>(args, 3, n, blank));
    case LongValue:
        return s.arg(at<long>(args, 0, n, 0), width, at<int>(args, 2, n, 10), at<QChar>(args, 3, n, blank));
    case IntValue:
        return s.arg(at<int>(args, 0, n, 0), width, at<int>(args, 2, n, 10), at<QChar>(args, 3, n, blank));
    case DoubleValue:
        return s.arg(at<double>(args, 0, n, 0), width, firstByte(args, 2, n, 'g'), at<int>(args, 3, n, -1),
                     at<QChar>(args, 4, n, blank));
    case CharValue:
        return s.arg(QLatin1Char(firstByte(args, 0, n, 0)), width, at<QChar>(args, 2, n, blank));
    case QCharValue:
        return s.arg(at<QChar>(args, 0, n, QChar()), width, at<QChar>(args, 2, n, blank));
    case QStringValue:
        return s.arg(*static_cast<const QString *>(args[0]), width, at<QChar>(args, 2, n, blank));
    case TwoStrings:
        return s.arg(*static_cast<const QString *>(args[0]), *static_cast<const QString *>(args[1]));
    default:
        return s.arg(*static_cast<const QString *>(args[0]), *static_cast<const QString *>(args[1]),
                     *static_cast<const QString *>(args[2]));
    }
}
}

Method *qstringArgMethod(const Class *owner, const Signature &signature, int index)
{
    return new Method(owner, qstringArg(QString(), 0), QStringLiteral("arg"), signature, false, index);
}

int QStringMethodDelegate::numMethods()
{
    return NumMethods;
}

Method *QStringMethodDelegate::createMethod(const Class *owner, int own, int index)
{
    if (own < 0 || own >= NumMethods)
        return nullptr;
    return qstringArgMethod(owner, signatureOf(arguments(overloads[own])), index);
}

SharedPtr<Object> QStringMethodDelegate::invoke(const Class *, int index, void *data, void **args,
                                                const Class *returnType)
{
    const auto *s = static_cast<const QString *>(data);
    if (!s || !returnType || index < 0 || index >= NumMethods)
        return SharedPtr<Object>();
    const Overload &o = overloads[index];
    for (int k = 0; k < o.count; ++k) {
        if (!args || !args[k])
            return SharedPtr<Object>();
    }
    SharedPtr<Object> result = returnType->wrap(new QString(filled(*s, o, args)), ObjectAttribute::Value());
    result->setAutoDelete(true);
    return result;
}

} // namespace QtWrapper
} // namespace Wexel
