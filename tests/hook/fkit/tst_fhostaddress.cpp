/*
 * Tests the parsing, printing, classification and comparison of FHostAddress, and its host lookup
 * against a FakeHostResolver that holds the answers. Most tests are tables, a _data function
 * feeding rows to the test of the same name. Whether IPv6 is used is decided once per process from
 * WEXEL_IPV6, so ipv6Switch() starts this executable again for each value and compares what the
 * child prints. main() takes the child's path when TST_FHOSTADDRESS_CHILD is set.
 */
#include "fakehostresolver.h"
#include "fhostaddress.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstdlib>

// In a child: what the IPv6 switch decided, before and after the variable changes.
static int ipv6SwitchChild()
{
    // One address of each family, so the count printed below tells whether IPv6 was left out: 2
    // with it, 1 without.
    FakeHostResolver resolver;
    resolver.add("runner.test", { "127.0.0.1", "::1" });
    const auto found = FHostAddress::lookupHost(QStringLiteral("runner.test"));
    std::printf("any=%s family=%s found=%d\n", qPrintable(FHostAddress::defaultAnyAddress().toString()),
                resolver.lastFamily == AF_INET ? "inet" : resolver.lastFamily == AF_UNSPEC ? "unspec" : "?",
                int(found.value().size()));
    ::setenv("WEXEL_IPV6", std::getenv("WEXEL_IPV6") && std::string(std::getenv("WEXEL_IPV6")) == "0" ? "1" : "0", 1);
    // The variable has just been turned round, "0" to "1" and everything else to "0". The same
    // address as in the first line shows that the decision was kept and not read again.
    std::printf("later=%s\n", qPrintable(FHostAddress::defaultAnyAddress().toString()));
    return 0;
}

