#ifndef MKDIROPERATION_H
#define MKDIROPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace LumoUpdater {

// Creates a directory with its missing parents; undo removes what it created
// (with "forceremoval" also the files in it, with "uninstall-only" the whole
// argument path).
class MkdirOperation : public UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(LumoUpdater::MkdirOperation)

public:
    explicit MkdirOperation(Tavlo::AbstractPackageManager *core = nullptr);
    ~MkdirOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace LumoUpdater

#endif // MKDIROPERATION_H
