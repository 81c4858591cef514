#include "method.h"

namespace Wexel {

Method::Method(const Class *owner, const Argument &ret, const QString &name, const Signature &signature,
               bool isStatic, int index)
    : m_owner(owner), m_return(ret), m_name(name), m_signature(signature), m_static(isStatic), m_index(index)
{
}

Method::~Method() = default;

void Method::writeObject(QDataStream &) const {}
void Method::readObject(QDataStream &) {}

} // namespace Wexel
