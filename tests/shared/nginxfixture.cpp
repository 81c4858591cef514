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
    QString program = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("nginx"), { QStringLiteral("/usr/sbin") });
    return program;
}

quint16 freePort()
{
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

bool NginxFixture::start(const QString &rootDirectory, const QString &extraDirectives)
{
    const QString program = nginxProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    const QString prefix = m_prefix.path();
    QDir(prefix).mkpath(QStringLiteral("logs"));

    // The port may be taken between the probe and nginx's bind; try again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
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
            "  server {\n"
            "    listen 127.0.0.1:%2;\n"
            "    root %3;\n"
            "    %4\n"
            "  }\n"
            "}\n").arg(prefix).arg(m_port).arg(rootDirectory, extraDirectives);
        QFile file(prefix + QStringLiteral("/nginx.conf"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = file.errorString();
            return false;
        }
        file.write(config.toUtf8());
        file.close();

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, { QStringLiteral("-p"), prefix, QStringLiteral("-c"),
                                   file.fileName(), QStringLiteral("-e"),
                                   prefix + QStringLiteral("/logs/error.log") });
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(20);
        }
        m_process.waitForFinished(1000);
        m_error = QString::fromLocal8Bit(m_process.readAll());
        stop();
    }
    return false;
}

void NginxFixture::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QStringList NginxFixture::accessLog() const
{
    QFile file(m_prefix.filePath(QStringLiteral("logs/access.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QUrl NginxFixture::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}
