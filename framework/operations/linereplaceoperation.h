#ifndef TAVLO_LINEREPLACEOPERATION_H
#define TAVLO_LINEREPLACEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// "LineReplace": each line that, trimmed, begins with a text becomes the
// replacement line. Undo leaves the file as edited.
class LineReplaceOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::LineReplaceOperation)

public:
    explicit LineReplaceOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // TAVLO_LINEREPLACEOPERATION_H
