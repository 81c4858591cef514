#ifndef GENERICFACTORY_H
#define GENERICFACTORY_H

#include <QtCore/QHash>

// Creates products by key. Each registered class gets a creator that builds it
// from the arguments; the caller owns what create() returns.
template <typename BASE, typename IDENTIFIER = QString, typename... ARGUMENTS>
class GenericFactory
{
public:
    using FactoryFunction = BASE *(*)(ARGUMENTS...);

    virtual ~GenericFactory() = default;

    template <typename T>
    void registerProduct(const IDENTIFIER &id)
    {
        m_hash.insert(id, &GenericFactory::template create<T>);
    }

    void registerProduct(const IDENTIFIER &id, FactoryFunction function)
    {
        m_hash.insert(id, function);
    }

    bool containsProduct(const IDENTIFIER &id) const
    {
        return m_hash.contains(id);
    }

    BASE *create(const IDENTIFIER &id, ARGUMENTS... args) const
    {
        const auto it = m_hash.constFind(id);
        return it == m_hash.constEnd() ? nullptr : (*it)(args...);
    }

    template <typename T>
    static BASE *create(ARGUMENTS... args)
    {
        return new T(args...);
    }

protected:
    GenericFactory() = default;

private:
    QHash<IDENTIFIER, FactoryFunction> m_hash;
};

#endif // GENERICFACTORY_H
