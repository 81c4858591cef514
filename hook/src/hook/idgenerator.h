#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace Wexel {

// The ids of snapshot elements: a process-wide counter in hexadecimal that
// each snapshot restarts from the same value, so an unchanged tree gets the
// same ids every time.
class IdGenerator
{
public:
    IdGenerator();
    virtual ~IdGenerator();
    virtual QString getID();
    virtual void reset();

    // Made on first use.
    static IdGenerator *instance();
    // The time of the process's first call, in milliseconds since the epoch.
    static quint64 randomOffset();

private:
    quint64 m_counter;
};

} // namespace Wexel
