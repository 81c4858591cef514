#ifndef SELFRESTARTOPERATION_H
#define SELFRESTARTOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Asks the maintenance tool to start itself again when it exits.
class SelfRestartOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::SelfRestartOperation)

public:
    explicit SelfRestartOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // SELFRESTARTOPERATION_H
