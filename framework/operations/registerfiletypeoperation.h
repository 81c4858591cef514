#ifndef REGISTERFILETYPEOPERATION_H
#define REGISTERFILETYPEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// File type registration has no counterpart on this platform: both steps fail.
class RegisterFileTypeOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT

public:
    explicit RegisterFileTypeOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // REGISTERFILETYPEOPERATION_H
