#ifndef FAKESTOPPROCESSFORUPDATEOPERATION_H
#define FAKESTOPPROCESSFORUPDATEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// Stops nothing: its undo fails while one of the listed programs still runs.
class FakeStopProcessForUpdateOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT

public:
    explicit FakeStopProcessForUpdateOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
};

} // namespace Tavlo

#endif // FAKESTOPPROCESSFORUPDATEOPERATION_H
