#ifndef MOVEOPERATION_H
#define MOVEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace LumoUpdater {

// Moves a file by copying it and deleting the source, so it works across
// file systems; a file it replaces is moved aside first.
class MoveOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::MoveOperation)

public:
    explicit MoveOperation(Tavlo::AbstractPackageManager *core = nullptr);
    ~MoveOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace LumoUpdater

#endif // MOVEOPERATION_H
