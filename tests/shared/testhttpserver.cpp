/*
 * Serves scripted HTTP answers to a client, faults included, from a thread of its own. The
 * listener hands a new socket to handleConnection(), which collects its bytes in a buffer;
 * process() cuts requests out of that buffer, respond() records them and asks the handler, and
 * sendBody() writes the answer and tells whether the loop may go on. The buffer and a stalled flag
 * belong to one connection and are shared by the callbacks on its socket. Routes and recorded
 * requests are shared between the test's thread and the server's, under a mutex. The port is known
 * once start() has returned true.
 */
#include "testhttpserver.h"

#include <memory>

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <sys/socket.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Accepts connections on the server thread, plain or with TLS.
class Listener : public QTcpServer
{
public:
    // Has to be set before listen(): incomingConnection() calls it without a check, and calling an
    // empty std::function throws.
    std::function<void(QTcpSocket *)> onConnection;
    QSslCertificate certificate;
    QSslKey key;
    bool secure = false;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (secure) {
            // The listener is the parent of its sockets, so deleting it takes the open connections
            // along.
            auto ssl = new QSslSocket(this);
            if (!ssl->setSocketDescriptor(descriptor)) {
                delete ssl;
                return;
            }
            ssl->setLocalCertificate(certificate);
            ssl->setPrivateKey(key);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            // A client that refuses the certificate aborts the handshake.
            connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->ignoreSslErrors(); });
            // The handshake goes on in the event loop. The socket can be handed over at once,
            // because readyRead on it reports decrypted bytes, and the code after this point
            // treats plain and TLS connections alike.
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
        }
        onConnection(socket);
    }
};

} // namespace

class TestHttpServerPrivate
{
public:
    void handleConnection(QTcpSocket *socket);
    void process(QTcpSocket *socket, QByteArray *buffer, bool *stalled);
    void tunnel(QTcpSocket *socket, const QByteArray &target, const QByteArray &pending);
    // Writes the body from an offset on; false when the connection takes no
    // further request.
    bool sendBody(QTcpSocket *socket, const TestHttpServer::Response &response, qint64 from,
                  QByteArray *buffer, bool *stalled, bool paused = false);
    TestHttpServer::Response respond(const TestHttpServer::Request &request);

    TestHttpServer::Mode mode = TestHttpServer::Http;
    QThread thread;
    // Target for invokeMethod(): a functor queued to it runs on the server thread. Null until
    // start() has got past the certificate, which the destructor uses to tell whether there is
    // anything to tear down there.
    QObject *context = nullptr; // lives on the thread
    Listener *listener = nullptr;
    quint16 port = 0;
    QString error;
    QTemporaryDir certificateDir;
    QSslCertificate certificate;
    QSslKey key;

    // Guards routes and requests. Mutable, so that the const requests() can lock it.
    mutable QMutex mutex;
    QHash<QByteArray, TestHttpServer::Handler> routes;
    QList<TestHttpServer::Request> requests;
};

