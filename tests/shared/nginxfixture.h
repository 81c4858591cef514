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

    // Set before start(): serve https with this certificate chain and key.
    void setTls(const QString &certificateFile, const QString &keyFile);
    // Set before start(): every request needs these basic credentials.
    void setBasicAuth(const QString &user, const QString &password);
    // Set before start(): directives of the http block (for example a
    // limit_conn_zone that the server block's extra directives use).
    void setHttpDirectives(const QString &directives) { m_httpDirectives = directives; }
    // Set before start(): parameters of the listen directive (for example
    // "sndbuf=16k", so that an answer lasts until the client has read it).
    void setListenParameters(const QString &parameters) { m_listenParameters = parameters; }

    // extraDirectives go into the server block (for example "limit_rate 1m;").
    bool start(const QString &rootDirectory, const QString &extraDirectives = QString());
    // A forward proxy for plain http that answers 407 unless the request
    // carries these basic credentials.
    bool startProxy(const QString &user, const QString &password);
    void stop();
    // Starts again after stop(), on the same port with the same
    // configuration, so that URLs handed out before stay valid.
    bool resume();

    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &path) const;
    // One line per request: the URI, the status and the quoted Range header.
    QStringList accessLog() const;
    QString errorLog() const;

private:
    bool launch(const QString &serverBlock);
    bool startProcess();

    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_certificate;
    QString m_key;
    QString m_user;
    QString m_password;
    QString m_httpDirectives;
    QString m_listenParameters;
};

#endif // TAVLO_NGINXFIXTURE_H
