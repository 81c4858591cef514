#ifndef CONCURRENTOPERATIONTRACER_H
#define CONCURRENTOPERATIONTRACER_H

#include "abstractoperationtracer.h"

namespace Tavlo {

// Traces a step that the concurrent runner starts; it does not see the end.
class ConcurrentOperationTracer : public AbstractOperationTracer
{
public:
    explicit ConcurrentOperationTracer(LumoUpdater::UpdateOperation *operation);

    void trace(const QString &state) override;
};

} // namespace Tavlo

#endif // CONCURRENTOPERATIONTRACER_H
