#pragma once

#include "delegate.h"

#include <QMap>
#include <QPair>

#include <vector>

namespace Wexel {

class Class;

class DelegateFactory
{
public:
    static DelegateFactory *self();
    ~DelegateFactory();

    void addDelegate(Delegate *delegate);
    Delegate *delegate(const QString &className, Delegate::Type kind) const;
    Delegate *delegate(const Class *cls, Delegate::Type kind) const;
    std::vector<Delegate *> delegatesForType(Delegate::Type kind) const;

private:
    DelegateFactory() = default;
    QMap<QPair<int, QString>, Delegate *> m_delegates;
    // Replaced ones: objects and delegates may still hold them.
    std::vector<Delegate *> m_replaced;
};

// The delegate of an interface's kind for a class, as that interface.
template<typename T>
T *getDelegate(const Class *cls)
{
    return static_cast<T *>(DelegateFactory::self()->delegate(cls, T::DelegateKind));
}

} // namespace Wexel
