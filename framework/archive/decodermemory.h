#ifndef TAVLO_DECODERMEMORY_H
#define TAVLO_DECODERMEMORY_H

#include <QtCore/QString>

QT_FORWARD_DECLARE_CLASS(QIODevice)

namespace Tavlo {

// The memory one decoder of an archive needs: the window or dictionary its
// headers declare (7z coders, xz filters, zstd frames, gzip and bzip2
// levels) and the reader's buffers. An LZMA or LZMA2 window counts no more
// than the data the headers say it decodes (a 7z coder's output, an xz
// stream's largest block): the rest of it is never touched. The headers
// come from outside: only what is needed is read, every length is checked,
// and what cannot be told counts as fallback().
class DecoderMemory
{
public:
    static quint64 of(const QString &path);
    static quint64 of(QIODevice *device);

    // A decoder of an archive that does not tell.
    static quint64 fallback();
    // The buffers every decoder has besides its window.
    static quint64 buffers();
};

} // namespace Tavlo

#endif // TAVLO_DECODERMEMORY_H
