#ifndef TAVLO_TESTHTTPSERVER_H
#define TAVLO_TESTHTTPSERVER_H

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>

#include <functional>

class TestHttpServerPrivate;

// A small HTTP/1.1 server on 127.0.0.1 for fault injection in tests. It runs
// in a thread of its own, so a test may block while a client talks to it.
// Handlers run on that thread; one request at a time.
class TestHttpServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TestHttpServer)

public:
    enum Mode { Http, Https };

    struct Request
    {
        QByteArray method;
        QByteArray target;   // as sent: a path, or an absolute URL through a proxy
        QByteArray path;     // the path without query
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;     // by Content-Length
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool announceLength = true; // false: no Content-Length, close after the body
        qint64 stallAfter = -1;     // send this many body bytes, then nothing
        qint64 dropAfter = -1;      // send this many body bytes, then close
        qint64 resetAfter = -1;     // send this many body bytes, 100 ms later reset the connection
        qint64 pauseAfter = -1;     // send this many body bytes, wait pauseMs, go on
        int pauseMs = 0;
        // Past the body, filler until this many bytes in all, then close: a
        // body without end for the client, bounded for the test. Use it
        // with announceLength false.
        qint64 endlessUpTo = -1;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit TestHttpServer(Mode mode = Http, QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on a free port; for Https first makes a certificate for
    // 127.0.0.1 and localhost with the openssl tool.
    bool start();
    QString errorString() const;
    quint16 port() const;
    QUrl url(const QString &path) const;
    QSslCertificate certificate() const;

    // Handlers by path; anything else gets 404.
    void route(const QByteArray &path, Handler handler);
    void serveFile(const QByteArray &path, const QByteArray &body);
    // CONNECT requests go to the gate. Its answer is sent as it is, unless it
    // is 200: then the server connects to the requested loopback address and
    // relays the bytes both ways until either side closes.
    void allowTunnels(Handler gate);

    QList<Request> requests() const;
    QList<Request> requests(const QByteArray &path) const;
    void clearRequests();

    // Common answers.
    static Response file(const Request &request, const QByteArray &body, bool honourRange = true);
    static Response redirect(const QByteArray &location, int status = 302);
    static Response status(int code, const QByteArray &body = QByteArray());
    static bool hasBasicCredentials(const Request &request, const QByteArray &header,
                                    const QByteArray &user, const QByteArray &password);
    static Response authenticationRequired(const QByteArray &realm);
    static Response proxyAuthenticationRequired(const QByteArray &realm);

private:
    QScopedPointer<TestHttpServerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TestHttpServer)
};

#endif // TAVLO_TESTHTTPSERVER_H
