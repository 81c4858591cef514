#include "nulllog.h"

namespace Wexel {

void NullLog::vlog(int, const char *, va_list)
{
}

NullLog *NullLog::self()
{
    static NullLog log;
    return &log;
}

} // namespace Wexel
