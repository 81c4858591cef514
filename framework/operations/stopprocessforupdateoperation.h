#ifndef STOPPROCESSFORUPDATEOPERATION_H
#define STOPPROCESSFORUPDATEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Terminates the running programs of a comma-separated list of executable
// paths, on perform and again on undo. Unlike the fake variant, which only
// reports programs that still run, this one stops them.
class StopProcessForUpdateOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::StopProcessForUpdateOperation)

public:
    static constexpr int KillTimeoutMs = 5000;

    explicit StopProcessForUpdateOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // STOPPROCESSFORUPDATEOPERATION_H
