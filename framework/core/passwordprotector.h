#ifndef TAVLO_PASSWORDPROTECTOR_H
#define TAVLO_PASSWORDPROTECTOR_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Tavlo {

// Keeps passwords out of the clear in the files an installation leaves
// behind. Each installation has its own random key in a file readable by
// its owner only; nothing is built into the program.
class PasswordProtector
{
public:
    explicit PasswordProtector(const QString &keyFile);

    // The protected form of a password; an empty password stays empty.
    // Creates the key file on first use. Throws Tavlo::Error when no key can
    // be had.
    QString protect(const QString &password);

    // The plain password of a stored text. A text in the clear, written
    // before passwords were protected, is returned as it is; a protected text
    // that cannot be opened gives an empty password.
    QString reveal(const QString &stored);

    static bool isProtected(const QString &stored);
    static QString keyFileName() { return QStringLiteral(".credentials.key"); }

private:
    bool loadKey(bool create);

    QString m_keyFile;
    QByteArray m_key;
};

} // namespace Tavlo

#endif // TAVLO_PASSWORDPROTECTOR_H
