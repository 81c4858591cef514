/*
 * Hashes data piece by piece through one of two engines, chosen once in the constructor: a
 * non-null m_context means libcrypto, null means m_fallback. The other methods branch on that
 * pointer, so it must not change after construction.
 */
#include "runninghash.h"

#include <QtCore/QIODevice>

#include <openssl/evp.h>

namespace Tavlo {

RunningHash::RunningHash(QCryptographicHash::Algorithm algorithm)
    : m_fallback(algorithm)
{
    if (algorithm == QCryptographicHash::Sha1) {
        m_context = EVP_MD_CTX_new();
        // A failed start drops the context, which sends SHA-1 to m_fallback.
        if (m_context && EVP_DigestInit_ex(m_context, EVP_sha1(), nullptr) != 1) {
            EVP_MD_CTX_free(m_context);
            m_context = nullptr;
        }
    }
}

RunningHash::~RunningHash()
{
    EVP_MD_CTX_free(m_context);
}

void RunningHash::reset()
{
    if (m_context)
        EVP_DigestInit_ex(m_context, EVP_sha1(), nullptr);
    else
        m_fallback.reset();
}

void RunningHash::addData(QByteArrayView data)
{
    if (m_context)
        EVP_DigestUpdate(m_context, data.data(), size_t(data.size()));
    else
        m_fallback.addData(data);
}

bool RunningHash::addData(QIODevice *device)
{
    if (!device->isReadable())
        return false;
    char buffer[32 * 1024];
    qint64 length;
    // read() gives 0 at the end and -1 on an error; both stop the loop, and atEnd() then tells
    // them apart.
    while ((length = device->read(buffer, sizeof(buffer))) > 0)
        addData(QByteArrayView(buffer, length));
    return device->atEnd();
}

QByteArray RunningHash::result() const
{
    if (!m_context)
        return m_fallback.result();
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    // Finalizing ends a context, so it is done on a copy; if any step fails, length 0 makes the
    // result empty.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    if (!copy || EVP_MD_CTX_copy_ex(copy, m_context) != 1
        || EVP_DigestFinal_ex(copy, reinterpret_cast<unsigned char *>(digest.data()), &length) != 1) {
        length = 0;
    }
    EVP_MD_CTX_free(copy);
    digest.truncate(int(length));
    return digest;
}

QByteArray RunningHash::sha1(QIODevice *device)
{
    RunningHash hash(QCryptographicHash::Sha1);
    hash.addData(device);
    return hash.result();
}

} // namespace Tavlo
