#include "descriptortransfer.h"

#include <QtCore/QList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace DescriptorTransfer {

namespace {

constexpr char Marker = 'F';
// Room for more than one, so that a second descriptor is seen and closed
// instead of being cut off silently.
constexpr int MostReceived = 4;

bool isReadableFile(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_PATH) != 0)
        return false;
    const int access = flags & O_ACCMODE;
    return access == O_RDONLY || access == O_RDWR;
}

} // namespace

bool send(qintptr socket, int descriptor)
{
    char byte = Marker;
    iovec data { &byte, 1 };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(int(socket), &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

int receiveReadableFile(qintptr socket, int waitMs)
{
    pollfd ready { int(socket), POLLIN, 0 };
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, waitMs);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0 || (ready.revents & POLLIN) == 0)
        return -1;

    char byte = 0;
    iovec data { &byte, 1 };
    alignas(cmsghdr) char control[CMSG_SPACE(MostReceived * sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received = -1;
    do {
        received = ::recvmsg(int(socket), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
        return -1;

    QList<int> descriptors;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            descriptors.append(descriptor);
        }
    }
    const bool whole = received == 1 && byte == Marker && (message.msg_flags & MSG_CTRUNC) == 0
        && descriptors.size() == 1;
    if (whole && isReadableFile(descriptors.constFirst()))
        return descriptors.constFirst();
    for (int descriptor : std::as_const(descriptors))
        ::close(descriptor);
    return -1;
}

} // namespace DescriptorTransfer

} // namespace Tavlo
