#ifndef TAVLO_NGINXFIXTURE_H
#define TAVLO_NGINXFIXTURE_H

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

// A real web server for end-to-end cases: nginx on 127.0.0.1 and a free
// port, serving a directory, with its configuration, logs and pid file in a
// temporary directory of its own. Stopped by the destructor.
class NginxFixture
{
    Q_DISABLE_COPY(NginxFixture)

public:
    NginxFixture() = default;
    ~NginxFixture();

    static bool isAvailable();

    // extraDirectives go into the server block (for example "limit_rate 1m;").
    bool start(const QString &rootDirectory, const QString &extraDirectives = QString());
    void stop();

    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &path) const;
    // One line per request: the URI, the status and the quoted Range header.
    QStringList accessLog() const;

private:
    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

#endif // TAVLO_NGINXFIXTURE_H