void TestHttpServerPrivate::handleConnection(QTcpSocket *socket)
{
    // Shared pointers, because the state has to outlive this call: the readyRead functor holds
    // them for as long as it stays connected.
    auto buffer = std::make_shared<QByteArray>();
    auto stalled = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, stalled] {
        buffer->append(socket->readAll());
        process(socket, buffer.get(), stalled.get());
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// Runs after new bytes have come in and again after a pause. One read can hold several requests or
// a part of one, so it loops until the buffer has no complete request or the answer has taken over
// the connection.
void TestHttpServerPrivate::process(QTcpSocket *socket, QByteArray *buffer, bool *stalled)
{
    while (!*stalled) {
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        // The head is not complete; what there is stays in the buffer until the next readyRead.
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return at the end of a line, which the
        // trimmed() calls below take off.
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        qint64 bodyLength = 0;
        // The name with its colon is 15 characters long, so mid(15) is the value. Text that is no
        // number counts as 0, negative lengths become 0, and larger ones are cut to 64 MiB.
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                bodyLength = qBound(qint64(0), line.mid(15).trimmed().toLongLong(), qint64(64 * 1024 * 1024));
        }
        // A body is read by its length, so that it is not taken for the next request.
        if (buffer->size() - (end + 4) < bodyLength)
            return;
        // The 4 bytes skipped are the blank line that ends the head. With the head's end at 40 and
        // a length of 5, the request is complete at 49 bytes, and the body is bytes 44 to 48.
        const QByteArray body = buffer->mid(end + 4, bodyLength);
        // Taken out before the handler runs, so the buffer then starts with the next request, or
        // with the first tunnel bytes after a CONNECT.
        buffer->remove(0, end + 4 + bodyLength);

        TestHttpServer::Request request;
        // value() gives an empty array for a missing part, so a malformed request line leads to an
        // empty method or target and not to an access past the list.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        QByteArray path = request.target;
        if (path.startsWith("http://") || path.startsWith("https://"))
            path = QUrl::fromEncoded(path).path(QUrl::FullyEncoded).toLatin1();
        request.path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        request.body = body;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }

        // A handler that lets events through can see the client go: its
        // socket, and the buffer that lives with it, are deleted then.
        const QPointer<QTcpSocket> guard(socket);
        const TestHttpServer::Response response = respond(request);
        if (!guard)
            return;
        // Bytes that followed the CONNECT head already belong to the tunnel, so the rest of the
        // buffer goes along as pending. Returning ends HTTP parsing on this connection.
        if (request.method == "CONNECT" && response.status == 200) {
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            tunnel(socket, request.target, *buffer);
            buffer->clear();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        for (const auto &header : response.headers)
            head += header.first + ": " + header.second + "\r\n";
        // The full size is announced even if a fault cuts the body short: with 100 bytes and
        // dropAfter 40 the client is promised 100 and gets 40, which lets it notice the loss.
        if (response.announceLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        else
            head += "Connection: close\r\n";
        head += "\r\n";
        socket->write(head);

        if (!sendBody(socket, response, 0, buffer, stalled))
            return;
    }
}

void TestHttpServerPrivate::tunnel(QTcpSocket *socket, const QByteArray &target,
                                   const QByteArray &pending)
{
    // From here on the client's bytes are no longer HTTP. Without this, handleConnection()'s
    // functor would go on reading them and look for requests in them.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    const qsizetype colon = target.lastIndexOf(':');
    const QHostAddress address(QString::fromLatin1(target.left(colon)));
    const quint16 port = quint16(target.mid(colon + 1).toUInt());
    // Tests talk to loopback only.
    if (colon < 0 || !address.isLoopback() || port == 0) {
        socket->disconnectFromHost();
        return;
    }
    auto upstream = new QTcpSocket(socket);
    // Until the upstream is connected, the client's bytes wait in its socket. They are written
    // after pending to keep their order, and only then does readyRead take over the forwarding.
    QObject::connect(upstream, &QTcpSocket::connected, socket, [socket, upstream, pending] {
        upstream->write(pending + socket->readAll());
        QObject::connect(socket, &QTcpSocket::readyRead, upstream,
                         [socket, upstream] { upstream->write(socket->readAll()); });
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, socket,
                     [socket, upstream] { socket->write(upstream->readAll()); });
    QObject::connect(upstream, &QTcpSocket::disconnected, socket, [socket] { socket->disconnectFromHost(); });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, socket, [socket] { socket->disconnectFromHost(); });
    QObject::connect(socket, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(address, port);
}

// The fault offsets count from the start of the body, and from is where this call goes on. The
// checks run in a fixed order: pause, stall, drop, reset, endless. A pause can be combined with
// one of the others: with pauseAfter 10 and dropAfter 30, bytes 0 to 9 go out, then after the wait
// bytes 10 to 29, then the connection closes.
bool TestHttpServerPrivate::sendBody(QTcpSocket *socket, const TestHttpServer::Response &response,
                                     qint64 from, QByteArray *buffer, bool *stalled, bool paused)
{
    if (!paused && response.pauseAfter >= 0) {
        socket->write(response.body.left(response.pauseAfter));
        *stalled = true; // no request is read while the answer waits
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.pauseMs, socket, [=] {
            if (!guard)
                return;
            *stalled = false;
            // Requests that arrived during the pause were added to the buffer but not handled, and
            // no further readyRead may come for them, so process() is called here.
            if (sendBody(socket, response, response.pauseAfter, buffer, stalled, true))
                process(socket, buffer, stalled);
        });
        return false;
    }
    if (response.stallAfter >= 0) {
        socket->write(response.body.mid(from, response.stallAfter - from));
        *stalled = true; // keep the connection open, send nothing more
        return false;
    }
    if (response.dropAfter >= 0) {
        socket->write(response.body.mid(from, response.dropAfter - from));
        // Closes in an orderly way: Qt first writes out what is still queued, so the client gets
        // the bytes up to dropAfter.
        socket->disconnectFromHost();
        return false;
    }
    if (response.resetAfter >= 0) {
        socket->write(response.body.mid(from, response.resetAfter - from));
        *stalled = true;
        // A reset drops what the client has not read yet: it comes a moment
        // later. Without lingering the close sends a reset, not the orderly end.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(100, socket, [guard] {
            if (!guard)
                return;
            const linger noLinger { 1, 0 };
            ::setsockopt(int(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
            // Unlike disconnectFromHost(), abort() closes at once and does not wait for queued
            // data.
            guard->abort();
        });
        return false;
    }
    if (response.endlessUpTo >= 0) {
        socket->write(response.body.mid(from));
        // The body counts towards the limit. With a body of 1000 and a limit of 200000, the filler
        // is three blocks of 65536 and a last one of 2392.
        auto sent = std::make_shared<qint64>(response.body.size());
        const qint64 limit = response.endlessUpTo;
        QPointer<QTcpSocket> guard(socket);
        const auto pump = [guard, sent, limit] {
            if (!guard)
                return;
            // Stops queueing at 256 KiB unsent, so a slow client does not make the whole filler
            // pile up in memory. The bytesWritten signal calls the pump again when the queue
            // drains.
            while (*sent < limit && guard->bytesToWrite() < 262144) {
                const qint64 count = qMin<qint64>(65536, limit - *sent);
                guard->write(QByteArray(count, 'z'));
                *sent += count;
            }
            if (*sent >= limit)
                guard->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        *stalled = true;
        return false;
    }
    socket->write(response.body.mid(from));
    // Without an announced length, the close is what marks the end of the body, so no further
    // request can follow.
    if (!response.announceLength) {
        socket->disconnectFromHost();
        return false;
    }
    return true;
}

// Records the request before it looks for a handler, so requests that end in 404 are listed too.
// The handler is copied under the lock but called without it: it may call route() or requests()
// itself, which would otherwise deadlock on the non-recursive mutex.
TestHttpServer::Response TestHttpServerPrivate::respond(const TestHttpServer::Request &request)
{
    TestHttpServer::Handler handler;
    {
        QMutexLocker locker(&mutex);
        requests.append(request);
        handler = routes.value(request.method == "CONNECT" ? QByteArray("CONNECT") : request.path);
    }
    if (!handler)
        return TestHttpServer::status(request.method == "CONNECT" ? 403 : 404, "not found");
    return handler(request);
}

TestHttpServer::TestHttpServer(Mode mode, QObject *parent)
    : QObject(parent)
    , d_ptr(new TestHttpServerPrivate)
{
    d_ptr->mode = mode;
}

// The listener and its sockets live on the server thread and have to be deleted there, while its
// event loop still runs. The blocking call makes sure of that before quit(), and wait() lets the
// thread end before the private object, which contains the QThread, is destroyed. It must not run
// on the server thread, where the blocking call would wait for itself.
TestHttpServer::~TestHttpServer()
{
    Q_D(TestHttpServer);
    if (d->context) {
        QMetaObject::invokeMethod(d->context, [d] {
            delete d->listener; // closes every connection, stalled ones too
            delete d->context;
        }, Qt::BlockingQueuedConnection);
    }
    d->thread.quit();
    d->thread.wait();
}

bool TestHttpServer::start()
{
    Q_D(TestHttpServer);
    if (d->mode == Https) {
        if (!QSslSocket::supportsSsl()) {
            d->error = QStringLiteral("TLS is not available");
            return false;
        }
        const QString dir = d->certificateDir.path();
        QProcess openssl;
        // -nodes leaves the key without a passphrase, so it can be loaded below without asking for
        // one. The certificate is self-signed: a client that verifies has to be given
        // certificate() as trusted.
        openssl.start(QStringLiteral("openssl"), {
            QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
            QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"),
            QStringLiteral("-out"), dir + QStringLiteral("/cert.pem") });
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            d->error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        QFile certificate(dir + QStringLiteral("/cert.pem"));
        QFile key(dir + QStringLiteral("/key.pem"));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            d->error = QStringLiteral("cannot read the certificate");
            return false;
        }
        d->certificate = QSslCertificate(certificate.readAll());
        d->key = QSslKey(key.readAll(), QSsl::Rsa);
    }

    d->thread.start();
    // Made here and then moved, as an object can only be pushed away from its current thread. The
    // listener is created inside the functor instead, so it and its sockets belong to the server
    // thread from the beginning.
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    bool ok = false;
    // Blocks until the functor has run, so the reference to ok stays valid, and port and error are
    // written before the caller can read them without a lock.
    QMetaObject::invokeMethod(d->context, [d, &ok] {
        d->listener = new Listener;
        d->listener->secure = d->mode == Https;
        d->listener->certificate = d->certificate;
        d->listener->key = d->key;
        d->listener->onConnection = [d](QTcpSocket *socket) { d->handleConnection(socket); };
        ok = d->listener->listen(QHostAddress::LocalHost, 0);
        if (ok)
            d->port = d->listener->serverPort();
        else
            d->error = d->listener->errorString();
    }, Qt::BlockingQueuedConnection);
    return ok;
}

QString TestHttpServer::errorString() const
{
    return d_func()->error;
}

quint16 TestHttpServer::port() const
{
    return d_func()->port;
}

QUrl TestHttpServer::url(const QString &path) const
{
    Q_D(const TestHttpServer);
    // The path goes in last, so a percent escape such as "%20" in it is not taken for a place
    // marker by a later arg(). It has to start with a slash, or it would run into the port number.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                .arg(d->mode == Https ? QStringLiteral("https") : QStringLiteral("http"))
                .arg(d->port).arg(path));
}

