#ifndef WEXEL_FTEXTSTREAM_H
#define WEXEL_FTEXTSTREAM_H

#include <QtCore/QTextStream>

namespace Wexel {

class FTextStream
{
public:
    enum Encoding { Locale = 0, Latin1 = 1, UTF8 = 2 };

    // Any other number leaves the stream's encoding as it is.
    static void setEncoding(QTextStream &stream, int encoding)
    {
        switch (encoding) {
        case Locale: stream.setEncoding(QStringConverter::System); break;
        case Latin1: stream.setEncoding(QStringConverter::Latin1); break;
        case UTF8: stream.setEncoding(QStringConverter::Utf8); break;
        default: break;
        }
    }
};

} // namespace Wexel

#endif // WEXEL_FTEXTSTREAM_H
