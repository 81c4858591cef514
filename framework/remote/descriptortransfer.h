#ifndef TAVLO_DESCRIPTORTRANSFER_H
#define TAVLO_DESCRIPTORTRANSFER_H

#include <QtCore/QtGlobal>

namespace Tavlo {

// Hands an open file from one end of a local socket to the other: one byte
// carrying the descriptor. The byte travels beside the packets, so each end
// sends or takes it only while nothing else is in flight on the connection.
namespace DescriptorTransfer {

constexpr int DefaultWaitMs = 5000;

// Sends the descriptor; the caller keeps its own copy.
bool send(qintptr socket, int descriptor);

// Takes one byte with exactly one descriptor of a regular file open for
// reading, waiting at most the given time. Returns the received descriptor,
// or -1 for anything else; whatever else came along is closed.
int receiveReadableFile(qintptr socket, int waitMs = DefaultWaitMs);

} // namespace DescriptorTransfer

} // namespace Tavlo

#endif // TAVLO_DESCRIPTORTRANSFER_H
