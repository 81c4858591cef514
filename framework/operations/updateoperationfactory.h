#ifndef UPDATEOPERATIONFACTORY_H
#define UPDATEOPERATIONFACTORY_H

#include "genericfactory.h"

#include <QtCore/QString>

namespace Tavlo {
class AbstractPackageManager;
}

namespace LumoUpdater {

class UpdateOperation;

// The process-wide registry of operations by their exact, case-sensitive name.
// The caller owns what create() returns; unknown names give null.
class UpdateOperationFactory
    : public GenericFactory<UpdateOperation, QString, Tavlo::AbstractPackageManager *>
{
    Q_DISABLE_COPY(UpdateOperationFactory)

public:
    static UpdateOperationFactory &instance();

private:
    UpdateOperationFactory();
};

} // namespace LumoUpdater

#endif // UPDATEOPERATIONFACTORY_H
