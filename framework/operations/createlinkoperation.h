#ifndef TAVLO_CREATELINKOPERATION_H
#define TAVLO_CREATELINKOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// "CreateLink": a symbolic link made on install and removed on uninstall.
class CreateLinkOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::CreateLinkOperation)

public:
    explicit CreateLinkOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // TAVLO_CREATELINKOPERATION_H
