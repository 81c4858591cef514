#ifndef WEXEL_QTWRAPPER_QOBJECTMETHODDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTMETHODDELEGATE_H

#include "staticmethoddelegate.h"

namespace Wexel {
namespace QtWrapper {

// Gives every QObject the script method setObjectName, which changes the
// name real names use.
class QObjectMethodDelegate : public StaticMethodDelegate
{
public:
    QObjectMethodDelegate() : StaticMethodDelegate(QStringLiteral("QObject")) {}

    int numMethods() override;
    Method *createMethod(const Class *owner, int own, int index) override;
    SharedPtr<Object> invoke(const Class *owner, int index, void *data, void **args,
                             const Class *returnType) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTMETHODDELEGATE_H
