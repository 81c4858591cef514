/*
 * Tests QOvaloConfigurationPrivate: its defaults, setters, configuration file, remote body and the
 * state it keeps on disk between starts. Most cases work in this process, in a temporary home that
 * main() sets up and init() resets before each row. Cases about several runs, the shared user id
 * or the search for the file start this same program again with childMode; childMain() then prints
 * the configuration as JSON for the test to read. Expected messages are announced with
 * QTest::ignoreMessage, which also fails a case when the message does not come.
 */
#include "qovaloconfiguration_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaProperty>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QResource>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using Config = QOvaloConfigurationPrivate;

namespace {

// Must be the first argument: main() looks for it there before it does anything else, and turns
// into childMain() if it finds it.
const char childMode[] = "--configuration-child";

// Lower-case hexadecimal in groups of 8, 4, 4, 4 and 12. The anchors also refuse an id wrapped in
// braces.
const QRegularExpression userIdPattern(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// Every item by its property name, as the getters give it.
QVariantMap effectiveValues(QObject *config)
{
    QVariantMap values;
    const QMetaObject *meta = config->metaObject();
    // Starting at the offset of QOvaloConfiguration skips what QObject declares, such as
    // objectName. The end comes from the object's own class, so properties that a subclass adds
    // are included.
    for (int i = QOvaloConfiguration::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Only items that announce changes count. "valid" is a property too, but it is not among
        // the names that defaults() expects here.
        if (property.hasNotifySignal())
            values.insert(QLatin1String(property.name()), property.read(config));
    }
    return values;
}

// Constructs a configuration, prints its items and the shutdown flag as one
// JSON line, then ends as the mode says: "quit" through the event loop (a
// clean shutdown), "hang" waits to be killed, "print" returns at once.
int childMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argv[2];
    // The optional resource file has to be registered before the configuration is constructed,
    // because the constructor already searches for qtovalo.conf.
    if (argc > 3)
        QResource::registerResource(QString::fromLocal8Bit(argv[3]));
    Config config;
    QJsonObject out = QJsonObject::fromVariantMap(effectiveValues(&config));
    out.insert(QLatin1String("lastShutdown"), config.lastShutdown());
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    // Output to a pipe is buffered in blocks. Without the flush a hanging child would keep its
    // line to itself and the parent would wait in vain for something to read.
    std::fflush(stdout);
    if (mode == "quit") {
        // The timer fires once the loop is running; a quit() called before exec() would have no
        // effect.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    if (mode == "hang") {
        char buffer[64];
        // Blocks on the input pipe until the parent kills the child. If the parent goes away the
        // pipe closes, fgets returns null and the child ends by itself.
        while (std::fgets(buffer, sizeof buffer, stdin)) {}
    }
    return 0;
}

// Creates missing folders and replaces the old content. A failed QVERIFY2 marks the case as failed
// but returns only from this helper, so the caller still goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

// A file that cannot be opened reads as empty, so a comparison with it proves something only when
// the expected content is not empty, as it is in the cases here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Depends on the environment that main() sets. init() deletes this folder with all it holds, so it
// must never resolve to the user's real configuration.
QString stateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// The cases read the keys lastShutdown, remoteConfigHash and applicationVersion from it.
QString stateFile()
{
    return stateFolder() + QStringLiteral("/qtovalo.ini");
}

// Holds the last remote body byte for byte, even one that is not valid JSON.
QString remoteFile()
{
    return stateFolder() + QStringLiteral("/qtovalo_remote_config.conf");
}

// Reads the id from its own settings file, which lies outside stateFolder(). init() therefore
// leaves it alone, and one id serves the cases of this process.
QString storedUserId()
{
    const QSettings shared(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("BrenvoProject"), QStringLiteral("OvaloTrackerGlobal"));
    return shared.value(QStringLiteral("userId")).toString();
}

// Records every change signal of a configuration as (property, value).
class ChangeLog : public QObject
{
public:
    // Sets up one spy for each property with a change signal. Only changes made after this point
    // are recorded, so a case creates the log once its starting values are in place.
    explicit ChangeLog(QObject *config)
    {
        const QMetaObject *meta = config->metaObject();
        for (int i = QOvaloConfiguration::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.hasNotifySignal())
                continue;
            // The two lists grow together: the name at index i belongs to the spy at index i.
            m_names.append(QLatin1String(property.name()));
            m_spies.emplace_back(new QSignalSpy(config, property.notifySignal()));
        }
    }

    // The result is grouped by property, in the order the class declares them, and not by time;
    // only the changes of one property keep their order of arrival. With token set before server,
    // the list still begins with server. Expected lists have to be written that way.
    QList<QPair<QString, QVariant>> changes() const
    {
        QList<QPair<QString, QVariant>> all;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            for (const QList<QVariant> &arguments : *m_spies[i])
                all.append(qMakePair(m_names.at(int(i)), arguments.value(0)));
        }
        return all;
    }

    void clear()
    {
        for (const auto &spy : m_spies)
            spy->clear();
    }

private:
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

using Changes = QList<QPair<QString, QVariant>>;

