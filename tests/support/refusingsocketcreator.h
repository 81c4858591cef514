#ifndef TAVLO_TESTS_REFUSINGSOCKETCREATOR_H
#define TAVLO_TESTS_REFUSINGSOCKETCREATOR_H

// Refuses one address family with EAFNOSUPPORT, as a kernel without it does.
// Installed for the hook's sockets for its lifetime.

#include "fsocket.h"

#include <sys/socket.h>

#include <cerrno>

class RefusingSocketCreator : public FSocketCreator
{
public:
    explicit RefusingSocketCreator(int family) : m_family(family) { FSocketCreator::setCurrent(this); }
    ~RefusingSocketCreator() override { FSocketCreator::setCurrent(nullptr); }

    int createSocket(int family, int type, int protocol) override
    {
        if (family == m_family) {
            errno = EAFNOSUPPORT;
            return -1;
        }
        return ::socket(family, type, protocol);
    }

private:
    int m_family;
};

#endif // TAVLO_TESTS_REFUSINGSOCKETCREATOR_H
