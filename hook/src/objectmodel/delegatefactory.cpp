#include "delegatefactory.h"

#include "class.h"

#include <QSet>

namespace Wexel {

namespace {
DelegateFactory *factory = nullptr;
}

DelegateFactory *DelegateFactory::self()
{
    if (!factory)
        factory = new DelegateFactory;
    return factory;
}

DelegateFactory::~DelegateFactory()
{
    if (factory == this)
        factory = nullptr;
    // Each delegate goes once, the replaced ones too.
    QList<Delegate *> stored = m_delegates.values();
    stored.append(QList<Delegate *>(m_replaced.begin(), m_replaced.end()));
    m_delegates.clear();
    m_replaced.clear();
    for (Delegate *d : QSet<Delegate *>(stored.begin(), stored.end()))
        delete d;
}

void DelegateFactory::addDelegate(Delegate *delegate)
{
    Delegate *&slot = m_delegates[qMakePair(int(delegate->kind()), delegate->className())];
    if (slot && slot != delegate)
        m_replaced.push_back(slot);
    slot = delegate;
}

Delegate *DelegateFactory::delegate(const QString &className, Delegate::Type kind) const
{
    return m_delegates.value(qMakePair(int(kind), className));
}

Delegate *DelegateFactory::delegate(const Class *cls, Delegate::Type kind) const
{
    for (const Class *c = cls; c; c = c->super()) {
        if (Delegate *d = delegate(c->className(), kind))
            return d;
    }
    return nullptr;
}

std::vector<Delegate *> DelegateFactory::delegatesForType(Delegate::Type kind) const
{
    std::vector<Delegate *> found;
    for (auto it = m_delegates.cbegin(); it != m_delegates.cend(); ++it) {
        if (it.key().first == int(kind))
            found.push_back(it.value());
    }
    return found;
}

} // namespace Wexel
