#ifndef CONSUMEOUTPUTOPERATION_H
#define CONSUMEOUTPUTOPERATION_H

#include "updateoperation.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

// Runs a program and keeps what it writes to standard output, trimmed, in
// an installer value. A program that writes nothing is tried three times.
class ConsumeOutputOperation : public LumoUpdater::UpdateOperation
{
    Q_DECLARE_TR_FUNCTIONS(Tavlo::ConsumeOutputOperation)

public:
    static constexpr int Attempts = 3;
    static constexpr int FinishWaitMs = 10000;
    static constexpr int PauseMs = 500;

    explicit ConsumeOutputOperation(AbstractPackageManager *core = nullptr);

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;

    // Tests shorten the waits.
    void setWaits(int finishWaitMs, int pauseMs);

private:
    int m_finishWaitMs = FinishWaitMs;
    int m_pauseMs = PauseMs;
};

} // namespace Tavlo

#endif // CONSUMEOUTPUTOPERATION_H
