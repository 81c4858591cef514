#ifndef WEXEL_LOGINTERFACE_H
#define WEXEL_LOGINTERFACE_H

#include <cstdarg>

namespace Wexel {

// A levelled log sink. A lower level is more important: a log writes a
// message when its own level is at least the message's.
class LogInterface
{
public:
    virtual ~LogInterface();
    virtual void log(int level, const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    virtual void vlog(int level, const char *format, va_list args) = 0;
};

} // namespace Wexel

#endif // WEXEL_LOGINTERFACE_H
