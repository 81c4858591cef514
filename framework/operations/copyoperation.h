#ifndef COPYOPERATION_H
#define COPYOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace LumoUpdater {

// Copies a file; a file it replaces is moved aside for a rollback in this process.
class CopyOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::CopyOperation)

public:
    explicit CopyOperation(Tavlo::AbstractPackageManager *core = nullptr);
    ~CopyOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
    QDomDocument toXml() const override;

    QString sourcePath() const;
    QString destinationPath() const;
};

} // namespace LumoUpdater

#endif // COPYOPERATION_H
