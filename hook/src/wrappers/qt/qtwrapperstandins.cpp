#include "qtwrapperstandins.h"

namespace Wexel {
namespace QtWrapper {

QStringList &standInCalls()
{
    static QStringList calls;
    return calls;
}

// Off unless a test asks: the recorder sees every event of the process.
static bool s_keepStandInCalls = false;

bool keepsStandInCalls()
{
    return s_keepStandInCalls;
}

void setKeepsStandInCalls(bool keep)
{
    s_keepStandInCalls = keep;
}

} // namespace QtWrapper
} // namespace Wexel
