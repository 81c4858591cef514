#include "polkitfixture.h"
#include "runnerstandin.h"
#include "samplesite.h"
#include "unuseduserid.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Nobody = QStringLiteral("nobody");

// setpriv's arguments that start a program as the user: a name with its
// group, or a bare user id with the group of the same number.
QStringList asUser(const QString &user)
{
    if (user == Nobody)
        return { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups") };
    return { QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user, QStringLiteral("--clear-groups") };
}

bool chownTo(const QString &path, const QString &user)
{
    const uid_t uid = user == Nobody ? 65534 : user.toUInt();
    return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

} // namespace

// Who may attach to the hook's port of the installer started as a user starts
// it, with --wexel-port alone: the installer's own user and root; a runner
// of another user is closed before its environment counts.
class tst_HookPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runnerUsers_data();
    void runnerUsers();
    void openAddress();

private:
    // The installer as the user ("root" runs it as the test does), on the
    // port; false when it did not listen.
    bool startInstaller(QProcess *installer, const QString &user, quint16 port,
                        const QProcessEnvironment &extra = {});
    // The runner stand-in as the user ("root": as the test), attaching with
    // the extra lines; what it printed on standard output.
    QByteArray runRunner(const QString &user, quint16 port, const QByteArray &lines);

    SampleSite m_site;
    QString m_skip;
    QString m_shared;
    QString m_library;
};

void tst_HookPeer::initTestCase()
{
    QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
    QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
    if (::geteuid() != 0) {
        m_skip = QStringLiteral("needs root: only root starts the installer and runners as other users");
        return;
    }
    // Every user reaches the site and writes in the shared folder, where the
    // runners' wrapper library lies and where it would write its marks.
    const QString site = QFileInfo(m_site.installer()).absolutePath();
    QVERIFY(::chmod(QFile::encodeName(site).constData(), 0755) == 0);
    m_skip = PolkitFixture::nobodyCannotStart(m_site.installer());
    if (m_skip.isEmpty())
        m_skip = PolkitFixture::nobodyCannotStart(QStringLiteral(TAVLO_RUNNER_STANDIN));
    if (!m_skip.isEmpty())
        return;
    m_shared = site + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(m_shared));
    QVERIFY(::chmod(QFile::encodeName(m_shared).constData(), 01777) == 0);
    m_library = m_shared + QStringLiteral("/libwexelmarkerWrapper.so");
    QVERIFY(QFile::copy(QStringLiteral(RUNNER_MARKER_LIBRARY), m_library));
}

bool tst_HookPeer::startInstaller(QProcess *installer, const QString &user, quint16 port,
                                  const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = m_site.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    installer->setProcessEnvironment(environment);
    const QStringList arguments { QStringLiteral("--wexel-port"), QString::number(port) };
    if (user == QLatin1String("root"))
        installer->start(m_site.installer(), arguments);
    else
        installer->start(QStringLiteral("setpriv"), asUser(user) + QStringList { m_site.installer() } + arguments);
    return installer->waitForStarted(10000) && RunnerStandIn::waitForAttachPort(port, 30000);
}

QByteArray tst_HookPeer::runRunner(const QString &user, quint16 port, const QByteArray &lines)
{
    QProcess runner;
    const QStringList arguments { QStringLiteral("attach"), QString::number(port), QString::fromLocal8Bit(lines) };
    const QString program = QStringLiteral(TAVLO_RUNNER_STANDIN);
    if (user == QLatin1String("root"))
        runner.start(program, arguments);
    else
        runner.start(QStringLiteral("setpriv"), asUser(user) + QStringList { program } + arguments);
    if (!runner.waitForFinished(40000)) {
        runner.kill();
        runner.waitForFinished(5000);
        return "runner did not end: " + runner.readAllStandardOutput();
    }
    return runner.readAllStandardOutput();
}

void tst_HookPeer::runnerUsers_data()
{
    QTest::addColumn<QString>("installerUser");
    QTest::newRow("installer as root") << QStringLiteral("root");
    QTest::newRow("installer as nobody") << Nobody;
}

