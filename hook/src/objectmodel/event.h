#pragma once

#include "object.h"
#include "serializable.h"
#include "signature.h"

#include <QString>

namespace Wexel {

class Class;

class Event : public Serializable
{
public:
    Event(const Class *c, const QString &name, const Signature &signature, bool isStatic, int index);
    ~Event() override;

    const Class *eventClass() const { return m_class; }
    QString name() const { return m_name; }
    const Signature &signature() const { return m_signature; }
    bool isStatic() const { return m_static; }
    int index() const { return m_index; }
    void sendEvent(SharedPtr<Object> object, const ObjectList &arguments) const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    const Class *m_class;
    QString m_name;
    Signature m_signature;
    bool m_static;
    int m_index;
};

} // namespace Wexel
