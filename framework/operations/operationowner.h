#ifndef OPERATIONOWNER_H
#define OPERATIONOWNER_H

#include "updateoperation.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Tavlo {

// What an operation reads of the component that declares it: its values and
// its other operations. The component implements it, so that the operations
// stand below the components.
class OperationOwner
{
public:
    virtual ~OperationOwner() = default;

    virtual QString value(const QString &key, const QString &defaultValue = QString()) const = 0;
    virtual QList<LumoUpdater::UpdateOperation *> operations(
        const QFlags<LumoUpdater::UpdateOperation::OperationGroup> &groups) const = 0;
};

} // namespace Tavlo

#endif // OPERATIONOWNER_H
