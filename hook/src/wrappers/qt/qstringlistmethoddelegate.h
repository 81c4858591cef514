#ifndef WEXEL_QSTRINGLISTMETHODDELEGATE_H
#define WEXEL_QSTRINGLISTMETHODDELEGATE_H

// Qt's string-list operations on the script class "QStringList".

#include "staticmethoddelegate.h"

namespace Wexel {
namespace QtWrapper {

class QStringListMethodDelegate : public StaticMethodDelegate
{
public:
    QStringListMethodDelegate() : StaticMethodDelegate(QStringLiteral("QStringList")) {}
    int numMethods() override;
    Method *createMethod(const Class *owner, int own, int index) override;
    SharedPtr<Object> invoke(const Class *owner, int index, void *data, void **args,
                             const Class *returnType) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QSTRINGLISTMETHODDELEGATE_H
