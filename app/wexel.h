#ifndef WEXEL_H
#define WEXEL_H

// The test hook's attach point. The hook is not linked into this build yet,
// so no test runner can attach.
namespace Wexel {

inline bool allowAttaching(unsigned short port)
{
    Q_UNUSED(port)
    return false;
}

} // namespace Wexel

#endif // WEXEL_H