// What a child printed. The values stay empty if it did not finish in time or its output was not a
// JSON object, so a case should check for a key before it relies on one.
struct ChildResult
{
    QJsonObject values;
    // The child's standard error, where its log messages end up.
    QByteArray errors;
};

} // namespace

// Most cases construct a configuration with no file to find, so they first announce the "Could not
// find" warning. The state folder starts empty in each row; whatever a case needs from an earlier
// start it makes itself with another object or a child.
class tst_QOvaloConfiguration : public QObject
{
    Q_OBJECT

private:
    // Where a case puts its configuration file. init() sets the path and removes the file; the
    // constructor reads it only if QT_OVALO_CONFIG names it.
    QString m_localFile;
    // A copy of this program in a folder of its own, for the search cases.
    QTemporaryDir m_copy;

    // The values a configuration file is read over, all different from the
    // defaults, so that a row shows what it changed and what it left.
    static QVariantMap baseline()
    {
        // The keys are property names, hence "event" for the list that setEvents() sets. The types
        // matter as well: defaults() builds the empty value of each item from them. The platform
        // and the screen type have to be accepted ones, or setting them would be refused.
        return {
            { QStringLiteral("server"), QStringLiteral("base.example") },
            { QStringLiteral("token"), QStringLiteral("t0") },
            { QStringLiteral("deviceModel"), QStringLiteral("m0") },
            { QStringLiteral("deviceVariant"), QStringLiteral("v0") },
            { QStringLiteral("deviceScreenType"), QStringLiteral("NON_TOUCH") },
            { QStringLiteral("appBuild"), QStringLiteral("b0") },
            { QStringLiteral("platform"), QStringLiteral("srv") },
            { QStringLiteral("storageType"), QStringLiteral("S0") },
            { QStringLiteral("storagePath"), QStringLiteral("/p0") },
            { QStringLiteral("storageSize"), 3 },
            { QStringLiteral("syncInterval"), 7 },
            { QStringLiteral("batchSize"), 9 },
            { QStringLiteral("categories"), QStringList { QStringLiteral("c0") } },
            { QStringLiteral("event"), QStringList { QStringLiteral("e0") } },
            { QStringLiteral("userId"), QStringLiteral("u0") },
            { QStringLiteral("remoteConfigInterval"), 11 },
            { QStringLiteral("remoteConfig"), false },
        };
    }

    // A child of this test program, in the given environment and folder.
    ChildResult runChild(const QString &program, const QString &mode, const QProcessEnvironment &env,
                         const QString &workingDirectory, const QStringList &extra = {})
    {
        QProcess child;
        child.setProgram(program);
        child.setArguments(QStringList { QLatin1String(childMode), mode } + extra);
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(workingDirectory);
        child.start();
        ChildResult result;
        // After 30 seconds the empty result is returned, and the QProcess destructor kills the
        // child.
        if (!child.waitForFinished(30000))
            return result;
        result.errors = child.readAllStandardError();
        // The child prints one JSON object and nothing else on standard output, so the whole of it
        // can be parsed at once.
        result.values = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        return result;
    }

    // A home of its own for children, so that they share nothing with this
    // process but what the case puts there.
    static QProcessEnvironment childEnvironment(const QString &home)
    {
        // Starts from the current environment, so that the child keeps what it may need to run,
        // and redirects only the folders.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/etc"));
        // A child leaves main() before the filter rules are set there, so it gets its rules
        // through the environment.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.ovalo.config=true"));
        // Cases set this variable in the test process itself; a child that inherited it would read
        // that file instead of searching.
        env.remove(QStringLiteral("QT_OVALO_CONFIG"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_copy.isValid());
        const QString program = QCoreApplication::applicationFilePath();
        // QFile::copy keeps the permissions, so the copy can be run. It does not overwrite, which
        // is fine in a new folder.
        QVERIFY(QFile::copy(program, m_copy.filePath(QFileInfo(program).fileName())));
    }

    // Runs before each row, not just before each case. The version is set back to 1.0 because some
    // cases change it and the stored remote body is tied to it.
    void init()
    {
        qunsetenv("QT_OVALO_CONFIG");
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        QDir(stateFolder()).removeRecursively();
        m_localFile = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("local.conf"));
        QFile::remove(m_localFile);
    }

    void defaults()
    {
        QTest::ignoreMessage(QtWarningMsg, "Could not find configuration file: \"qtovalo.conf\"");
        Config config;
        QVariantMap expected;
        // Begins with an empty value of the right type for each item, for instance 0 for
        // storageSize and an empty list for categories. The lines below then replace the four that
        // start out otherwise.
        for (const QString &name : baseline().keys())
            expected.insert(name, QVariant(baseline().value(name).metaType()));
        expected[QStringLiteral("storageType")] = QStringLiteral("SQLITE");
        expected[QStringLiteral("batchSize")] = 100;
        expected[QStringLiteral("platform")] = QStringLiteral("app");
        expected[QStringLiteral("userId")] = storedUserId();
        QCOMPARE(effectiveValues(&config), expected);
        QVERIFY(userIdPattern.match(config.userId()).hasMatch());
        // With no state file there is no earlier run to complain about, so the last shutdown
        // counts as clean.
        QCOMPARE(config.lastShutdown(), true);
        QVERIFY(!config.lastSync().isValid());

        // With the default storage and an interval of 0 no server is needed, so the check gets as
        // far as the token.
        QTest::ignoreMessage(QtWarningMsg, "missing token");
        QVERIFY(!config.isValid());
        QVERIFY(!config.property("valid").toBool());
    }

