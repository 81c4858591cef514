#pragma once

#include "object.h"
#include "serializable.h"
#include "signature.h"

namespace Wexel {

class Class;

class Constructor : public Serializable
{
public:
    explicit Constructor(const Class *owner);
    Constructor(const Class *owner, const Signature &signature, int index);
    ~Constructor() override;

    const Class *owner() const { return m_owner; }
    const Signature &signature() const { return m_signature; }
    int index() const { return m_index; }
    // The owner builds the value with this constructor's index.
    SharedPtr<Object> construct(const ObjectList &args) const;
    QString toString() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    const Class *m_owner;
    Signature m_signature;
    int m_index;
};

} // namespace Wexel
