#ifndef ABSTRACTOPERATIONTRACER_H
#define ABSTRACTOPERATIONTRACER_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace LumoUpdater {
class UpdateOperation;
}

namespace Tavlo {

// Writes one operation step to the installation log. Operations named
// "MinimumProgress" are never traced.
class AbstractOperationTracer
{
    Q_DISABLE_COPY(AbstractOperationTracer)

public:
    explicit AbstractOperationTracer(LumoUpdater::UpdateOperation *operation);
    virtual ~AbstractOperationTracer() = default;

    virtual void trace(const QString &state) = 0;

protected:
    // Writes the step line and the argument line; does nothing when untraced.
    bool traceStep(const QString &format, const QString &state);

    LumoUpdater::UpdateOperation *m_operation = nullptr;
};

} // namespace Tavlo

#endif // ABSTRACTOPERATIONTRACER_H
