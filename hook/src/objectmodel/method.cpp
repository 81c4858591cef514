#include "method.h"

#include "class.h"
#include "enum.h"
#include "inspector.h"
#include "recordstream.h"

#include <QDataStream>

#include <cstdio>
#include <cstring>

namespace Wexel {

Method::Method(const Class *owner, const Argument &ret, const QString &name, const Signature &signature,
               bool isStatic, int index)
    : m_owner(owner), m_return(ret), m_name(name), m_signature(signature), m_static(isStatic), m_index(index)
{
}

Method::~Method() = default;

SharedPtr<Object> Method::invoke(SharedPtr<Object> self, const ObjectList &args) const
{
    if (!verifyMethodInvocation(self, this) || !m_owner)
        return SharedPtr<Object>();
    return m_owner->invoke(m_index, self, args, this);
}

QString Method::toString() const
{
    return m_return.typeText(true) + QLatin1Char(' ') + m_name + m_signature.toString();
}

void Method::writeObject(QDataStream &stream) const
{
    stream << m_name << RecordStream::classNameOf(m_owner);
    m_return.writeObject(stream);
    stream << qint32(m_index);
    RecordStream::writeFlag(stream, m_static);
    m_signature.writeObject(stream);
    stream << m_deprecation;
}

void Method::readObject(QDataStream &stream)
{
    QString ownerName;
    qint32 index = 0;
    stream >> m_name >> ownerName;
    m_return.readObject(stream);
    stream >> index;
    m_index = index;
    m_static = RecordStream::readFlag(stream);
    m_signature.readObject(stream);
    stream >> m_deprecation;
}

bool verifyMethodInvocation(SharedPtr<Object> self, const Method *method)
{
    if (!method)
        return false;
    Inspector *inspector = Inspector::self();
    if (!self) {
        if (method->isStatic())
            return true;
        inspector->setError(QStringLiteral("Cannot invoke non-static function %1() without a object reference")
                                .arg(method->name()));
        return false;
    }
    if (!method->isStatic() && self->isNull()) {
        inspector->setError(QStringLiteral("Cannot invoke member function %1() on null object reference")
                                .arg(method->name()));
        return false;
    }
    if (self->isInvalidated()) {
        inspector->setError(QStringLiteral("Cannot invoke member function %1() on invalidated object reference")
                                .arg(method->name()));
        return false;
    }
    return true;
}

bool verifyMethodArgumentCount(const QString &className, const Method *method, const ObjectList &args)
{
    const int expected = method->signature().size();
    if (args.size() == expected)
        return true;
    const QString text = QStringLiteral("Class::invoke %1::%2: %3 arguments expected, %4 given")
                             .arg(className).arg(method->id()).arg(expected).arg(args.size());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    Inspector::self()->setError(text);
    return false;
}

bool wexelidl_compare_args(const Argument &a, const Argument &b)
{
    const bool aPointer = a.attribute().isPointer();
    const bool bPointer = b.attribute().isPointer();
    if (a.type() == b.type()
        && (a.attribute().flags() == b.attribute().flags() || aPointer == bPointer || (aPointer && !bPointer)))
        return true;
    return a.type() && b.type() && std::strcmp(a.type()->name(), "char") == 0
        && std::strcmp(b.type()->name(), "QCString") == 0;
}

} // namespace Wexel
