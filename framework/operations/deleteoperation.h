#ifndef DELETEOPERATION_H
#define DELETEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace LumoUpdater {

// Deletes a file after copying it aside for a rollback in this process.
class DeleteOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::DeleteOperation)

public:
    explicit DeleteOperation(Tavlo::AbstractPackageManager *core = nullptr);
    ~DeleteOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
    QDomDocument toXml() const override;
};

} // namespace LumoUpdater

#endif // DELETEOPERATION_H