    void isValid_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("warning");

        // The rows show when the server is required: if the interval is above 0 or there is no
        // storage. With interval 0 and SQLITE it may be empty, with interval 5 or an empty storage
        // type it may not. The token is required even when the server is given.
        QTest::newRow("cache only needs no server") << QString() << "t" << 0 << "SQLITE" << QString();
        QTest::newRow("uploads need a server") << QString() << "t" << 5 << "SQLITE"
                                               << "Missing server address";
        QTest::newRow("no cache needs a server") << QString() << "t" << 0 << QString()
                                                 << "Missing server address";
        QTest::newRow("server and token") << "host.example" << "t" << 5 << QString() << QString();
        QTest::newRow("token missing") << "host.example" << QString() << 5 << "SQLITE"
                                       << "missing token";
    }

    void isValid()
    {
        QFETCH(QString, server);
        QFETCH(QString, token);
        QFETCH(int, interval);
        QFETCH(QString, storage);
        QFETCH(QString, warning);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        config.setServer(server);
        config.setToken(token);
        config.setSyncInterval(interval);
        config.setStorageType(storage);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        // A row without a warning is one that must be valid, so the warning column also decides
        // the expected result.
        QCOMPARE(config.isValid(), warning.isEmpty());
    }

    void environmentNamesMissingFile()
    {
        const QString missing = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("none.conf"));
        qputenv("QT_OVALO_CONFIG", QFile::encodeName(missing));
        // The message has to match the logged text letter for letter, including the quotes around
        // the path.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Could no open configuration file \"%1\"").arg(missing)));
        Config config;
        QCOMPARE(config.deviceModel(), QString());
    }

    void configurationFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<bool>("result");

        // Adds a row from the file's text, the items it changes compared with baseline(), and what
        // loadConfig() returns, which is true unless the row says otherwise.
        const auto row = [](const char *name, const char *text, const QVariantMap &changed,
                            bool result = true) {
            QTest::newRow(name) << QByteArray(text) << changed << result;
        };
        row("empty object", "{}", {});
        // Null is treated like a missing key, at the top level and inside sync. A value of the
        // wrong type is not: in the next row the number and the array both end up as an empty
        // text.
        row("null leaves the item", R"({"server": null, "sync": {"max_batch_size": null}})", {});
        row("a number becomes an empty text", R"({"server": 5, "token": []})",
            { { "server", QString() }, { "token", QString() } });
        row("texts",
            R"({"server": "collector.example", "token": "tok", "device_model": "M",
                "device_variant": "V", "device_screen_type": "TOUCH", "platform": "pc",
                "app_build": "b1", "storage": "ZLIB", "storage_path": "/x", "storage_size": 12})",
            { { "server", "collector.example" }, { "token", "tok" }, { "deviceModel", "M" },
              { "deviceVariant", "V" }, { "deviceScreenType", "TOUCH" }, { "platform", "pc" },
              { "appBuild", "b1" }, { "storageType", "ZLIB" }, { "storagePath", "/x" },
              { "storageSize", 12 } });
        // The parts of an interval are added up in seconds: 1 minute and 30 seconds make 60 + 30 =
        // 90.
        row("sync batch and interval",
            R"({"sync": {"max_batch_size": 20, "interval": {"minutes": 1, "seconds": 30}}})",
            { { "batchSize", 20 }, { "syncInterval", 90 } });
        // 1 day and 2 hours make 86400 + 7200 = 93600 seconds.
        row("days and hours", R"({"sync": {"interval": {"days": 1, "hours": 2}}})",
            { { "syncInterval", 93600 } });
        // A month counts as 30 days: 30 * 86400 = 2592000. There is no "enabled" key, so
        // remoteConfig keeps its value from the baseline.
        row("a month leaves the switch", R"({"sync_config": {"interval": {"months": 1}}})",
            { { "remoteConfigInterval", 2592000 } });
        // 1000 months are 2592000000 seconds, more than the 2147483647 an int can hold. The result
        // must stop at that limit and not wrap to a negative number.
        row("a huge interval stays the largest", R"({"sync": {"interval": {"months": 1000}}})",
            { { "syncInterval", std::numeric_limits<int>::max() } });
        // A section that is empty or not an object changes nothing and is no error either.
        row("empty sync", R"({"sync": {}})", {});
        row("number as sync", R"({"sync": 5, "sync_config": "on"})", {});
        row("empty interval", R"({"sync": {"interval": {}}, "sync_config": {"interval": {}}})", {});
        // The 0 is not read as false: a switch that is present but not a boolean turns the item
        // on.
        row("a number as switch counts as true", R"({"sync_config": {"enabled": 0}})",
            { { "remoteConfig", true } });
        // The elements are kept one for one, so the number 1 becomes an empty text and the list
        // still has two entries.
        row("array elements become texts", R"({"categories": ["a", 1], "events": ["x"]})",
            { { "categories", QStringList { "a", "" } }, { "event", QStringList { "x" } } });
        // "shared" only stands for the stored id, which differs from run to run;
        // configurationFile() replaces it with the real one.
        row("empty user id is the shared one", R"({"userId": ""})", { { "userId", "shared" } });
        // Three values are refused, each with its own warning, while the token beside them is
        // still taken.
        row("rejected values leave the rest",
            R"({"server": "https://x", "platform": "desk", "device_screen_type": "touch", "token": "ok"})",
            { { "token", "ok" } });
        // A text that cannot be parsed, or whose top level is not an object, returns false and
        // changes no item. An empty file also changes nothing but counts as a success.
        row("invalid JSON", R"({"token": )", {}, false);
        row("not an object", R"(["token"])", {}, false);
        row("empty file", "", {});
    }

    void configurationFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVariantMap, changed);
        QFETCH(bool, result);

        // An empty object lets the constructor find the file without taking a value from it. The
        // real text is written only after the baseline is in place.
        writeFile(m_localFile, "{}");
        qputenv("QT_OVALO_CONFIG", QFile::encodeName(m_localFile));
        Config config;
        QVariantMap expected = baseline();
        // Each item is set through its property; setProperty returns false for a name the class
        // does not declare, so a misspelt baseline key is caught here.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY(config.setProperty(it.key().toLatin1(), it.value()));
        // Makes sure the starting point is right, so that a difference found at the end can only
        // come from loadConfig().
        QCOMPARE(effectiveValues(&config), expected);

        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            expected[it.key()] = it.value() == QLatin1String("shared") ? storedUserId() : it.value();
        writeFile(m_localFile, text);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Using configurations from:")));
        if (text.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, "Empty configuration data");
        if (!result)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid JSON configuration:")));
        // Only the row with the rejected values contains "https". It expects three warnings, for
        // server, platform and screen type, and each announcement covers one message.
        if (text.contains("https")) {
            for (int i = 0; i < 3; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid")));
        }
        // Reads the file again over the current values: items that the text does not mention must
        // keep what the baseline gave them.
        QCOMPARE(config.loadConfig(), result);
        QCOMPARE(effectiveValues(&config), expected);
    }

    void setters_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("warning");

        QTest::newRow("bare host") << QByteArray("server") << QVariant("collector.example") << QString();
        QTest::newRow("http scheme") << QByteArray("server") << QVariant("http://collector.example")
                                     << "Invalid server address \"http://collector.example\"";
        QTest::newRow("https scheme") << QByteArray("server") << QVariant("https://c")
                                      << "Invalid server address \"https://c\"";
        // Only a lower-case scheme is refused, so this value is taken as a plain host name.
        QTest::newRow("scheme check is case-sensitive") << QByteArray("server") << QVariant("HTTP.example")
                                                        << QString();
        QTest::newRow("touch") << QByteArray("deviceScreenType") << QVariant("TOUCH") << QString();
        QTest::newRow("non touch") << QByteArray("deviceScreenType") << QVariant("NON_TOUCH") << QString();
        QTest::newRow("lower-case touch")
            << QByteArray("deviceScreenType") << QVariant("touch")
            << "Invalid screen type is specified, possible values are: TOUCH, NON_TOUCH";
        // Just the beginning of the message, which is enough since setters() ties the pattern to
        // the start only. The accepted values that follow are not repeated here.
        const QString platformWarning = QStringLiteral("Invalid platform is specified, possible values are:");
        for (const char *platform : { "web", "mob", "pc", "srv", "app", "tv", "cnsl", "iot" })
            QTest::newRow(platform) << QByteArray("platform") << QVariant(platform) << QString();
        QTest::newRow("desktop") << QByteArray("platform") << QVariant("desktop") << platformWarning;
        QTest::newRow("upper-case platform") << QByteArray("platform") << QVariant("PC") << platformWarning;
        QTest::newRow("empty platform") << QByteArray("platform") << QVariant("") << platformWarning;
        QTest::newRow("token") << QByteArray("token") << QVariant("secret") << QString();
        QTest::newRow("user id") << QByteArray("userId") << QVariant("someone") << QString();
        QTest::newRow("events") << QByteArray("event") << QVariant(QStringList { "a", "b" }) << QString();
        QTest::newRow("interval") << QByteArray("syncInterval") << QVariant(42) << QString();
        QTest::newRow("switch") << QByteArray("remoteConfig") << QVariant(true) << QString();
    }

    void setters()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, warning);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        // Read before the attempt, so that a refused value can be compared with what was there.
        const QVariant before = config.property(property);
        ChangeLog log(&config);
        // The warning is escaped because it holds characters such as the dot that mean something
        // else in a pattern.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
        config.setProperty(property, value);
        if (!warning.isEmpty()) {
            // A refused value must leave no trace: no signal is sent and the old value stays.
            QCOMPARE(log.changes(), Changes());
            QCOMPARE(config.property(property), before);
            return;
        }
        QCOMPARE(config.property(property), value);
        // The same value again is announced again.
        config.setProperty(property, value);
        // The signal carries the new value, and both calls send it, so the same entry is expected
        // twice.
        const auto change = qMakePair(QString::fromLatin1(property), value);
        QCOMPARE(log.changes(), Changes({ change, change }));
    }

    void emptyUserIdIsTheSharedOne()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        config.setUserId(QStringLiteral("someone"));
        // Created after the first setUserId(), so that only the reset is recorded.
        ChangeLog log(&config);
        config.setUserId(QString());
        QVERIFY(userIdPattern.match(config.userId()).hasMatch());
        QCOMPARE(config.userId(), storedUserId());
        // The signal has to carry the id that now applies and not the empty text that was passed
        // in.
        QCOMPARE(log.changes(), Changes({ qMakePair(QStringLiteral("userId"), QVariant(storedUserId())) }));
    }

    void remoteValueWins()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        QVERIFY(config.applyConfig(R"({"server": "remote.example"})"));
        ChangeLog log(&config);
        // The local value is stored beneath the remote one. The signal is still sent, with the
        // value that applies, so the first recorded change is "remote.example" although nothing
        // visible has changed.
        config.setServer(QStringLiteral("local.example"));
        QCOMPARE(config.server(), QStringLiteral("remote.example"));
        // An empty body withdraws the remote values, and the local one set in the meantime comes
        // to light.
        QVERIFY(config.applyConfig(QByteArray()));
        QCOMPARE(config.server(), QStringLiteral("local.example"));
        QCOMPARE(log.changes(), Changes({ qMakePair(QStringLiteral("server"), QVariant("remote.example")),
                                          qMakePair(QStringLiteral("server"), QVariant("local.example")) }));
    }

    void sameBodyTwice()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        const QByteArray body = R"({"token": "remote", "sync": {"max_batch_size": 5}})";
        ChangeLog log(&config);
        // The logged checksum is the MD5 of the raw body in hexadecimal, taken from the bytes as
        // received and not from the parsed JSON.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("New remote configuration with checksum: \"%1\"")
                                            .arg(QString::fromLatin1(QCryptographicHash::hash(
                                                body, QCryptographicHash::Md5).toHex()))));
        QVERIFY(config.applyConfig(body));
        QCOMPARE(log.changes(), Changes({ qMakePair(QStringLiteral("token"), QVariant("remote")),
                                          qMakePair(QStringLiteral("batchSize"), QVariant(5)) }));
        log.clear();
        QTest::ignoreMessage(QtDebugMsg, "No changes to the remote configurations");
        // False means that nothing was applied. An unchanged body is recognised by its checksum
        // and must not announce its values again.
        QVERIFY(!config.applyConfig(body));
        QCOMPARE(log.changes(), Changes());
    }

    void newBodyIsStored()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        // Changed after the construction, to show that the version is read when the body is stored
        // and not when the object is made.
        QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
        const QByteArray body = R"({"token": "remote"})";
        QVERIFY(config.applyConfig(body));
        QCOMPARE(readFile(remoteFile()), body);
        const QSettings state(stateFile(), QSettings::IniFormat);
        // The checksum is stored as raw bytes, not as the hexadecimal text that appears in the
        // log.
        QCOMPARE(state.value(QStringLiteral("remoteConfigHash")).toByteArray(),
                 QCryptographicHash::hash(body, QCryptographicHash::Md5));
        QCOMPARE(state.value(QStringLiteral("applicationVersion")).toString(), QStringLiteral("4.5.6"));
    }

    void withdrawnItemFallsBack()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        config.setServer(QStringLiteral("local.example"));
        config.setToken(QStringLiteral("local"));
        QVERIFY(config.applyConfig(R"({"token": "r1", "server": "remote.example"})"));
        ChangeLog log(&config);
        // The second body replaces the first as a whole. It has no server, so that item returns to
        // "local.example", while the token goes from r1 to r2. Both changes are announced.
        QVERIFY(config.applyConfig(R"({"token": "r2"})"));
        QCOMPARE(log.changes(), Changes({ qMakePair(QStringLiteral("server"), QVariant("local.example")),
                                          qMakePair(QStringLiteral("token"), QVariant("r2")) }));
    }

    void emptyBody()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        ChangeLog log(&config);
        // Nothing remote has been applied yet, so there is nothing to withdraw and the call
        // returns false.
        QVERIFY(!config.applyConfig(QByteArray()));
        QCOMPARE(log.changes(), Changes());

        config.setBatchSize(50);
        QVERIFY(config.applyConfig(R"({"token": "r", "sync": {"max_batch_size": 5}, "storage": "X"})"));
        // Leaves out the changes of the first body, so that only the withdrawal is compared below.
        log.clear();
        QTest::ignoreMessage(QtDebugMsg, "Remote configuration has been removed, restore local config");
        QVERIFY(config.applyConfig(QByteArray()));
        QVERIFY(!QFile::exists(remoteFile()));
        const QSettings state(stateFile(), QSettings::IniFormat);
        // The checksum goes together with the stored body, but the application version stays
        // behind.
        QVERIFY(!state.contains(QStringLiteral("remoteConfigHash")));
        QCOMPARE(state.value(QStringLiteral("applicationVersion")).toString(), QStringLiteral("1.0"));
        // Each item returns to its local layer: the token to empty, the storage type to its
        // default and the batch size from 5 to the 50 set above. Items that the body never touched
        // are not announced.
        QCOMPARE(log.changes(), Changes({ qMakePair(QStringLiteral("token"), QVariant(QString())),
                                          qMakePair(QStringLiteral("storageType"), QVariant("SQLITE")),
                                          qMakePair(QStringLiteral("batchSize"), QVariant(50)) }));
        // Withdrawn once; the next empty body finds nothing to withdraw.
        QVERIFY(!config.applyConfig(QByteArray()));
    }

    void badBodyEmptiesRemoteLayer()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        QVERIFY(config.applyConfig(R"({"token": "r"})"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid JSON configuration:")));
        QTest::ignoreMessage(QtWarningMsg, "Could not apply remote configuration");
        // True although the text cannot be parsed: the body is new, so it takes the place of the
        // previous one. The earlier token must not survive it, and the broken text is stored like
        // any other body.
        QVERIFY(config.applyConfig("{"));
        QCOMPARE(config.token(), QString());
        QCOMPARE(readFile(remoteFile()), QByteArray("{"));
    }

    // A body that cannot be stored is applied, but its checksum is not
    // stored either: the next start must not take the old file for it.
    void unstorableBodyIsAppliedAgainLater()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        const QByteArray body = R"({"token": "remote"})";
        {
            // The scope destroys this configuration before the next one is made, as the end of a
            // program would.
            Config config;
            // A folder at the file's own path keeps the body from being written there.
            QVERIFY(QDir().mkpath(remoteFile()));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Could not store remote configuration:")));
            QVERIFY(config.applyConfig(body));
            QCOMPARE(config.token(), QStringLiteral("remote"));
            const QSettings state(stateFile(), QSettings::IniFormat);
            QVERIFY(!state.contains(QStringLiteral("remoteConfigHash")));
            QVERIFY(!state.contains(QStringLiteral("applicationVersion")));
        }
        // Frees the path again, so that the same body can be stored this time.
        QVERIFY(QDir(remoteFile()).removeRecursively());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config next;
        // True because no checksum was kept: to the new object the body is still unknown. Had the
        // checksum been stored, the call would return false and the file would never be written.
        QVERIFY(next.applyConfig(body));
        QCOMPARE(readFile(remoteFile()), body);
    }

    void start_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("message");

        // The stored body is used again only under the version that saved it. Under 2.0 the token
        // comes from the local file.
        QTest::newRow("same version") << "1.0" << "remote" << "^Using remote configurations from:";
        QTest::newRow("new version") << "2.0" << "local"
                                     << "^Skip remote configuration from previous application version$";
    }

    void start()
    {
        QFETCH(QString, version);
        QFETCH(QString, token);
        QFETCH(QString, message);

        // The local file gives the token another value, so that the result shows which of the two
        // layers won.
        writeFile(m_localFile, R"({"token": "local"})");
        qputenv("QT_OVALO_CONFIG", QFile::encodeName(m_localFile));
        const QByteArray body = R"({"token": "remote"})";
        {
            Config first;
            QVERIFY(first.applyConfig(body));
        }
        // Changed between the two objects: the first has stored the body under 1.0, and the second
        // compares that with the version set here.
        QCoreApplication::setApplicationVersion(version);
        // Using the stored body is logged as information, skipping it as a debug message. The type
        // has to match too, or the announced message is never met.
        QTest::ignoreMessage(version == QLatin1String("1.0") ? QtInfoMsg : QtDebugMsg,
                             QRegularExpression(message));
        Config next;
        QCOMPARE(next.token(), token);
        // The checksum is loaded in both cases.
        QTest::ignoreMessage(QtDebugMsg, "No changes to the remote configurations");
        // Even after the body was skipped it still counts as known, so receiving it again applies
        // nothing.
        QVERIFY(!next.applyConfig(body));
    }

    void lastSyncIsReadEachTime()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        // Both objects work on the same state file. The reader is constructed before anything is
        // written, so a value it had kept from its start would be an invalid time.
        Config reader;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config writer;
        QVERIFY(!reader.lastSync().isValid());
        // The 8 milliseconds check that the stored time is not cut to whole seconds.
        const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 8), Qt::UTC);
        writer.setLastSync(time);
        QCOMPARE(reader.lastSync(), time);
        // A second write shows that the reader does not hold on to the first value it found
        // either.
        writer.setLastSync(time.addSecs(60));
        QCOMPARE(reader.lastSync(), time.addSecs(60));
    }

    // One run quits, the next is killed, a third finds it did not shut down.
    void lastShutdownAcrossRuns()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = childEnvironment(home.path());
        const QString program = QCoreApplication::applicationFilePath();
        // The first run in an empty home sees a clean shutdown, and leaves through the event loop
        // so that the next one does too.
        const ChildResult quitting = runChild(program, QStringLiteral("quit"), env, home.path());
        QCOMPARE(quitting.values.value(QLatin1String("lastShutdown")), QJsonValue(true));

        QProcess hanging;
        hanging.setProcessEnvironment(env);
        hanging.start(program, { QLatin1String(childMode), QStringLiteral("hang") });
        // The line arrives once the child has constructed its configuration, so from here on its
        // state file can be examined.
        QVERIFY(hanging.waitForReadyRead(30000));
        const QJsonObject seen = QJsonDocument::fromJson(hanging.readLine()).object();
        QCOMPARE(seen.value(QLatin1String("lastShutdown")), QJsonValue(true));
        // Find the state file the child uses and read it while the child runs.
        QString ini;
        // The folder depends on the child's environment and application name, so the file is
        // searched for and not computed.
        QDirIterator it(home.path(), { QStringLiteral("qtovalo.ini") }, QDir::Files,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            ini = it.next();
        QVERIFY(!ini.isEmpty());
        // The flag is false for as long as the program runs, and only a clean end sets it back.
        // That is why a killed process needs no code of its own to be noticed.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("lastShutdown")).toBool(), false);
        // A killed process gets no chance to clean up, so the false in the file remains for the
        // next run to find.
        hanging.kill();
        QVERIFY(hanging.waitForFinished(30000));
        QCOMPARE(hanging.exitStatus(), QProcess::CrashExit);

        const ChildResult next = runChild(program, QStringLiteral("print"), env, home.path());
        QCOMPARE(next.values.value(QLatin1String("lastShutdown")), QJsonValue(false));
    }

    // Two programs starting together agree on one id, made once.
    void userIdIsShared()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = childEnvironment(home.path());
        const QString program = QCoreApplication::applicationFilePath();
        QProcess first;
        QProcess second;
        // Both are started before either is waited for, so that their starts can overlap and they
        // compete for the missing id.
        for (QProcess *child : { &first, &second }) {
            child->setProcessEnvironment(env);
            child->start(program, { QLatin1String(childMode), QStringLiteral("print") });
        }
        QStringList ids;
        int created = 0;
        for (QProcess *child : { &first, &second }) {
            QVERIFY(child->waitForFinished(30000));
            ids.append(QJsonDocument::fromJson(child->readAllStandardOutput())
                           .object().value(QLatin1String("userId")).toString());
            // Adds up the messages of both children, since either of them may be the one that
            // makes the id.
            created += child->readAllStandardError().count("Generating new user id.");
        }
        QVERIFY2(userIdPattern.match(ids.first()).hasMatch(), qPrintable(ids.first()));
        QCOMPARE(ids.last(), ids.first());
        QCOMPARE(created, 1);
        // The same settings file that storedUserId() opens, but in the children's home. It is
        // named by its path, as this process has a different configuration folder.
        const QSettings shared(home.path() + QStringLiteral("/config/BrenvoProject/OvaloTrackerGlobal.conf"),
                               QSettings::IniFormat);
        QCOMPARE(shared.value(QStringLiteral("userId")).toString(), ids.first());
    }

    void search_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("warning");

        // In order of precedence. all.mid(n) drops the first n places, so each row expects the
        // first one that is left: mid(2) leaves cwd, generic and data, and cwd must win.
        const QStringList all = { "resource", "exe", "cwd", "generic", "data" };
        QTest::newRow("environment first") << "file" << all << "environment" << QString();
        // A file named by the environment but missing is not replaced by another, although the
        // five other places all have one.
        QTest::newRow("missing environment file ends the search")
            << "missing" << all << QString() << "Could no open configuration file";
        QTest::newRow("resource before the executable's folder") << QString() << all << "resource" << QString();
        QTest::newRow("executable's folder before the working folder")
            << QString() << all.mid(1) << "exe" << QString();
        QTest::newRow("working folder before the configuration location")
            << QString() << all.mid(2) << "cwd" << QString();
        QTest::newRow("configuration location before the data path")
            << QString() << all.mid(3) << "generic" << QString();
        QTest::newRow("data path last") << QString() << all.mid(4) << "data" << QString();
        QTest::newRow("nowhere") << QString() << QStringList() << QString()
                                 << "Could not find configuration file: \"qtovalo.conf\"";
    }

    // Runs a copy of this program from a folder of its own, so that its
    // executable's folder, working folder, configuration location and data
    // path (through a qt.conf beside it) are the case's.
    void search()
    {
        QFETCH(QString, environment);
        QFETCH(QStringList, places);
        QFETCH(QString, found);
        QFETCH(QString, warning);

        QTemporaryDir root;
        const QString bin = m_copy.path();
        const QString program = bin + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // The folder of the copy is shared by the rows, so a file from an earlier row has to go.
        // The qt.conf is simply overwritten, and the other places are under root, which is new
        // each time.
        QFile::remove(bin + QStringLiteral("/qtovalo.conf"));
        writeFile(bin + QStringLiteral("/qt.conf"),
                  "[Paths]\nData=" + QFile::encodeName(root.filePath(QStringLiteral("qtdata"))) + "\n");
        const QString home = root.filePath(QStringLiteral("home"));
        const QString cwd = root.filePath(QStringLiteral("cwd"));
        // The child cannot be started in a working folder that does not exist.
        QVERIFY(QDir().mkpath(cwd));

        // Each file carries the name of its place as the device model, so the value that the child
        // prints tells which file it has read.
        const auto place = [](const QString &name) {
            return QStringLiteral("{\"device_model\": \"%1\"}").arg(name).toUtf8();
        };
        QProcessEnvironment env = childEnvironment(home);
        if (environment == QLatin1String("file")) {
            writeFile(root.filePath(QStringLiteral("env.conf")), place(QStringLiteral("environment")));
            env.insert(QStringLiteral("QT_OVALO_CONFIG"), root.filePath(QStringLiteral("env.conf")));
        } else if (environment == QLatin1String("missing")) {
            env.insert(QStringLiteral("QT_OVALO_CONFIG"), root.filePath(QStringLiteral("missing.conf")));
        }
        // The resource is a compiled file and not written here; the child gets its path as a third
        // argument and registers it.
        QStringList extra;
        if (places.contains(QLatin1String("resource")))
            extra.append(QStringLiteral(TRACKER_CONFIGURATION_RCC));
        if (places.contains(QLatin1String("exe")))
            writeFile(bin + QStringLiteral("/qtovalo.conf"), place(QStringLiteral("exe")));
        if (places.contains(QLatin1String("cwd")))
            writeFile(cwd + QStringLiteral("/qtovalo.conf"), place(QStringLiteral("cwd")));
        if (places.contains(QLatin1String("generic")))
            writeFile(home + QStringLiteral("/config/BrenvoProject/qtovalo.conf"), place(QStringLiteral("generic")));
        if (places.contains(QLatin1String("data")))
            writeFile(root.filePath(QStringLiteral("qtdata/qtovalo/qtovalo.conf")), place(QStringLiteral("data")));

        const ChildResult result = runChild(program, QStringLiteral("print"), env, cwd, extra);
        // Checked first, because a child that failed would give an empty device model and so pass
        // the rows that expect none.
        QVERIFY2(result.values.contains(QLatin1String("deviceModel")), result.errors.constData());
        QCOMPARE(result.values.value(QLatin1String("deviceModel")).toString(), found);
        if (!warning.isEmpty())
            QVERIFY2(result.errors.contains(warning.toUtf8()), result.errors.constData());
    }

    // Setters on one thread, remote bodies and getters on another. Without
    // the lock the maps are read while they change.
    void concurrentUse()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not find")));
        Config config;
        // These items are given values before the threads start. From then on no layer holds an
        // empty one, so an empty result in the reader would be a damaged read and not a missing
        // value.
        config.setServer(QStringLiteral("s"));
        config.setToken(QStringLiteral("t"));
        config.setCategories({ QStringLiteral("c") });
        config.setEvents({ QStringLiteral("e") });
        // Most rounds find the body unchanged, which would log each time.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.config.debug=false\nqt.ovalo.config.info=false"));
        // A failed QVERIFY returns from the middle of the function. The guard puts the rules back
        // even then, since later rows would otherwise miss the debug messages they announce.
        const auto restoreRules = qScopeGuard([] {
            QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.config=true"));
        });
        const int rounds = 100000;
        // The bodies share no key, so each switch both adds remote values and withdraws others,
        // which changes the maps more than a new value would.
        const QByteArray bodies[] = { R"({"server": "r1", "categories": ["x", "y"]})",
                                      R"({"token": "r2", "events": ["e"], "storage_size": 4})" };
        // Writes the local layer only. Each value is non-empty and each size at least 0, in
        // keeping with what the reader checks.
        std::unique_ptr<QThread> setters(QThread::create([&config] {
            for (int i = 0; i < rounds; ++i) {
                const QString text = QString::number(i);
                config.setServer(text);
                config.setToken(text);
                config.setCategories({ text });
                config.setEvents({ text, text });
                config.setStorageSize(i);
            }
        }));
        // A plain bool is enough: only the reader thread writes it, and it is read here after
        // wait() has seen that thread finish.
        bool consistent = true;
        std::unique_ptr<QThread> readers(QThread::create([&] {
            for (int i = 0; i < rounds; ++i) {
                // The body changes every 1000 rounds: rounds 0 to 999 use the first, 1000 to 1999
                // the second. The calls between find the checksum unchanged, but still run against
                // the setters.
                config.applyConfig(bodies[(i / 1000) % 2]);
                const QString server = config.server();
                const QStringList categories = config.categories();
                const QStringList events = config.events();
                const int size = config.storageSize();
                // The getters are called one by one, so their values may come from different
                // moments. Each is judged only by itself and never compared with another.
                if (server.isEmpty() || categories.isEmpty() || events.isEmpty() || size < 0
                    || config.token().isEmpty()) {
                    consistent = false;
                }
            }
        }));
        setters->start();
        readers->start();
        // wait() returns false after a minute, so threads that block each other fail the case and
        // do not hang it at this point.
        QVERIFY(setters->wait(60000));
        QVERIFY(readers->wait(60000));
        QVERIFY(consistent);
    }
};

int main(int argc, char *argv[])
{
    // Comes before the home is replaced below, because a child has to keep the folders its parent
    // chose for it.
    if (argc > 2 && std::strcmp(argv[1], childMode) == 0)
        return childMain(argc, argv);

    // A home of its own, set before anything reads the standard locations.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath(QStringLiteral("etc"))));
    QCoreApplication app(argc, argv);
    // The cases announce debug and information messages of this category, and these must be
    // enabled to arrive.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.config=true"));
    tst_QOvaloConfiguration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qovaloconfiguration.moc"
