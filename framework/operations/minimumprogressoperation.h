#ifndef MINIMUMPROGRESSOPERATION_H
#define MINIMUMPROGRESSOPERATION_H

#include "updateoperation.h"

#include <QtCore/QObject>

namespace Tavlo {

// Does no work: it reports full progress, so that every component takes a
// share of the installation progress.
class MinimumProgressOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT

public:
    explicit MinimumProgressOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

signals:
    void progressChanged(double progress);
};

} // namespace Tavlo

#endif // MINIMUMPROGRESSOPERATION_H
