#ifndef WEXEL_QFLAGSDELEGATE_H
#define WEXEL_QFLAGSDELEGATE_H

// Casts a flags value to its readable text and to int.

#include "castdelegate.h"

#include <QtCore/QFlags>

namespace Wexel {

class Enum;

namespace QtWrapper {

class QFlagsCastDelegateBase : public CastDelegate
{
public:
    explicit QFlagsCastDelegateBase(const Enum *e);
    bool canCastTo(const Class *target) override;
    bool canCastFrom(const Class *) override { return false; }
    SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) override;
    SharedPtr<Object> castFrom(SharedPtr<Object>, const Class *) override { return SharedPtr<Object>(); }

protected:
    virtual int valueOf(const void *data) const = 0;

private:
    const Enum *m_enum;
};

template<typename E>
class QFlagsCastDelegate : public QFlagsCastDelegateBase
{
public:
    using QFlagsCastDelegateBase::QFlagsCastDelegateBase;

protected:
    int valueOf(const void *data) const override { return static_cast<const QFlags<E> *>(data)->toInt(); }
};

void initQFlagsDelegates();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QFLAGSDELEGATE_H
