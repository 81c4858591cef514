#ifndef TAVLO_DECODERCONCURRENCY_H
#define TAVLO_DECODERCONCURRENCY_H

#include "memorylimit.h"

#include <QtCore/QString>

namespace Tavlo {

// How many archives an installation decodes at once: no more than its cores
// (or the operations asked for), and no more decoders of the largest
// archive seen than the memory the process may use leaves, less what it
// holds already and a margin for the rest of the run; never fewer than
// one. An archive whose one decoder does not fit in that is decoded anyway
// (its headers may tell more than it takes), after a warning.
class DecoderConcurrency
{
public:
    // A count of 0 stands for the cores. The memory is taken before any
    // decoder runs: what they hold later is theirs.
    explicit DecoderConcurrency(int count, const MemoryLimit &memory = MemoryLimit::read());

    // Counts the decoder of one more archive; true when that lowered the
    // count.
    bool addArchive(const QString &path);
    bool addDecoder(quint64 bytes);
    int count() const { return m_count; }

    // What the decoders may take together: what is left of the memory less
    // the margin for the rest of the run. Zero where the memory is unknown.
    static quint64 room(const MemoryLimit &memory);
    static int countFor(int most, const MemoryLimit &memory, quint64 perDecoder);

private:
    QString why() const;
    void log() const;
    void warn(const QString &path, quint64 bytes) const;

    int m_most = 1;
    MemoryLimit m_memory;
    quint64 m_largest = 0;
    // The largest need warned about.
    quint64 m_warned = 0;
    int m_count = 1;
    bool m_logged = false;
};

} // namespace Tavlo

#endif // TAVLO_DECODERCONCURRENCY_H
