#ifndef WEXEL_FSOCKET_H
#define WEXEL_FSOCKET_H

#include "fhostaddress.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QString>

class FSocketPrivate;

// Where FSocket gets its descriptors from: socket(2) by default. Tests
// install their own to see how the socket copes with a kernel that refuses a
// family. Not owned.
class FSocketCreator
{
public:
    virtual ~FSocketCreator();
    // socket(2)'s contract: a descriptor, or -1 with errno set.
    virtual int createSocket(int family, int type, int protocol) = 0;

    static void setCurrent(FSocketCreator *creator);
    static FSocketCreator *current();
};

// One TCP socket over POSIX. Remembers its options and applies them to every
// descriptor it creates, keeps the first error that occurs until it is
// closed, and never raises SIGPIPE.
class FSocket
{
    Q_DISABLE_COPY(FSocket)

public:
    enum Error {
        NoError = 0,
        HostNotFoundError = 1,
        ConnectionRefusedError = 2,
        AddressInUseError = 3,
        SystemError = 4
    };

    FSocket();
    // Adopts a connected descriptor, as accept() gives it; its mode is left alone.
    explicit FSocket(int descriptor);
    ~FSocket();

    bool bind(const FHostAddress &address, quint16 port);
    bool listen(int backlog);
    // A new descriptor, or -1.
    int accept();
    bool connectToHost(const FHostAddress &address, quint16 port, bool blocking);
    // Resolves the name and tries each address in turn with a blocking connect.
    bool connectToHost(const QString &host, quint16 port);
    void finishNonBlockingConnect();

    // Above 0: the count read. 0 for a positive size: the peer has gone and
    // the socket is closed. -1: nothing to read now, or a recorded failure.
    int readBlock(char *buffer, int size);
    // 0 or more: the count written. 0 may also mean the peer has gone, when
    // the socket is no longer valid afterwards. -1: would block, or failed.
    int writeBlock(const char *buffer, int size);

    int bytesAvailable() const;
    // Polls for input, then answers bytesAvailable(); negative msecs wait
    // without limit.
    int waitForMore(int msecs, bool *timedOut = nullptr);
    // Polls until the socket can take more bytes: true when it can, false on
    // a time-out or a failure.
    bool waitForWritable(int msecs);
    bool waitForDisconnected(int msecs);
    int shutdown();
    void close();

    bool isValid() const;
    int descriptor() const;

    void setBlocking(bool blocking);
    bool isBlocking();
    void setTcpNoDelay(bool on);
    void setSendBufferSize(int size);
    void setReceiveBufferSize(int size);
    int sendBufferSize();
    int receiveBufferSize();

    quint16 localPort() const;
    FHostAddress localAddress() const;
    quint16 peerPort() const;
    FHostAddress peerAddress() const;

    int error() const;
    int errorCode() const;
    QString errorString() const;

private:
    QScopedPointer<FSocketPrivate> d_ptr;
    Q_DECLARE_PRIVATE(FSocket)
};

#endif // WEXEL_FSOCKET_H
