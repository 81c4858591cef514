#include "registerfiletypeoperation.h"

namespace Tavlo {

RegisterFileTypeOperation::RegisterFileTypeOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("RegisterFileType"));
}

void RegisterFileTypeOperation::backup()
{
}

bool RegisterFileTypeOperation::performOperation()
{
    setError(UserDefinedError, tr("Registering file types is only supported on Windows."));
    return false;
}

// Nothing was registered, so there is nothing to undo; a failing undo would
// only stop every rollback at a question.
bool RegisterFileTypeOperation::undoOperation()
{
    return true;
}

bool RegisterFileTypeOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
