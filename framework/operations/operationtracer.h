#ifndef OPERATIONTRACER_H
#define OPERATIONTRACER_H

#include "abstractoperationtracer.h"

namespace Tavlo {

// Traces a step run on its own; "Done" follows when the tracer goes out of scope.
class OperationTracer : public AbstractOperationTracer
{
public:
    explicit OperationTracer(LumoUpdater::UpdateOperation *operation);
    ~OperationTracer() override;

    void trace(const QString &state) override;
};

} // namespace Tavlo

#endif // OPERATIONTRACER_H
