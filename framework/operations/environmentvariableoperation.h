#ifndef ENVIRONMENTVARIABLEOPERATION_H
#define ENVIRONMENTVARIABLEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Sets a variable for the programs that later operations start; the
// installer's own environment and persistent settings stay untouched.
class EnvironmentVariableOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::EnvironmentVariableOperation)

public:
    explicit EnvironmentVariableOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // ENVIRONMENTVARIABLEOPERATION_H
