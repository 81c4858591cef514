#include "nginxfixture.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

QString nginxProgram()
{
    // An ordinary user's PATH often lacks /usr/sbin, where distributions install nginx, so that
    // folder is searched second.
    QString program = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("nginx"), { QStringLiteral("/usr/sbin") });
    return program;
}

quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes on return, which frees the port for nginx
    // but also for anyone else. The result is 0 when listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

NginxFixture::~NginxFixture()
{
    stop();
}

bool NginxFixture::isAvailable()
{
    return !nginxProgram().isEmpty();
}

// An empty certificate path means plain HTTP, both in the configuration and in url().
void NginxFixture::setTls(const QString &certificateFile, const QString &keyFile)
{
    m_certificate = certificateFile;
    m_key = keyFile;
}

// Takes effect in start() alone; startProxy() gets its credentials as arguments. An empty user
// turns authentication off.
void NginxFixture::setBasicAuth(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

bool NginxFixture::start(const QString &rootDirectory, const QString &extraDirectives)
{
    QString block = QStringLiteral("root %1;\n    %2\n").arg(rootDirectory, extraDirectives);
    if (!m_user.isEmpty()) {
        QFile users(m_prefix.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = users.errorString();
            return false;
        }
        // {PLAIN} tells nginx that the password is not hashed. The file is flushed and closed when
        // it leaves this block, before launch() starts nginx.
        users.write((m_user + QLatin1String(":{PLAIN}") + m_password + QLatin1Char('\n')).toUtf8());
        block += QStringLiteral("    auth_basic \"Sample repository\";\n"
                                "    auth_basic_user_file %1;\n").arg(users.fileName());
    }
    return launch(block);
}

bool NginxFixture::startProxy(const QString &user, const QString &password)
{
    // The whole header value is compared as text: user "u" with password "p" gives "Basic dTpw". A
    // request without exactly this value is answered with 407.
    const QByteArray expected = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    // Forwards absolute request URIs to the host they name and keeps the
    // proxy's own credentials from the origin.
    return launch(QStringLiteral(
        "location / {\n"
        "      if ($http_proxy_authorization != \"%1\") {\n"
        "        add_header Proxy-Authenticate 'Basic realm=\"proxy\"' always;\n"
        "        return 407;\n"
        "      }\n"
        "      proxy_set_header Proxy-Authorization \"\";\n"
        "      proxy_pass http://$http_host;\n"
        "    }\n").arg(QString::fromLatin1(expected)));
}

bool NginxFixture::launch(const QString &serverBlock)
{
    const QString program = nginxProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    const QString prefix = m_prefix.path();
    // nginx does not create the folder of its log files and would fail to start without it.
    QDir(prefix).mkpath(QStringLiteral("logs"));
    QString tls;
    if (!m_certificate.isEmpty()) {
        tls = QStringLiteral("ssl_certificate %1;\n    ssl_certificate_key %2;\n")
                  .arg(m_certificate, m_key);
    }

    // The port may be taken between the probe and nginx's bind; try again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt probes anew and rewrites the configuration, since the port is part of it.
        m_port = freePort();
        // One process without a master, so that it keeps this user's rights
        // and stops with the fixture.
        const QString config = QStringLiteral(
            "daemon off;\n"
            "master_process off;\n"
            "worker_processes 1;\n"
            "error_log %1/logs/error.log warn;\n"
            "pid %1/nginx.pid;\n"
            "events { worker_connections 256; }\n"
            "http {\n"
            "  log_format ranges '$request_uri $status \"$http_range\"';\n"
            "  access_log %1/logs/access.log ranges;\n"
            "  client_body_temp_path %1/body;\n"
            "  proxy_temp_path %1/proxy;\n"
            "  fastcgi_temp_path %1/fastcgi;\n"
            "  uwsgi_temp_path %1/uwsgi;\n"
            "  scgi_temp_path %1/scgi;\n"
            "  sendfile on;\n"
            "  keepalive_requests 100000;\n"
            "  %6\n"
            "  server {\n"
            "    listen 127.0.0.1:%2%3 %7;\n"
            "    %4"
            "    %5"
            "  }\n"
            "}\n").arg(prefix).arg(m_port)
            .arg(tls.isEmpty() ? QString() : QStringLiteral(" ssl"), tls, serverBlock, m_httpDirectives,
                 m_listenParameters);
        QFile file(prefix + QStringLiteral("/nginx.conf"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = file.errorString();
            return false;
        }
        file.write(config.toUtf8());
        // Closing flushes the text to disk before nginx reads it.
        file.close();

        if (startProcess())
            return true;
        // An error set by startProcess() means that the program itself did not start, which
        // another port would not cure. An empty one means that nginx exited or never answered, so
        // its output is collected and the next port tried.
        if (!m_error.isEmpty())
            return false;
        // Gives a failing nginx up to a second to end, so that its last output is there to read.
        // After the fifth attempt this text is what remains as the error.
        m_process.waitForFinished(1000);
        m_error = QString::fromLocal8Bit(m_process.readAll()) + errorLog();
        stop();
    }
    return false;
}

bool NginxFixture::startProcess()
{
    // Callers tell the kinds of failure apart by this text, so one left from an earlier attempt
    // must not remain.
    m_error.clear();
    const QString prefix = m_prefix.path();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The error log is also given on the command line because nginx opens one before it has read
    // the configuration.
    m_process.start(nginxProgram(), { QStringLiteral("-p"), prefix, QStringLiteral("-c"),
                                      prefix + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
                                      prefix + QStringLiteral("/logs/error.log") });
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Another server may hold the port when nginx cannot bind it, and would
    // answer the probe; nginx writes its pid only once it listens.
    const QByteArray pid = QByteArray::number(m_process.processId());
    // The pid file must hold this very process's number, so one left by an earlier run does not
    // count. With daemon and master off, the process started here is the one that writes it. The
    // loop ends early once nginx exits.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QFile pidFile(prefix + QStringLiteral("/nginx.pid"));
        if (!pidFile.open(QIODevice::ReadOnly) || pidFile.readAll().trimmed() != pid) {
            // Also learns of an nginx that gave up on its bind, which a
            // sleep would not until the deadline.
            m_process.waitForFinished(20);
            continue;
        }
        // The pid alone is not enough: success also takes an accepted connection.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Keeps the port, so URLs handed out earlier work again after a stop(). It needs an earlier launch
// to have written nginx.conf, and it tries no other port if this one has been taken meanwhile.
bool NginxFixture::resume()
{
    stop();
    if (startProcess())
        return true;
    if (m_error.isEmpty())
        m_error = QString::fromLocal8Bit(m_process.readAll()) + errorLog();
    return false;
}

void NginxFixture::stop()
{
    // Does nothing when nginx is not running, so repeated calls and the destructor's are harmless.
    // A process that ignores the request to end for 5 seconds is killed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

// One entry per request in the "ranges" format: a resumed download of /a.bin might read /a.bin 206
// "bytes=100-". The list is empty when there is no log, and the log goes on growing across
// resume().
QStringList NginxFixture::accessLog() const
{
    QFile file(m_prefix.filePath(QStringLiteral("logs/access.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString NginxFixture::errorLog() const
{
    QFile file(m_prefix.filePath(QStringLiteral("logs/error.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QUrl NginxFixture::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_certificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
                    .arg(m_port).arg(path));
}
