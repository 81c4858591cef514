/*
 * Encrypts passwords with AES-256-GCM into printable text and turns such text back. Both
 * directions get the key from loadKey(), which keeps it in memory after the first success;
 * protect() lets it create the key file, reveal() does not. The stored text is the prefix followed
 * by the Base64 of nonce, ciphertext and tag, in that order, so both methods must agree on this
 * layout. protect() reports failure by throwing, reveal() by a warning and a null string.
 */
#include "passwordprotector.h"

#include "errors.h"
#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace Tavlo {

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QLatin1String Prefix("protected:1:");

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

auto bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }
auto bytes(const QByteArray &data) { return reinterpret_cast<const unsigned char *>(data.constData()); }

} // namespace

PasswordProtector::PasswordProtector(const QString &keyFile)
    : m_keyFile(keyFile)
{
}

bool PasswordProtector::isProtected(const QString &stored)
{
    return stored.startsWith(Prefix);
}

bool PasswordProtector::loadKey(bool create)
{
    if (m_key.size() == KeySize)
        return true;
    QFile file(m_keyFile);
    if (file.open(QIODevice::ReadOnly)) {
        // One byte more than needed is asked for, so a file that is too long gives 33 bytes and is
        // refused instead of being cut to 32.
        const QByteArray key = file.read(KeySize + 1);
        if (key.size() == KeySize) {
            m_key = key;
            return true;
        }
        qCWarning(lcInstallerInstallLog) << "Ignoring damaged key file" << m_keyFile;
    }
    // A fresh key could not open a text made with another one, so reveal() stops here.
    if (!create)
        return false;

    QByteArray key(KeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), KeySize) != 1)
        return false;
    QSaveFile out(m_keyFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Owner only before the key is in it.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(key) != KeySize || !out.commit())
        return false;
    QFile::setPermissions(m_keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Kept only after the commit, so no password is encrypted with a key that never reached the
    // disk.
    m_key = key;
    return true;
}

QString PasswordProtector::protect(const QString &password)
{
    if (password.isEmpty())
        return password;
    if (!loadKey(true)) {
        throw Error(QCoreApplication::translate("Tavlo::PasswordProtector",
            "Cannot create the key file %1.").arg(m_keyFile));
    }

    const QByteArray plain = password.toUtf8();
    // GCM adds no padding: 8 bytes of password give 12 + 8 + 16 = 36 bytes, or 48 Base64
    // characters after the prefix.
    QByteArray out(NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    unsigned char *nonce = bytes(out);
    unsigned char *cipher = nonce + NonceSize;
    int length = 0;
    CipherContext context(EVP_CIPHER_CTX_new());
    // The order matters: the nonce is drawn before the cipher is set up with it, since a nonce
    // repeated under one key breaks GCM, and the tag exists only after the final step.
    if (!context || RAND_bytes(nonce, NonceSize) != 1
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), nonce) != 1
        || EVP_EncryptUpdate(context.get(), cipher, &length, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), cipher + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize,
                               cipher + plain.size()) != 1) {
        throw Error(QCoreApplication::translate("Tavlo::PasswordProtector",
            "Cannot protect a password."));
    }
    return Prefix + QString::fromLatin1(out.toBase64());
}

QString PasswordProtector::reveal(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray data = QByteArray::fromBase64(stored.mid(Prefix.size()).toLatin1());
    // The size check keeps cipherSize below from going negative.
    if (data.size() < NonceSize + TagSize || !loadKey(false)) {
        qCWarning(lcInstallerInstallLog) << "Cannot read a stored password.";
        return QString();
    }

    const qsizetype cipherSize = data.size() - NonceSize - TagSize;
    const unsigned char *nonce = bytes(data);
    const unsigned char *cipher = nonce + NonceSize;
    QByteArray tag = data.right(TagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    int length = 0;
    CipherContext context(EVP_CIPHER_CTX_new());
    // The final call verifies the tag, which must be set before it. Until then the decrypted bytes
    // are unproven, so plain is returned only after success; an altered text or another key ends
    // here.
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), nonce) != 1
        || EVP_DecryptUpdate(context.get(), bytes(plain), &length, cipher, int(cipherSize)) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plain) + length, &length) != 1) {
        qCWarning(lcInstallerInstallLog) << "Cannot read a stored password.";
        return QString();
    }
    return QString::fromUtf8(plain);
}

} // namespace Tavlo
