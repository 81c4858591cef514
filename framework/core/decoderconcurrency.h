#ifndef TAVLO_DECODERCONCURRENCY_H
#define TAVLO_DECODERCONCURRENCY_H

#include "memorylimit.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Tavlo {

// How many archives an installation decodes at once: no more than its cores
// (or the operations asked for), and no more decoders of the largest
// archive seen than the memory the process may use leaves, less what it
// holds already and a margin for the rest of the run, which grows with the
// paths the run has placed; never fewer than one. An archive whose one decoder does not fit in that is decoded anyway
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
    // Counts what grows with the run's files, after an extraction ended:
    // the run's record of placed paths, and the list of written files
    // (files) where the operation keeps it itself. True when that lowered
    // the count.
    bool addFinishedExtraction(const QVariant &files);
    // The record of placed paths holds bytes; true when that lowered the
    // count.
    bool setRecordBytes(quint64 bytes);
    int count() const { return m_count; }
    // The fixed part and what grows with the run's files.
    quint64 margin() const;

    // What the decoders may take together: what is left of the memory less
    // the margin for the rest of the run. Zero where the memory is unknown.
    static quint64 room(const MemoryLimit &memory, quint64 margin = fixedMargin());
    static int countFor(int most, const MemoryLimit &memory, quint64 perDecoder,
                        quint64 margin = fixedMargin());
    // What the run needs besides the decoders before any path is placed.
    static quint64 fixedMargin();
    // What an operation's list of written files holds, none for the name
    // of a file that holds it.
    static quint64 listBytes(const QVariant &files);

private:
    QString why() const;
    void log() const;
    void warn(const QString &path, quint64 bytes) const;

    int m_most = 1;
    MemoryLimit m_memory;
    quint64 m_largest = 0;
    // What grows with the run's files.
    quint64 m_recordBytes = 0;
    quint64 m_listBytes = 0;
    // The largest need warned about.
    quint64 m_warned = 0;
    int m_count = 1;
    bool m_logged = false;
};

} // namespace Tavlo

#endif // TAVLO_DECODERCONCURRENCY_H
