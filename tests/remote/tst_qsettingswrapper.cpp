// The settings wrapper on its local settings (the client inactive), and
// through a real server that the client started (the client active).
#include "qsettingswrapper.h"
#include "remoteclient.h"
#include "repository.h"
#include "serverprocess.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Tavlo::QSettingsWrapper;

namespace {

// In the file the doubled backslashes are single ones, which is how QSettings stores an array:
// entries numbered from 1 plus a size key. Array index 1 therefore means the keys under 2, and its
// name is b. The key top stands before the first section, so it belongs to no group.
const char Fixture[] = "top=1\n[Variables]\nTargetDir=/opt/sdk\nName=SDK\n"
                       "[list]\n1\\name=a\n2\\name=b\nsize=2\n";

// One command, with what it needs around it, on either kind of settings;
// the result is what the caller compares.
template<typename Settings>
QVariant perform(Settings &s, const QString &command)
{
    // Compiled once for QSettings and once for the wrapper, so a branch can only use calls that
    // both classes offer in the same form. The results go into a QVariant so that the caller can
    // compare whole lists at once.
    if (command == QLatin1String("applicationName"))
        return s.applicationName();
    // The group stays open while the answers are gathered, so the keys resolve relative to it: the
    // group is Variables, the child keys are Name and TargetDir, and Name gives SDK.
    if (command == QLatin1String("beginGroup")) {
        s.beginGroup(QStringLiteral("Variables"));
        return QVariantList { s.group(), s.childKeys(), s.value(QStringLiteral("Name")) };
    }
    // Index 1 is the second entry, so the expected answer is the size 2 and the name b.
    if (command == QLatin1String("beginReadArray")) {
        const int size = s.beginReadArray(QStringLiteral("list"));
        s.setArrayIndex(1);
        return QVariantList { size, s.value(QStringLiteral("name")) };
    }
    // Only the last of three announced entries is written. The keys that appear are items/3/id,
    // since stored entries count from 1, and items/size, which comes from the announced size and
    // not from what was written.
    if (command == QLatin1String("beginWriteArray")) {
        s.beginWriteArray(QStringLiteral("items"), 3);
        s.setArrayIndex(2);
        s.setValue(QStringLiteral("id"), 7);
        s.endArray();
        return s.allKeys();
    }
    if (command == QLatin1String("clear")) {
        s.clear();
        return s.allKeys();
    }
    if (command == QLatin1String("contains"))
        return QVariantList { s.contains(QStringLiteral("Variables/TargetDir")),
                              s.contains(QStringLiteral("missing")) };
    // After endArray the group must be empty again; a begin and end that did not pair up would
    // still show the array's name here.
    if (command == QLatin1String("endArray")) {
        s.beginReadArray(QStringLiteral("list"));
        s.endArray();
        return s.group();
    }
    if (command == QLatin1String("endGroup")) {
        s.beginGroup(QStringLiteral("Variables"));
        s.endGroup();
        return s.group();
    }
    if (command == QLatin1String("fallbacksEnabled"))
        return s.fallbacksEnabled();
    // Only the last part of the path is compared, because the two settings work on files in
    // different folders. This is why remoteCommands gives both files the same name.
    if (command == QLatin1String("fileName"))
        return QFileInfo(s.fileName()).fileName();
    if (command == QLatin1String("group"))
        return s.group();
    if (command == QLatin1String("isWritable"))
        return s.isWritable();
    if (command == QLatin1String("organizationName"))
        return s.organizationName();
    // Removing a group takes its keys along, so top and the keys of the array list remain.
    if (command == QLatin1String("remove")) {
        s.remove(QStringLiteral("Variables"));
        return s.allKeys();
    }
    // The name is read before endArray, because afterwards the same key would be looked up outside
    // the array, where the fixture has none. Index 0 gives a.
    if (command == QLatin1String("setArrayIndex")) {
        s.beginReadArray(QStringLiteral("list"));
        s.setArrayIndex(0);
        const QVariant first = s.value(QStringLiteral("name"));
        s.endArray();
        return first;
    }
    // Fallbacks are on by default, so an answer of false shows that the call took effect.
    if (command == QLatin1String("setFallbacksEnabled")) {
        s.setFallbacksEnabled(false);
        return s.fallbacksEnabled();
    }
    // Covers an existing key that is overwritten, a list and a floating-point number. The key list
    // gets a value of its own beside the array of the same name, because QSettings keeps list and
    // list/size as separate keys.
    if (command == QLatin1String("setValue")) {
        s.setValue(QStringLiteral("Variables/TargetDir"), QStringLiteral("/srv/sdk"));
        s.setValue(QStringLiteral("list"), QStringList { "x", "y" });
        s.setValue(QStringLiteral("number"), 3.5);
        return QVariantList { s.value(QStringLiteral("Variables/TargetDir")),
                              s.value(QStringLiteral("list")), s.value(QStringLiteral("number")) };
    }
    // Converted to int so that the QVariant holds a plain number on both sides.
    if (command == QLatin1String("status"))
        return int(s.status());
    if (command == QLatin1String("sync")) {
        s.setValue(QStringLiteral("synced"), true);
        s.sync();
        return int(s.status());
    }
    // The first answer is the text 1 read from the file, the second an invalid QVariant for the
    // absent key.
    if (command == QLatin1String("value"))
        return QVariantList { s.value(QStringLiteral("top")), s.value(QStringLiteral("missing")) };
    // The default 9 must be ignored, since top exists; only the absent key takes its default.
    if (command == QLatin1String("value with default"))
        return QVariantList { s.value(QStringLiteral("top"), 9),
                              s.value(QStringLiteral("missing"), QStringLiteral("fallback")) };
    if (command == QLatin1String("childKeys"))
        return s.childKeys();
    if (command == QLatin1String("allKeys"))
        return s.allKeys();
    if (command == QLatin1String("childGroups"))
        return s.childGroups();
    // Reached by a name that has no branch above. Both settings would give this same text and
    // compare equal, so the names in remoteCommands_data must match the branches exactly.
    return QStringLiteral("no such command");
}

// A file that cannot be opened reads as empty, so a polling comparison simply tries again until
// the file is there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the slots in the order they are declared. Once activate() has run, the client stays
// active until cleanupTestCase, so tests of purely local settings have to stand before the first
// test that calls it.
class tst_QSettingsWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Native settings of an organization land under the home directory's
        // configuration folder; keep them in the fixture.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!Tavlo::RemoteClient::instance().isActive());
    }

    // The arguments are listed as application, organization, scope, format and file name, with the
    // application first although the constructors take the organization first. The file name stays
    // empty for settings named by organization. The constructor column picks the overload to call.
    void createArguments_data()
    {
        QTest::addColumn<int>("constructor");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("organization and application") << 0
            << QVariantList { "App", "Org", 0, int(QSettings::NativeFormat), QString() };
        QTest::newRow("scope") << 1
            << QVariantList { "App", "Org", 1, int(QSettings::NativeFormat), QString() };
        QTest::newRow("format and scope") << 2
            << QVariantList { "App", "Org", 0, int(QSettings::IniFormat), QString() };
    }
    void createArguments()
    {
        QFETCH(int, constructor);
        QFETCH(QVariantList, arguments);
        // Held by pointer because the overload is chosen at run time while the checks below are
        // shared.
        QScopedPointer<QSettingsWrapper> settings;
        if (constructor == 0)
            settings.reset(new QSettingsWrapper(QStringLiteral("Org"), QStringLiteral("App")));
        else if (constructor == 1)
            settings.reset(new QSettingsWrapper(QSettingsWrapper::SystemScope, QStringLiteral("Org"),
                                                QStringLiteral("App")));
        else
            settings.reset(new QSettingsWrapper(QSettings::IniFormat, QSettingsWrapper::UserScope,
                                                QStringLiteral("Org"), QStringLiteral("App")));
        QCOMPARE(settings->createArguments(), arguments);
        QCOMPARE(int(settings->scope()), arguments.at(2).toInt());
        QCOMPARE(int(settings->format()), arguments.at(3).toInt());
        QCOMPARE(settings->organizationName(), QStringLiteral("Org"));
        QCOMPARE(settings->applicationName(), QStringLiteral("App"));
    }

    // Writes with one wrapper and reads with a second, so the values checked at the end come from
    // the file and not from the first object's memory.
    void fileSettingsRoundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("tool.ini"));
        {
            // The block ends this wrapper's life before the file is examined, since its
            // destruction is what writes the file and sets the permissions.
            QSettingsWrapper settings(path, QSettings::IniFormat);
            const QVariantList arguments = settings.createArguments();
            QCOMPARE(arguments.at(4).toString(), path);
            QCOMPARE(arguments.at(3).toInt(), int(QSettings::IniFormat));
            QCOMPARE(settings.fileName(), path);
            QVERIFY(settings.isWritable());

            settings.setValue(QStringLiteral("top"), 1);
            settings.beginGroup(QStringLiteral("Variables"));
            QCOMPARE(settings.group(), QStringLiteral("Variables"));
            settings.setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/sdk"));
            settings.endGroup();
            // Entry i stores its own number, so list/1/name is 0 and list/2/name is 1. Reading
            // index 1 further down must therefore give 1.
            settings.beginWriteArray(QStringLiteral("list"), 2);
            for (int i = 0; i < 2; ++i) {
                settings.setArrayIndex(i);
                settings.setValue(QStringLiteral("name"), QString::number(i));
            }
            settings.endArray();
            QVERIFY(settings.contains(QStringLiteral("Variables/TargetDir")));
            QVERIFY(!settings.value(QStringLiteral("missing")).isValid());
            QCOMPARE(settings.value(QStringLiteral("missing"), 5).toInt(), 5);
            settings.setFallbacksEnabled(false);
            QVERIFY(!settings.fallbacksEnabled());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Going away wrote the file and opened it to group and others.
        QVERIFY(QFile::permissions(path) & QFile::ReadGroup);
        QVERIFY(QFile::permissions(path) & QFile::ReadOther);

        QSettingsWrapper settings(path, QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(settings.value(QStringLiteral("Variables/TargetDir")).toString(),
                 QStringLiteral("/opt/sdk"));
        // The array shows up among the groups, because QSettings stores it as a group with
        // numbered children.
        QCOMPARE(settings.childGroups(), (QStringList { "Variables", "list" }));
        QCOMPARE(settings.childKeys(), QStringList { "top" });
        QCOMPARE(settings.beginReadArray(QStringLiteral("list")), 2);
        settings.setArrayIndex(1);
        QCOMPARE(settings.value(QStringLiteral("name")).toString(), QStringLiteral("1"));
        settings.endArray();
        settings.remove(QStringLiteral("top"));
        QVERIFY(!settings.allKeys().contains(QStringLiteral("top")));
        settings.clear();
        settings.sync();
        QVERIFY(settings.allKeys().isEmpty());
    }

    // Every command answers through the server what a local QSettings on
    // a twin file answers, and leaves the same file behind.
    void remoteCommands_data()
    {
        QTest::addColumn<QString>("command");
        // Each name is both the row's title and the command passed to perform(). Every row gets
        // its own pair of files, so a command such as clear cannot affect the next one.
        for (const char *command : { "applicationName", "beginGroup", "beginReadArray",
                                     "beginWriteArray", "clear", "contains", "endArray", "endGroup",
                                     "fallbacksEnabled", "fileName", "group", "isWritable",
                                     "organizationName", "remove", "setArrayIndex",
                                     "setFallbacksEnabled", "setValue", "status", "sync", "value",
                                     "value with default", "childKeys", "allKeys",
                                     "childGroups" }) {
            QTest::newRow(command) << QString::fromLatin1(command);
        }
    }
    void remoteCommands()
    {
        QFETCH(QString, command);
        QVERIFY(activate());
        QTemporaryDir dir;
        const QString localPath = dir.filePath(QStringLiteral("local.ini"));
        const QString remotePath = dir.filePath(QStringLiteral("remote/local.ini"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("remote")));
        // Each QFile closes at the end of its pass, so the fixture is on disk before either
        // settings object reads it.
        for (const QString &path : { localPath, remotePath }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Fixture);
        }

        QVariant expected;
        QVariant actual;
        {
            // Both objects must be gone before the files are compared, since QSettings may hold
            // changes back until it is destroyed.
            QSettings local(localPath, QSettings::IniFormat);
            QSettingsWrapper remote(remotePath, QSettings::IniFormat);
            expected = perform(local, command);
            actual = perform(remote, command);
            // Guards against a false match: a wrapper that had quietly worked on local settings
            // would give the same answers.
            QVERIFY(remote.isConnectedToServer());
        }
        QCOMPARE(actual, expected);
        // Polled, because the remote file is written by another process, which may finish after
        // the wrapper is gone.
        QTRY_COMPARE(readFile(remotePath), readFile(localPath));
    }

    // These values must survive being sent to the server and back. They cover simple types, nested
    // containers, an invalid value and a type of the project's own inside a list.
    void remoteValueOfEveryKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("string") << QVariant(QStringLiteral("text"));
        QTest::newRow("integer") << QVariant(-12);
        QTest::newRow("flag") << QVariant(true);
        // The length is given because the first byte is zero, which would otherwise end the string
        // at once.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("string list") << QVariant(QStringList { "a", "b" });
        QTest::newRow("variant map") << QVariant(QVariantMap { { "k", 1 }, { "l", QVariantList { 2, "3" } } });
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QTest::newRow("invalid") << QVariant();
        // The type is registered before the first row that wraps one, and so before any such value
        // is sent.
        Tavlo::Repository::registerMetaType();
        QTest::newRow("repositories") << QVariant(QVariantList {
            QVariant::fromValue(Tavlo::Repository(QUrl(QStringLiteral("file:///repository")), true, false)) });
    }
    void remoteValueOfEveryKind()
    {
        QFETCH(QVariant, value);
        QVERIFY(activate());
        QTemporaryDir dir;
        QSettingsWrapper remote(dir.filePath(QStringLiteral("kinds.ini")), QSettings::IniFormat);
        remote.setValue(QStringLiteral("key"), value);
        QCOMPARE(remote.value(QStringLiteral("key")), value);
        // The key other was never set, so the default itself makes the trip and must return
        // unchanged.
        QCOMPARE(remote.value(QStringLiteral("other"), value), value);
        QVERIFY(remote.isConnectedToServer());
    }

    // Native settings of an organization: the server builds them from the
    // scope and format that are sent, in its own configuration folder.
    void remoteOrganizationSettings()
    {
        QVERIFY(activate());
        {
            QSettingsWrapper remote(QStringLiteral("TavloTestOrg"), QStringLiteral("TavloTestApp"));
            remote.setValue(QStringLiteral("key"), 5);
            // The expected path lies in the folder that activate() put into XDG_CONFIG_HOME, which
            // shows that the server and not this process chose the location.
            QCOMPARE(remote.fileName(), m_configHome + QLatin1String("/TavloTestOrg/TavloTestApp.conf"));
            QCOMPARE(remote.organizationName(), QStringLiteral("TavloTestOrg"));
            QVERIFY(remote.isConnectedToServer());
        }
        const QString path = m_configHome + QLatin1String("/TavloTestOrg/TavloTestApp.conf");
        QTRY_VERIFY(QFile::exists(path));
        // Each attempt builds a new QSettings on the path, so it reads what the server has written
        // by then.
        QTRY_COMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("key")).toInt(), 5);
    }

    // The user's own settings stay in this process while the server runs:
    // no call reaches it, and nothing lands in the server's folder.
    void localOnlyWhileClientActive()
    {
        QVERIFY(activate());
        const QString serverPath = m_configHome + QLatin1String("/TavloTestOrg/TavloLocalApp.conf");
        {
            QSettingsWrapper settings(QStringLiteral("TavloTestOrg"), QStringLiteral("TavloLocalApp"));
            // Switched before the first read or write, so no earlier call can have gone to the
            // server.
            settings.setLocalOnly(true);
            QVERIFY(settings.isLocalOnly());
            settings.setValue(QStringLiteral("key"), 7);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
            QCOMPARE(settings.value(QStringLiteral("key")).toInt(), 7);
            // The path is compared with that of a plain QSettings made in this process, so the
            // test needs no fixed idea of where local settings live.
            QCOMPARE(settings.fileName(), QSettings(QStringLiteral("TavloTestOrg"),
                                                    QStringLiteral("TavloLocalApp")).fileName());
            QVERIFY(settings.fileName() != serverPath);
            QVERIFY(!settings.isConnectedToServer());
        }
        const QString localPath = QSettings(QStringLiteral("TavloTestOrg"), QStringLiteral("TavloLocalApp")).fileName();
        QCOMPARE(QSettings(localPath, QSettings::IniFormat).value(QStringLiteral("key")).toInt(), 7);
        // The file lies outside this test's temporary folder and would otherwise outlive the run.
        QFile::remove(localPath);
        QVERIFY(!QFile::exists(serverPath));
        // The same wrapper without the switch goes to the server.
        QSettingsWrapper remote(QStringLiteral("TavloTestOrg"), QStringLiteral("TavloLocalApp"));
        // The 7 stored locally must not be visible here, as the server keeps a separate file.
        QVERIFY(!remote.value(QStringLiteral("key")).isValid());
        QVERIFY(remote.isConnectedToServer());
    }

    // A root client writes a settings file into a folder only its owner may
    // enter; dropping the wrapper opens the file to group and others.
    void remoteFileInPrivateFolder()
    {
        QVERIFY(activate());
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString path = dir.filePath(QStringLiteral("tool.ini"));
        {
            QSettingsWrapper remote(path, QSettings::IniFormat);
            remote.setValue(QStringLiteral("Variables/TargetDir"), QStringLiteral("/opt/sdk"));
            QVERIFY(remote.isConnectedToServer());
        }
        // QFile reports separate bits for the owner, the current user, the group and others. The
        // mask drops the owner's bits and keeps the other three sets, which leaves 0x0644. The
        // server's mask of 077 alone would have left the group and others with nothing.
        QTRY_COMPARE(QFile::permissions(path) & 0x0fff,
                     QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                         | QFile::ReadOther);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Variables/TargetDir")),
                 QVariant(QStringLiteral("/opt/sdk")));
    }

    void cleanupTestCase() { Tavlo::RemoteClient::destroy(); }

private:
    // Starts the server once, as the client of a production run does.
    bool activate()
    {
        Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
        // Later calls find the client active and return, so all the remote tests share one server.
        if (client.isActive())
            return true;
        // The server inherits the strict mask and the configuration folder.
        ::umask(077);
        // The mask and the variable must be in place before setActive(true), because a child
        // process takes both over when it starts. The mask also applies to files this process
        // creates from here on.
        m_configHome = m_dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome));
        client.init(m_dir.filePath(QStringLiteral("srv")), QStringLiteral("settings-test-key"),
                    Tavlo::Protocol::Mode::Production, Tavlo::Protocol::StartAs::User);
        client.setServerCommand(ServerTest::installer());
        client.setActive(true);
        return client.isActive();
    }

    // Holds the server's socket and configuration folder, so it has to last as long as the test
    // object.
    QTemporaryDir m_dir;
    // Empty until activate() has run; a test must call that before it builds a path from this.
    QString m_configHome;
};

QTEST_GUILESS_MAIN(tst_QSettingsWrapper)

#include "tst_qsettingswrapper.moc"
