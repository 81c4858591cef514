#ifndef TAVLO_OBSERVER_H
#define TAVLO_OBSERVER_H

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Tavlo {

// Something whose progress can be shown as a percentage and a text.
class Observer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Observer)

public:
    Observer() = default;
    ~Observer() override = default;

    virtual int progressValue() const = 0;
    virtual QString progressText() const = 0;
};

} // namespace Tavlo

#endif // TAVLO_OBSERVER_H