class tst_FHostAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // In the rows 1 goes with IPv6 and 0 with IPv4. Rows that must fail only fill this column
        // and the next, as parse() returns before it reads them.
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("printed");

        QTest::newRow("IPv6 loopback") << "::1" << true << 1 << "::1";
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << true << 0 << "127.0.0.1";
        // A mapped address stays IPv6, though its last four bytes are printed in dotted form.
        QTest::newRow("mapped") << "::ffff:127.0.0.5" << true << 1 << "::ffff:127.0.0.5";
        QTest::newRow("no leading zeros") << "10.0.20.3" << true << 0 << "10.0.20.3";
        QTest::newRow("name") << "localhost" << false << 0 << "";
        // Some system parsers take fewer than four parts as shorthand for an IPv4 address; here
        // all four are required.
        QTest::newRow("three parts") << "1.2.3" << false << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
        QTest::newRow("IPv4 with port is never IPv4") << "1.2.3.4:80" << false << 0 << "";
        QTest::newRow("scope") << "fe80::1%eth0" << false << 0 << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto result = FHostAddress::fromString(text);
        QCOMPARE(!result.isError(), ok);
        if (!ok) {
            QCOMPARE(result.errorMessage(), QStringLiteral("Could not parse host address"));
            // A failed result has no address to compare with the remaining columns.
            return;
        }
        QTEST(result.value().protocol(), "protocol");
        QTEST(result.value().toString(), "printed");
    }

    void ipv4ByteOrder()
    {
        const FHostAddress address = FHostAddress::fromString(QStringLiteral("127.1.2.3")).value();
        QCOMPARE(address.toIPv4Address(), quint32(0x7f010203));
        QCOMPARE(FHostAddress(quint32(0x0a000001)).toString(), QStringLiteral("10.0.0.1"));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<bool>("any");
        QTest::addColumn<bool>("mapped");

        QTest::newRow("::1") << "::1" << true << false << false;
        QTest::newRow("::2") << "::2" << false << false << false;
        QTest::newRow("::") << "::" << false << true << false;
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.5" << true << false << true;
        QTest::newRow("mapped other") << "::ffff:10.0.0.1" << false << false << true;
        QTest::newRow("127.255.0.1") << "127.255.0.1" << true << false << false;
        QTest::newRow("128.0.0.1") << "128.0.0.1" << false << false << false;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false << true << false;
    }

    void classify()
    {
        QFETCH(QString, text);
        // Taken without a check for errors, so each row needs a text that parses.
        const FHostAddress address = FHostAddress::fromString(text).value();
        QTEST(address.isLoopback(), "loopback");
        QTEST(address.isAny(), "any");
        QTEST(address.isMapped(), "mapped");
    }

    void withPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // The brackets keep the colons of the address apart from the one before the port. A mapped
        // address gets them too, being printed as IPv6.
        QTest::newRow("IPv6") << "::1" << "[::1]:4322";
        QTest::newRow("IPv4") << "127.0.0.1" << "127.0.0.1:4322";
        QTest::newRow("mapped") << "::ffff:127.0.0.1" << "[::ffff:127.0.0.1]:4322";
    }

    void withPort()
    {
        QFETCH(QString, text);
        QTEST(FHostAddress::fromString(text).value().toStringWithPort(4322), "printed");
    }

    void equalityAndMapping()
    {
        const FHostAddress ipv4 = FHostAddress::ipv4LoopbackAddress();
        const FHostAddress mapped = FHostAddress::fromString(QStringLiteral("::ffff:127.0.0.1")).value();
        // Equality includes the protocol: the two name the same host but differ until toMapped()
        // turns the mapped one into its IPv4 form.
        QVERIFY(ipv4 != mapped);
        QVERIFY(mapped.toMapped() == ipv4);
        // An address made without arguments is the IPv4 any address, not an invalid value.
        QVERIFY(FHostAddress() == FHostAddress::ipv4AnyAddress());
        QVERIFY(FHostAddress::ipv6AnyAddress() != FHostAddress::ipv4AnyAddress());
        const FIPv6Address loopback = FIPv6Address::loopbackAddress();
        // The length counts bytes. ::1 is fifteen zero bytes and a one, so it shares 15 bytes with
        // :: but not 16. A length of 0 matches whatever the prefix is.
        QVERIFY(loopback.hasPrefix(FIPv6Address::anyAddress(), 15));
        QVERIFY(!loopback.hasPrefix(FIPv6Address::anyAddress(), 16));
        QVERIFY(loopback.hasPrefix(FIPv6Address::mappedPrefix(), 0));
    }

    void lookup_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("error");

        QTest::newRow("order kept, duplicates too, other families skipped")
            << QList<QByteArray> { "::1", "unix", "127.0.0.1", "127.0.0.1" }
            << QStringList { "::1", "127.0.0.1", "127.0.0.1" } << "";
        QTest::newRow("nothing usable") << QList<QByteArray> { "unix" } << QStringList()
                                        << "Could not resolve \"runner.test\": No address found";
    }

    void lookup()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QStringList, found);
        QFETCH(QString, error);
        FakeHostResolver resolver;
        resolver.add("runner.test", entries);
        const auto result = FHostAddress::lookupHost(QStringLiteral("runner.test"));
        // Both families are asked for only while IPv6 is on, so this needs a test process not
        // started with WEXEL_IPV6=0.
        QCOMPARE(resolver.lastFamily, AF_UNSPEC);
        // The message is empty on success and the list is empty on failure, so both can be
        // compared for every row without a branch.
        QCOMPARE(result.errorMessage(), error);
        QStringList printed;
        for (const FHostAddress &address : result.value())
            printed << address.toString();
        QCOMPARE(printed, found);
    }

    void lookupFailure()
    {
        FakeHostResolver resolver;
        const auto result = FHostAddress::lookupHost(QStringLiteral("nowhere.test"));
        // No name was added to the resolver, so the lookup fails with EAI_NONAME. The expected
        // text comes from gai_strerror, because its wording depends on the system.
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("Could not resolve \"nowhere.test\": %1").arg(QString::fromLocal8Bit(gai_strerror(EAI_NONAME))));
        QVERIFY(result.value().empty());
    }

    void ipv6Switch_data()
    {
        QTest::addColumn<QByteArray>("value"); // "unset": not in the environment
        QTest::addColumn<QByteArray>("expected");

        // Only the exact text "0" turns IPv6 off; unset, empty and "00" all leave it on. Off means
        // the IPv4 any address, a lookup limited to AF_INET and one address found instead of two.
        const QByteArray six = "any=:: family=unspec found=2\nlater=::\n";
        QTest::newRow("unset") << QByteArray("unset") << six;
        QTest::newRow("empty") << QByteArray("") << six;
        QTest::newRow("1") << QByteArray("1") << six;
        QTest::newRow("00") << QByteArray("00") << six;
        QTest::newRow("0") << QByteArray("0") << QByteArray("any=0.0.0.0 family=inet found=1\nlater=0.0.0.0\n");
    }

    void ipv6Switch()
    {
        QFETCH(QByteArray, value);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TST_FHOSTADDRESS_CHILD"), QStringLiteral("1"));
        // A value inherited from the caller would spoil the "unset" row, so it is removed first
        // and set again only for the other rows. The "empty" row does set the variable, to no
        // text.
        environment.remove(QStringLiteral("WEXEL_IPV6"));
        if (value != "unset")
            environment.insert(QStringLiteral("WEXEL_IPV6"), QString::fromLatin1(value));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        // The whole output is compared, so the child must print nothing but its two lines.
        QTEST(child.readAllStandardOutput(), "expected");
    }
};

int main(int argc, char **argv)
{
    // Only whether the variable is set counts, not its value. It must not be set for the test run
    // itself, which would then print the child's lines and run no tests.
    if (qEnvironmentVariableIsSet("TST_FHOSTADDRESS_CHILD"))
        return ipv6SwitchChild();
    QCoreApplication app(argc, argv);
    tst_FHostAddress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fhostaddress.moc"
