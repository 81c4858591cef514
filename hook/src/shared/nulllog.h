#ifndef WEXEL_NULLLOG_H
#define WEXEL_NULLLOG_H

#include "loginterface.h"

namespace Wexel {

// A log that discards everything.
class NullLog : public LogInterface
{
public:
    void vlog(int level, const char *format, va_list args) override;

    static NullLog *self();
};

} // namespace Wexel

#endif // WEXEL_NULLLOG_H
