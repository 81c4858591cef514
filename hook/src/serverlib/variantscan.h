#ifndef WEXEL_VARIANTSCAN_H
#define WEXEL_VARIANTSCAN_H

#include <QtCore/QByteArray>

namespace Wexel {

// Walks a received call, send or reply body before QDataStream reads it: the
// stream's container readers reserve room for as many elements as a count
// says and recurse once per nesting level, so a count beyond the bytes left,
// or nesting deeper than MaxDepth, is refused here. Only the plain value
// types and their lists and maps pass: others are refused, since their
// readers may reserve from counts of their own. A body that ends early is
// left to the stream, which reports it.
class VariantScan
{
public:
    enum Result { Fits, Refused, Unchecked };
    enum { MaxDepth = 64 };

    explicit VariantScan(const QByteArray &body);

    // A QString, then an argument list.
    Result call();
    Result arguments();

private:
    bool word(quint32 *value);
    bool skip(qint64 count);
    bool string();
    Result variant(int depth);
    Result countFits(quint32 count, int minimumSize);

    const char *m_data;
    qint64 m_left;
};

} // namespace Wexel

#endif // WEXEL_VARIANTSCAN_H
