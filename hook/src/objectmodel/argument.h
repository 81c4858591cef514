#pragma once

#include "objectattribute.h"
#include "serializable.h"

#include <QString>

namespace Wexel {

class Class;
class Enum;

// One parameter, return value or property type: its class, how the value is
// held, and its enum when it is one.
class Argument : public Serializable
{
public:
    Argument();
    Argument(const QString &name, const Class *type, unsigned flags, int count);
    Argument(const Class *type, unsigned flags, int count);
    Argument(const QString &name, const Class *type, const ObjectAttribute &attribute, const Enum *e);
    Argument(const Class *type, const ObjectAttribute &attribute);
    Argument(const QString &name, const Class *type, const Enum *e, unsigned flags, int count);
    Argument(const Class *type, const Enum *e, unsigned flags, int count);
    Argument(const Argument &other);
    Argument &operator=(const Argument &other);
    ~Argument() override;

    QString name() const { return m_name; }
    const Class *type() const { return m_type; }
    const ObjectAttribute &attribute() const { return m_attribute; }
    const Enum *enumerator() const { return m_enum; }
    bool isFiller() const { return !m_type; }
    // The type as a return value or property shows it ("const QString&");
    // empty without a class.
    QString typeText(bool withEnum) const;
    // The type and name as a parameter shows them ("QWidget * const w").
    QString parameterText() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;

private:
    QString m_name;
    const Class *m_type;
    ObjectAttribute m_attribute;
    const Enum *m_enum;
};

} // namespace Wexel
