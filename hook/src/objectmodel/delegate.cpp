#include "delegate.h"

#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"

namespace Wexel {

Delegate::Delegate(const QString &className, Type kind) : m_className(className), m_kind(kind)
{
    DelegateFactory::self()->addDelegate(this);
}

Delegate::~Delegate() = default;

Delegate *Delegate::super()
{
    if (m_superResolved)
        return m_super;
    m_superResolved = true;
    for (const Class *c = Inspector::self()->type(m_className); c; c = c->super()) {
        Delegate *d = DelegateFactory::self()->delegate(c->className(), m_kind);
        if (d && d != this) {
            m_super = d;
            break;
        }
    }
    return m_super;
}

} // namespace Wexel
