#ifndef WEXEL_QFLAGSCLASS_H
#define WEXEL_QFLAGSCLASS_H

// Script classes of Qt flag values: "QFlag", one untyped value, and one
// "QFlags<Scope::Enum>" class per supported flag enum.

#include "class.h"

#include <QtCore/QFlags>
#include <QtCore/QString>

namespace Wexel {

class Enum;

namespace QtWrapper {

class QFlagClass : public Class
{
public:
    QFlagClass();
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Constructor *createConstructor(int index) const override;
    bool canCastTo(const Class *target, bool toPointer) const override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;
};

// What every flags class shares; the value is read and written as its 32 bits.
class QFlagsClassBase : public Class
{
public:
    QFlagsClassBase(const char *scope, const char *enumName);
    ~QFlagsClassBase() override;

    QString scopeName() const { return m_scope; }
    QString enumName() const { return m_enum; }
    // The enum as the scope class declares it, looked up now.
    const Enum *scopeEnum() const;

    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    bool canCastTo(const Class *target, bool toPointer) const override;
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;

protected:
    virtual int valueOf(const void *data) const = 0;
    virtual void *newValue(int value) const = 0;

private:
    QString m_scope;
    QString m_enum;
};

template<typename E>
class QFlagsClass : public QFlagsClassBase
{
public:
    using QFlagsClassBase::QFlagsClassBase;
    using Flags = QFlags<E>;

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override
    {
        if (attribute.isArray())
            delete[] static_cast<Flags *>(data);
        else
            delete static_cast<Flags *>(data);
    }

protected:
    int valueOf(const void *data) const override { return static_cast<const Flags *>(data)->toInt(); }
    void *newValue(int value) const override { return new Flags(Flags::fromInt(typename Flags::Int(value))); }
};

// The keys of the set bits as "Class::Key", joined by " | ".
QString qflagsEnumToString(const Enum *e, int value);

void initQFlagsClasses();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QFLAGSCLASS_H
