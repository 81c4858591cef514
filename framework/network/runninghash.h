#ifndef TAVLO_RUNNINGHASH_H
#define TAVLO_RUNNINGHASH_H

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QCryptographicHash>

class QIODevice;

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace Tavlo {

// A checksum computed as data comes. SHA-1, which every transfer and every
// cache check computes, goes through libcrypto, several times faster than
// Qt's portable code on machines with SHA instructions; the rest, and SHA-1
// where libcrypto refuses it, through QCryptographicHash.
class RunningHash
{
    Q_DISABLE_COPY(RunningHash)

public:
    explicit RunningHash(QCryptographicHash::Algorithm algorithm);
    ~RunningHash();

    void reset();
    void addData(QByteArrayView data);
    // Reads the device from where it stands to its end, as
    // QCryptographicHash::addData() does; false when it cannot be read.
    bool addData(QIODevice *device);
    // Leaves the running state as it is, so that more data may follow.
    QByteArray result() const;

    // The SHA-1 of what is left to read of a device.
    static QByteArray sha1(QIODevice *device);

private:
    EVP_MD_CTX *m_context = nullptr;
    QCryptographicHash m_fallback;
};

} // namespace Tavlo

#endif // TAVLO_RUNNINGHASH_H
