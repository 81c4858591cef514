#ifndef WEXEL_QSTRINGMETHODDELEGATE_H
#define WEXEL_QSTRINGMETHODDELEGATE_H

// The overloads of QString::arg on the script class "QString".

#include "staticmethoddelegate.h"

namespace Wexel {

class Signature;

namespace QtWrapper {

class QStringMethodDelegate : public StaticMethodDelegate
{
public:
    QStringMethodDelegate() : StaticMethodDelegate(QStringLiteral("QString")) {}
    int numMethods() override;
    Method *createMethod(const Class *owner, int own, int index) override;
    SharedPtr<Object> invoke(const Class *owner, int index, void *data, void **args,
                             const Class *returnType) override;
};

Method *qstringArgMethod(const Class *owner, const Signature &signature, int index);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QSTRINGMETHODDELEGATE_H
