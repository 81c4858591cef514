#ifndef TAVLO_REPLACEOPERATION_H
#define TAVLO_REPLACEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// "Replace": every occurrence of a text, or every match of a pattern, replaced
// in a whole file. Undo leaves the file as edited.
class ReplaceOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::ReplaceOperation)

public:
    explicit ReplaceOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // TAVLO_REPLACEOPERATION_H
