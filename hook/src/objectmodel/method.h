#pragma once

#include "argument.h"
#include "object.h"
#include "objectlist.h"
#include "serializable.h"
#include "signature.h"

#include <QString>

namespace Wexel {

class Class;

class Method : public Serializable
{
public:
    Method(const Class *owner, const Argument &ret, const QString &name, const Signature &signature,
           bool isStatic, int index);
    ~Method() override;

    const Class *owner() const { return m_owner; }
    const Argument &returnType() const { return m_return; }
    QString name() const { return m_name; }
    const Signature &signature() const { return m_signature; }
    bool isStatic() const { return m_static; }
    int id() const { return m_index; }
    void deprecate(const QString &message) { m_deprecation = message; }
    QString deprecationMessage() const { return m_deprecation; }

    // Checks that the call may run, then lets the owner run it.
    SharedPtr<Object> invoke(SharedPtr<Object> self, const ObjectList &args) const;
    QString toString() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

protected:
    void setId(int id) { m_index = id; }

private:
    const Class *m_owner;
    Argument m_return;
    QString m_name;
    Signature m_signature;
    bool m_static;
    int m_index;
    QString m_deprecation;
};

bool verifyMethodInvocation(SharedPtr<Object> self, const Method *method);
bool verifyMethodArgumentCount(const QString &className, const Method *method, const ObjectList &args);
// Whether two argument descriptions name the same type.
bool wexelidl_compare_args(const Argument &a, const Argument &b);

} // namespace Wexel
