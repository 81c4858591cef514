#include "argument.h"

#include "inspector.h"

namespace Wexel {

namespace {
// A parameter of a type nobody mapped is of the "undefined" class.
const Class *orUndefined(const Class *type)
{
    return type ? type : Inspector::self()->type(Inspector::Undefined);
}
}

Argument::Argument() : m_type(nullptr), m_enum(nullptr) {}

Argument::Argument(const QString &name, const Class *type, unsigned flags, int count)
    : m_name(name), m_type(orUndefined(type)), m_attribute(flags, count), m_enum(nullptr) {}

Argument::Argument(const Class *type, unsigned flags, int count)
    : Argument(QString(), type, flags, count) {}

Argument::Argument(const QString &name, const Class *type, const ObjectAttribute &attribute, const Enum *e)
    : m_name(name), m_type(orUndefined(type)), m_attribute(attribute), m_enum(e) {}

Argument::Argument(const Class *type, const ObjectAttribute &attribute)
    : Argument(QString(), type, attribute, nullptr) {}

Argument::Argument(const QString &name, const Class *type, const Enum *e, unsigned flags, int count)
    : m_name(name), m_type(orUndefined(type)), m_attribute(flags, count), m_enum(e) {}

Argument::Argument(const Class *type, const Enum *e, unsigned flags, int count)
    : Argument(QString(), type, e, flags, count) {}

Argument::Argument(const Argument &other) = default;
Argument &Argument::operator=(const Argument &other) = default;
Argument::~Argument() = default;

// The record bytes belong to the stream format.
void Argument::writeObject(QDataStream &) const {}
void Argument::readObject(QDataStream &) {}

} // namespace Wexel