void tst_HookPeer::runnerUsers()
{
    QFETCH(QString, installerUser);
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    const QString other = QString::number(TestSupport::unusedUserId());
    // A home and a temporary folder of the installer user's own.
    const QString site = QFileInfo(m_site.installer()).absolutePath();
    const QString home = site + QStringLiteral("/home-") + installerUser;
    const QString temporary = site + QStringLiteral("/tmp-") + installerUser;
    QVERIFY(chownTo(home, installerUser));
    QVERIFY(chownTo(temporary, installerUser));
    QProcessEnvironment own;
    own.insert(QStringLiteral("HOME"), home);
    own.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    own.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    own.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    own.insert(QStringLiteral("TMPDIR"), temporary);
    const QString foreignMark = m_shared + QStringLiteral("/foreign-") + installerUser;
    QFile::remove(foreignMark);

    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    const auto outputSoFar = [&] { return output += installer.readAll(); };
    QVERIFY2(startInstaller(&installer, installerUser, port, own), outputSoFar().constData());

    // Another user's runner names a library of its own and, in a variable,
    // the file for the library to write, all sent before the hello: it is
    // closed at once, and nothing is loaded.
    const QByteArray refused = runRunner(other, port,
        "WEXEL_NUM_WRAPPERS=1\nWEXEL_WRAPPER_0=" + QFile::encodeName(m_library) + "\nWEXEL_TEST_MARKER_FILE="
            + QFile::encodeName(foreignMark) + "\n");
    QCOMPARE(refused, QByteArray("attach refused\n"));
    const QByteArray warning = "AttachWatcher: Refused a runner of user id " + other.toLatin1() + " from 127.0.0.1:";
    QVERIFY2(QTest::qWaitFor([&] { return outputSoFar().contains(warning); }, 10000), output.constData());
    QVERIFY2(!output.contains("Loading Application Wrapper"), output.constData());

    // The installer's own user attaches, naming the library but no file: had
    // the other runner's lines been applied, the library would write its
    // mark into that runner's file now.
    const QByteArray attached = "attached, pid " + QByteArray::number(installer.processId()) + "\n";
    QCOMPARE(runRunner(installerUser, port,
                       "WEXEL_NUM_WRAPPERS=1\nWEXEL_WRAPPER_0=" + QFile::encodeName(m_library) + "\n"),
             attached);
    const QByteArray loaded = "Loading Application Wrapper '" + QFile::encodeName(m_library) + "'";
    QVERIFY2(QTest::qWaitFor([&] { return outputSoFar().contains(loaded); }, 10000), output.constData());
    QVERIFY2(!output.contains(loaded + " failed"), output.constData());
    QVERIFY(!QFileInfo::exists(foreignMark));

    // Root's runner attaches to any user's installer.
    if (installerUser != QLatin1String("root"))
        QCOMPARE(runRunner(QStringLiteral("root"), port, {}), attached);

    QCOMPARE(output.count("AttachWatcher: Refused"), 1);
    QVERIFY2(!output.contains("WEXEL_ATTACHABLE_ADDRESS"), output.constData());
    installer.kill();
    installer.waitForFinished(10000);
    QVERIFY(!QFileInfo::exists(foreignMark));
}

// Listening on every address, the installer cannot tell who connects: it
// says so once on standard error and lets any runner in.
void tst_HookPeer::openAddress()
{
    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    QProcessEnvironment everywhere;
    everywhere.insert(QStringLiteral("WEXEL_ATTACHABLE_ADDRESS"), QStringLiteral("0.0.0.0"));
    QProcess installer;
    QVERIFY(startInstaller(&installer, QStringLiteral("root"), port, everywhere));
    if (m_skip.isEmpty()) {
        QCOMPARE(runRunner(QString::number(TestSupport::unusedUserId()), port, {}),
                 "attached, pid " + QByteArray::number(installer.processId()) + "\n");
    }
    installer.kill();
    installer.waitForFinished(10000);
    const QByteArray errors = installer.readAllStandardError();
    const QByteArray notice =
        "AttachWatcher: WEXEL_ATTACHABLE_ADDRESS is 0.0.0.0, no loopback address: any host that reaches it can "
        "attach and run code in this process as its user (user id " + QByteArray::number(::geteuid())
        + "). Use it on test machines only.\n";
    QVERIFY2(errors.contains(notice), errors.constData());
    QCOMPARE(errors.count("WEXEL_ATTACHABLE_ADDRESS"), 1);
}

QTEST_GUILESS_MAIN(tst_HookPeer)
#include "tst_hookpeer.moc"
