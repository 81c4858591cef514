#ifndef RMDIROPERATION_H
#define RMDIROPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace LumoUpdater {

// Removes an empty directory; undo creates it again when it was removed.
class RmdirOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::RmdirOperation)

public:
    explicit RmdirOperation(Tavlo::AbstractPackageManager *core = nullptr);
    ~RmdirOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace LumoUpdater

#endif // RMDIROPERATION_H