QSslCertificate TestHttpServer::certificate() const
{
    return d_func()->certificate;
}

// May be called while the server runs and applies from the next lookup on; a second handler for
// the same path replaces the first.
void TestHttpServer::route(const QByteArray &path, Handler handler)
{
    Q_D(TestHttpServer);
    QMutexLocker locker(&d->mutex);
    d->routes.insert(path, std::move(handler));
}

void TestHttpServer::serveFile(const QByteArray &path, const QByteArray &body)
{
    route(path, [body](const Request &request) { return file(request, body); });
}

void TestHttpServer::allowTunnels(Handler gate)
{
    route("CONNECT", std::move(gate));
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    Q_D(const TestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->requests;
}

QList<TestHttpServer::Request> TestHttpServer::requests(const QByteArray &path) const
{
    QList<Request> matching;
    // requests() returns a copy made under the lock, so the filtering does not hold up the server
    // thread.
    for (const Request &request : requests()) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void TestHttpServer::clearRequests()
{
    Q_D(TestHttpServer);
    QMutexLocker locker(&d->mutex);
    d->requests.clear();
}

// Understands just the open form "bytes=N-"; other ranges, such as "bytes=0-99", get the whole
// body with 200. For a body of 100 bytes, "bytes=40-" gives 206 with the last 60 bytes and "bytes
// 40-99/100". An offset at or past the end gives 416, which for an empty body includes offset 0.
TestHttpServer::Response TestHttpServer::file(const Request &request, const QByteArray &body,
                                              bool honourRange)
{
    Response response;
    response.body = body;
    const QByteArray range = request.header("range");
    if (honourRange && range.startsWith("bytes=") && range.endsWith('-')) {
        const qint64 offset = range.mid(6, range.size() - 7).toLongLong();
        if (offset >= body.size())
            return status(416);
        response.status = 206;
        response.body = body.mid(offset);
        response.headers.append({ "Content-Range", "bytes " + QByteArray::number(offset) + '-'
                                  + QByteArray::number(body.size() - 1) + '/'
                                  + QByteArray::number(body.size()) });
    }
    return response;
}

TestHttpServer::Response TestHttpServer::redirect(const QByteArray &location, int code)
{
    Response response = status(code);
    response.headers.append({ "Location", location });
    return response;
}

TestHttpServer::Response TestHttpServer::status(int code, const QByteArray &body)
{
    Response response;
    response.status = code;
    response.body = body;
    return response;
}

// The header name is a parameter so that one check serves both Authorization and
// Proxy-Authorization. User "a" with password "b" has to arrive as "Basic YTpi". A missing header
// reads as empty and does not match.
bool TestHttpServer::hasBasicCredentials(const Request &request, const QByteArray &header,
                                         const QByteArray &user, const QByteArray &password)
{
    return request.header(header) == "Basic " + (user + ':' + password).toBase64();
}

TestHttpServer::Response TestHttpServer::authenticationRequired(const QByteArray &realm)
{
    Response response = status(401, "unauthorized");
    response.headers.append({ "WWW-Authenticate", "Basic realm=\"" + realm + '"' });
    return response;
}

TestHttpServer::Response TestHttpServer::proxyAuthenticationRequired(const QByteArray &realm)
{
    Response response = status(407, "proxy authentication required");
    response.headers.append({ "Proxy-Authenticate", "Basic realm=\"" + realm + '"' });
    return response;
}

#include "moc_testhttpserver.cpp"
