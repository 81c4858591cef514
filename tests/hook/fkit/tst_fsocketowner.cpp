#include "fsocketowner.h"
#include "loopbackpeer.h"
#include "unuseduserid.h"

#include <QtTest/QtTest>

#include <unistd.h>

using namespace LoopbackPeer;

namespace {

FHostAddress endAddress(int fd, bool peer, quint16 *port)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (peer)
        ::getpeername(fd, reinterpret_cast<sockaddr *>(&storage), &length);
    else
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length);
    if (storage.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&storage);
        FIPv6Address bytes;
        std::memcpy(bytes.c, &in6->sin6_addr, 16);
        *port = ntohs(in6->sin6_port);
        return FHostAddress(bytes);
    }
    const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
    *port = ntohs(in->sin_port);
    return FHostAddress(quint32(ntohl(in->sin_addr.s_addr)));
}

FHostAddress mappedForm(const FHostAddress &ipv4)
{
    return FHostAddress::fromString(QStringLiteral("::ffff:") + ipv4.toString()).value();
}

// Whether the socket tables show the end on port waiting out its time.
bool waitsOutItsTime(quint16 port)
{
    for (const char *path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile table(QString::fromLatin1(path));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        const QByteArray end = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields.at(1).endsWith(end) && fields.at(3) == "06") {
                return true;
            }
        }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(FSocketOwner::Source)

// The owner of a loopback connection's client end, asked as the attach
// watcher asks it: by the ends the accepted socket sees.
class tst_FSocketOwner : public QObject
{
    Q_OBJECT

private:
    static QList<QPair<const char *, FSocketOwner::Source>> sources()
    {
        return { { "any source", FSocketOwner::AnySource },
                 { "diagnostics", FSocketOwner::SocketDiagnostics },
                 { "tables", FSocketOwner::SocketTables } };
    }

private Q_SLOTS:
    void owner_data()
    {
        QTest::addColumn<FSocketOwner::Source>("source");
        QTest::addColumn<int>("listenFamily");
        QTest::addColumn<int>("clientFamily");
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<bool>("mappedQuestion");

        for (const auto &[name, source] : sources()) {
            for (const bool other : { false, true }) {
                const char *user = other ? "another user" : "own user";
                QTest::addRow("%s, IPv4, %s", name, user) << source << AF_INET << AF_INET << other << false;
                QTest::addRow("%s, IPv6, %s", name, user) << source << AF_INET6 << AF_INET6 << other << false;
            }
            // A dual-stack client reaching the IPv4 listener through a
            // mapped address; and a question in the mapped form.
            QTest::addRow("%s, IPv6 socket to IPv4", name) << source << AF_INET << AF_INET6 << true << false;
            QTest::addRow("%s, IPv4 asked as mapped", name) << source << AF_INET << AF_INET << true << true;
        }
    }

    void owner()
    {
        QFETCH(FSocketOwner::Source, source);
        QFETCH(int, listenFamily);
        QFETCH(int, clientFamily);
        QFETCH(bool, otherUser);
        QFETCH(bool, mappedQuestion);
        if (otherUser && ::geteuid() != 0)
            QSKIP("needs root: only root makes a socket for another user");
        const uid_t owner = otherUser ? TestSupport::unusedUserId() : ::geteuid();

        quint16 port = 0;
        Fd listener = bound(listenFamily, 0, true, &port);
        QVERIFY(listener.isValid());
        Fd client = ownedSocket(clientFamily, owner);
        QVERIFY(client.isValid());
        sockaddr_storage storage;
        socklen_t length = address(listenFamily, port, &storage);
        if (clientFamily != listenFamily) {
            sockaddr_in6 mapped {};
            mapped.sin6_family = AF_INET6;
            mapped.sin6_port = htons(port);
            QVERIFY(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped.sin6_addr) == 1);
            std::memcpy(&storage, &mapped, sizeof mapped);
            length = sizeof mapped;
        }
        QVERIFY(::connect(client.get(), reinterpret_cast<sockaddr *>(&storage), length) == 0);
        Fd server = accepted(listener.get());
        QVERIFY(server.isValid());

        quint16 ownPort = 0, peerPort = 0;
        FHostAddress own = endAddress(server.get(), false, &ownPort);
        FHostAddress peer = endAddress(server.get(), true, &peerPort);
        if (mappedQuestion) {
            own = mappedForm(own);
            peer = mappedForm(peer);
            QVERIFY(own.isMapped() && peer.isMapped());
        }
        const auto found = FSocketOwner::userOf(peer, peerPort, own, ownPort, source);
        QVERIFY2(!found.isError(), qPrintable(found.errorMessage()));
        QCOMPARE(found.value(), uint(owner));
        // The accepted end is the process's own, whoever connected.
        const auto ours = FSocketOwner::userOf(own, ownPort, peer, peerPort, source);
        QVERIFY2(!ours.isError(), qPrintable(ours.errorMessage()));
        QCOMPARE(ours.value(), uint(::geteuid()));
    }

    void goneOrNone_data()
    {
        QTest::addColumn<FSocketOwner::Source>("source");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("how");
        for (const auto &[name, source] : sources()) {
            for (const int family : { AF_INET, AF_INET6 }) {
                const char *ip = family == AF_INET ? "IPv4" : "IPv6";
                // Closed by its process: the kernel keeps the end a while, with no owner.
                QTest::addRow("%s, %s, closed", name, ip) << source << family << "closed";
                // Reset: the end is gone altogether.
                QTest::addRow("%s, %s, reset", name, ip) << source << family << "reset";
                // Closed on both sides: the client's end waits out its time (as uid 0).
                QTest::addRow("%s, %s, time-wait", name, ip) << source << family << "time-wait";
                QTest::addRow("%s, %s, never was", name, ip) << source << family << "never";
            }
        }
    }

    void goneOrNone()
    {
        QFETCH(FSocketOwner::Source, source);
        QFETCH(int, family);
        QFETCH(QString, how);
        quint16 port = 0;
        Fd listener = bound(family, 0, true, &port);
        QVERIFY(listener.isValid());
        Fd client = connected(family, port);
        QVERIFY(client.isValid());
        Fd server = accepted(listener.get());
        QVERIFY(server.isValid());
        quint16 ownPort = 0, peerPort = 0;
        const FHostAddress own = endAddress(server.get(), false, &ownPort);
        const FHostAddress peer = endAddress(server.get(), true, &peerPort);

        if (how == QLatin1String("closed")) {
            client.reset();
            QVERIFY(waitReadable(server.get(), 5000));
        } else if (how == QLatin1String("reset")) {
            reset(client);
            QVERIFY(waitReadable(server.get(), 5000));
        } else if (how == QLatin1String("time-wait")) {
            client.reset();
            QVERIFY(waitReadable(server.get(), 5000));
            server.reset();
            QVERIFY(QTest::qWaitFor([&] { return waitsOutItsTime(peerPort); }, 5000));
        }
        const quint16 askedPort = how == QLatin1String("never") ? quint16(peerPort ^ 0x5a5a) : peerPort;
        const auto found = FSocketOwner::userOf(peer, askedPort, own, ownPort, source);
        QVERIFY2(found.isError(), qPrintable(QString::number(found.value())));
    }
};

QTEST_GUILESS_MAIN(tst_FSocketOwner)
#include "tst_fsocketowner.moc"
