#include "minimumprogressoperation.h"

namespace Tavlo {

MinimumProgressOperation::MinimumProgressOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("MinimumProgress"));
}

void MinimumProgressOperation::backup()
{
}

bool MinimumProgressOperation::performOperation()
{
    emit progressChanged(1.0);
    return true;
}

bool MinimumProgressOperation::undoOperation()
{
    emit progressChanged(1.0);
    return true;
}

bool MinimumProgressOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
