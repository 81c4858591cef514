/*
 * Builds a small certificate setup by running the openssl tool in a temporary directory, and
 * prepares commands that see only its authority as trusted. create() has to succeed before the
 * paths of the class name usable files. trustedCommand() then yields arguments for unshare, and
 * canTrustPrivately() tries them out with a harmless program, so that a test can skip with a
 * reason.
 */
#include "testcertificates.h"

#include "mountinfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <unistd.h>

// Runs inside the temporary directory, so callers pass bare file names such as "ca.pem". On
// failure m_error holds the command with either the tool's own output or, when it could not be
// started, the reason for that.
bool TestCertificates::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')),
            process.error() == QProcess::FailedToStart ? process.errorString()
                                                       : QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// Works once per object: QFile::copy() does not overwrite, so a second call fails at the trust
// directory.
bool TestCertificates::create()
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    const QString key = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_error = extensions.errorString();
        return false;
    }
    // Clients match an address against subjectAltName, not the common name. The extensions come
    // from a file because signing a request with x509 does not copy them from the request by
    // default.
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    // Flushes the text, which another process reads next.
    extensions.close();

    // The order counts, since signing needs ca.pem, ca.key and server.csr from the two steps
    // before, and the first failure skips the rest. With -nodes the keys are unencrypted, so no
    // step asks for a passphrase.
    if (!openssl({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), key,
                   QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=Sample Test Authority"), QStringLiteral("-addext"),
                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                   QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                   QStringLiteral("-out"), QStringLiteral("ca.pem") })
        || !openssl({ QStringLiteral("req"), QStringLiteral("-newkey"), key,
                      QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                      QStringLiteral("-keyout"), QStringLiteral("server.key"),
                      QStringLiteral("-out"), QStringLiteral("server.csr") })
        || !openssl({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                      QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                      QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext"),
                      QStringLiteral("-out"), QStringLiteral("server.pem") })
        || !openssl({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), key,
                      QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"),
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                      QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                      QStringLiteral("subjectAltName=IP:127.0.0.1"),
                      QStringLiteral("-keyout"), QStringLiteral("self.key"),
                      QStringLiteral("-out"), QStringLiteral("self.pem") })) {
        return false;
    }
    // Only the authority goes in; self.pem stays outside, so it remains untrusted.
    if (!QDir(m_dir.path()).mkpath(QStringLiteral("trusted"))
        || !QFile::copy(m_dir.filePath(QStringLiteral("ca.pem")),
                        trustDirectory() + QStringLiteral("/sample-test-authority.pem"))) {
        m_error = QStringLiteral("cannot fill %1").arg(trustDirectory());
        return false;
    }
    // OpenSSL finds an authority in a directory by a file name made from the hash of its subject;
    // without these links the copied one would not be found.
    return openssl({ QStringLiteral("rehash"), trustDirectory() });
}

// The result is the argument list for unshare, without that name itself. The shell takes
// trustDirectory as $0 and the program with its arguments as "$@", so spaces in them need no
// quoting. A failed mount keeps the program from running, and exec makes its exit code the one the
// caller sees.
QStringList TestCertificates::trustedCommand(const QString &trustDirectory, const QString &program,
                                             const QStringList &arguments)
{
    // The TLS back end reads the system's certificate directory only, so
    // the test replaces that directory for the child alone.
    return QStringList { QStringLiteral("-m"), QStringLiteral("--propagation"),
                         QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("mount --bind \"$0\" /etc/ssl/certs && exec \"$@\""),
                         trustDirectory, program }
        + arguments;
}

// "true" does nothing, so exit code 0 proves that the namespace and the bind mount both worked.
// The reason is written only on failure and must not be null.
bool TestCertificates::canTrustPrivately(const QString &trustDirectory, QString *reason)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("unshare"),
                trustedCommand(trustDirectory, QStringLiteral("true"), {}));
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        // A process that never started has no output, only Qt's error text.
        const QString output = probe.error() == QProcess::FailedToStart
            ? probe.errorString() : QString::fromLocal8Bit(probe.readAll()).trimmed();
        QString cause;
        if (::geteuid() != 0)
            cause = QStringLiteral("unshare -m needs root");
        else if (!MountInfo::rootIsMountPoint())
            cause = QStringLiteral("/ is no mount point, as in a chroot, so its mounts cannot be made private");
        else
            cause = QStringLiteral("unshare -m failed");
        *reason = QStringLiteral("cannot bind a certificate directory in a private mount namespace (%1): %2")
                      .arg(cause, output);
        return false;
    }
    return true;
}
