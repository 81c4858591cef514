#include "signature.h"

#include "recordstream.h"

#include <QDataStream>
#include <QStringList>

namespace Wexel {

Signature::Signature() = default;

Signature::Signature(const Argument &a)
{
    append(a);
}

Signature::Signature(const Argument &a, const Argument &b)
{
    append(a);
    append(b);
}

Signature::Signature(const Argument &a1, const Argument &a2, const Argument &a3,
                     const Argument &a4, const Argument &a5, const Argument &a6,
                     const Argument &a7, const Argument &a8, const Argument &a9,
                     const Argument &a10, const Argument &a11, const Argument &a12,
                     const Argument &a13, const Argument &a14, const Argument &a15,
                     const Argument &a16)
{
    for (const Argument *a : {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11,
                              &a12, &a13, &a14, &a15, &a16}) {
        if (!a->isFiller())
            append(*a);
    }
}

Signature::Signature(const Signature &other) : FList<Argument>(other), Serializable() {}

Signature &Signature::operator=(const Signature &other)
{
    FList<Argument>::operator=(other);
    return *this;
}

Signature::~Signature() = default;

QString Signature::toString() const
{
    QStringList parts;
    for (const Argument &a : *this)
        parts.append(a.parameterText());
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void Signature::writeObject(QDataStream &stream) const
{
    stream << qint32(count());
    for (const Argument &a : *this)
        a.writeObject(stream);
}

// Appends to the arguments already there.
void Signature::readObject(QDataStream &stream)
{
    qint32 n = 0;
    stream >> n;
    for (qint32 i = 0; i < n && RecordStream::more(stream); ++i) {
        Argument a;
        a.readObject(stream);
        append(a);
    }
}

} // namespace Wexel
