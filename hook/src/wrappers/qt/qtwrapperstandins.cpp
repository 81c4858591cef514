#include "qtwrapperstandins.h"

namespace Wexel {
namespace QtWrapper {

QStringList &standInCalls()
{
    static QStringList calls;
    return calls;
}

// Off unless a test asks: the recorder sees every event of the process.
bool g_keepStandInCalls = false;

void setKeepsStandInCalls(bool keep)
{
    g_keepStandInCalls = keep;
}

} // namespace QtWrapper
} // namespace Wexel
