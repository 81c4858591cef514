#ifndef TAVLO_TESTCERTIFICATES_H
#define TAVLO_TESTCERTIFICATES_H

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Certificates made with the openssl tool for a test run: a certificate
// authority, a server certificate for 127.0.0.1 that it signed, a
// self-signed one nobody trusts, and a directory of trusted certificates that
// holds the authority alone, hashed the way the TLS library looks them up.
class TestCertificates
{
    Q_DISABLE_COPY(TestCertificates)

public:
    TestCertificates() = default;

    bool create();
    QString errorString() const { return m_error; }

    QString serverCertificate() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKey() const { return m_dir.filePath(QStringLiteral("server.key")); }
    QString selfSignedCertificate() const { return m_dir.filePath(QStringLiteral("self.pem")); }
    QString selfSignedKey() const { return m_dir.filePath(QStringLiteral("self.key")); }
    QString trustDirectory() const { return m_dir.filePath(QStringLiteral("trusted")); }

    // The command line that runs program with only the authority trusted: a
    // private mount namespace where the trust directory hides the system's
    // certificates. Needs root; see canTrustPrivately().
    static QStringList trustedCommand(const QString &trustDirectory, const QString &program,
                                      const QStringList &arguments);
    static bool canTrustPrivately(const QString &trustDirectory, QString *reason);

private:
    bool openssl(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
};

#endif // TAVLO_TESTCERTIFICATES_H
