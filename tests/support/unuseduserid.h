#ifndef TAVLO_TESTS_UNUSEDUSERID_H
#define TAVLO_TESTS_UNUSEDUSERID_H

#include <pwd.h>
#include <sys/types.h>

namespace TestSupport {

// A user id that no account has, from 40000 up: "another user" for a case
// that root runs, with nothing of the machine's to clean up afterwards.
inline uid_t unusedUserId()
{
    uid_t uid = 40000;
    while (::getpwuid(uid))
        ++uid;
    return uid;
}

} // namespace TestSupport

#endif // TAVLO_TESTS_UNUSEDUSERID_H
