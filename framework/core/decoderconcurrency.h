#ifndef TAVLO_DECODERCONCURRENCY_H
#define TAVLO_DECODERCONCURRENCY_H

#include "memorylimit.h"

#include <QtCore/QString>

namespace Tavlo {

// How many archives an installation decodes at once: no more than its cores
// (or the operations asked for), and no more decoders of the largest
// archive seen than a quarter of the memory the process may use holds;
// never fewer than one.
class DecoderConcurrency
{
public:
    // A count of 0 stands for the cores.
    explicit DecoderConcurrency(int count, const MemoryLimit &memory = MemoryLimit::read());

    // Counts the decoder of one more archive; true when that lowered the
    // count.
    bool addArchive(const QString &path);
    bool addDecoder(quint64 bytes);
    int count() const { return m_count; }

    static int countFor(int most, quint64 usableMemory, quint64 perDecoder);

private:
    void log() const;

    int m_most = 1;
    MemoryLimit m_memory;
    quint64 m_largest = 0;
    int m_count = 1;
    bool m_logged = false;
};

} // namespace Tavlo

#endif // TAVLO_DECODERCONCURRENCY_H
