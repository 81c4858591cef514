#include "environment.h"
#include "ffile.h"
#include "globalsettings.h"
#include "settings.h"
#include "standardpath.h"
#include "temporaryfiles.h"
#include "usersettings.h"

#include <QtTest/QtTest>

#include <memory>

using Wexel::Environment;
using Wexel::Settings;

namespace {

QString dump(const Settings &settings)
{
    QStringList groups;
    for (const QString &group : settings.groupList()) {
        QStringList entries;
        for (const QString &key : settings.entryList(group, QString())) {
            QString raw;
            settings.readRawEntry(group, key, &raw);
            entries.append(key + QLatin1String("=[") + raw + QLatin1Char(']'));
        }
        groups.append(group + QLatin1Char(':') + entries.join(QLatin1Char(';')));
    }
    return groups.join(QLatin1Char('|'));
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

    TemporaryFiles m_files;

private Q_SLOTS:
    // Every warning a case expects is named with ignoreMessage.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void normalizeKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("normal");
        QTest::newRow("slashes at both ends") << "/a/" << "a";
        QTest::newRow("one slash dropped at each end") << "//a//" << "/a/";
        QTest::newRow("equals sign") << "a=b" << "a_b";
        QTest::newRow("double slash") << "a//b" << "a/b";
        QTest::newRow("triple slash in one pass") << "a///b" << "a//b";
        QTest::newRow("hierarchy kept") << "UniqueProperty/4/QLabel" << "UniqueProperty/4/QLabel";
    }

    void normalizeKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, normal);
        QCOMPARE(Settings::normalizeKey(key), normal);
    }

    void keysOfTheFile()
    {
        const Settings settings(m_files.write("[General]\na = 1\n/b = 2\n"));
        QString raw;
        QVERIFY(settings.readRawEntry(QStringLiteral("General"), QStringLiteral("/a/"), &raw));
        QCOMPARE(raw, QStringLiteral(" 1"));
        // Stored verbatim, while every key a caller passes loses its slash.
        QCOMPARE(settings.subkeyList(QStringLiteral("General"), QString()), QStringList({ QString() }));
        raw = QStringLiteral("untouched");
        QVERIFY(!settings.readRawEntry(QStringLiteral("General"), QStringLiteral("/b"), &raw));
        QVERIFY(!settings.readRawEntry(QStringLiteral("General"), QStringLiteral("b"), &raw));
        QVERIFY(!settings.readRawEntry(QStringLiteral("Other"), QStringLiteral("a"), &raw));
        QCOMPARE(raw, QStringLiteral("untouched"));
        QVERIFY(!settings.isModified());
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("warning"); // %1 is the file name

        const QString notString = QStringLiteral("Wexel::Settings: entry is not a string in %1");
        const QString open = QStringLiteral("Wexel::Settings: string not delimited by quotes in %1");
        const QVariant text = QStringLiteral("default");
        const QVariant list = QStringList({ QStringLiteral("default") });

        QTest::newRow("string") << "\"x y\"" << "string" << text << QVariant(QStringLiteral("x y")) << QString();
        QTest::newRow("string empty") << "\"\"" << "string" << text << QVariant(QString()) << QString();
        QTest::newRow("string escapes") << "\"a\\\"b\\\\c\\nd\\re\\tf\"" << "string" << text
                                        << QVariant(QStringLiteral("a\"b\\c\nd\re\tf")) << QString();
        QTest::newRow("string unquoted") << "25" << "string" << text << text << notString;
        QTest::newRow("string of two") << "\"a\", \"b\"" << "string" << text << text << notString;
        QTest::newRow("string open") << "\"a" << "string" << text << text << open;

        QTest::newRow("list empty value") << "" << "list" << list << QVariant(QStringList()) << QString();
        QTest::newRow("list unquoted") << "a, b" << "list" << list << QVariant(QStringList()) << QString();
        QTest::newRow("list comma and blank") << "\"a\", \"b\"" << "list" << list
                                              << QVariant(QStringList({ "a", "b" })) << QString();
        QTest::newRow("list nothing between") << "\"a\"\"b\"" << "list" << list
                                              << QVariant(QStringList({ "a", "b" })) << QString();
        QTest::newRow("list escaped quote") << "\"\\\"\"" << "list" << list << QVariant(QStringList({ "\"" }))
                                            << QString();
        QTest::newRow("list escaped backslash") << "\"\\\\\"" << "list" << list << QVariant(QStringList({ "\\" }))
                                                << QString();
        QTest::newRow("list non-ASCII kept") << QStringLiteral("\"\u00e9\u4e2d\"") << "list" << list
                                             << QVariant(QStringList({ QStringLiteral("\u00e9\u4e2d") }))
                                             << QString();
        QTest::newRow("list unknown escape") << "\"a\", \"\\x\"" << "list" << list << list
                                             << "Wexel::Settings: unknown quoted character 'x' (0x78) in %1";
        QTest::newRow("list escape from U+0100") << QStringLiteral("\"\\\u0101\"") << "list" << list << list
                                                 << "Wexel::Settings: unknown quoted character with hex code "
                                                    "0x101 in %1";
        QTest::newRow("list open string") << "\"a\", \"b" << "list" << list << list << open;
        QTest::newRow("list pending escape") << "\"a\\" << "list" << list << list << open;

        for (const char *raw : { "1", "-3", "\"1\"", "true", "TRUE", "tRuE" })
            QTest::addRow("bool %s", raw) << raw << "bool" << QVariant(false) << QVariant(true) << QString();
        for (const char *raw : { "0", "false", "\"0" })
            QTest::addRow("bool %s", raw) << raw << "bool" << QVariant(true) << QVariant(false) << QString();
        for (bool fallback : { false, true }) {
            QTest::addRow("bool yes, default %d", fallback) << "yes" << "bool" << QVariant(fallback)
                                                           << QVariant(fallback) << QString();
            QTest::addRow("bool empty, default %d", fallback) << "" << "bool" << QVariant(fallback)
                                                             << QVariant(fallback) << QString();
        }

        QTest::newRow("num") << " 12 " << "num" << QVariant(7) << QVariant(12) << QString();
        QTest::newRow("num negative") << "-5" << "num" << QVariant(7) << QVariant(-5) << QString();
        QTest::newRow("num quoted") << "\"2\"" << "num" << QVariant(7) << QVariant(7) << QString();
        QTest::newRow("num hex") << "0x10" << "num" << QVariant(7) << QVariant(7) << QString();
        QTest::newRow("num too big") << "4294967296" << "num" << QVariant(7) << QVariant(7) << QString();
        QTest::newRow("double") << " 2.5" << "double" << QVariant(1.0) << QVariant(2.5) << QString();
        QTest::newRow("double not a number") << "abc" << "double" << QVariant(1.0) << QVariant(1.0) << QString();
    }

    void typedReads()
    {
        QFETCH(QString, raw);
        QFETCH(QString, read);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, result);
        QFETCH(QString, warning);

        const QString path = m_files.newPath();
        Settings settings(path);
        settings.writeRawEntry(QStringLiteral("G"), QStringLiteral("k"), raw);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.arg(path)));
        const QString g = QStringLiteral("G");
        const QString k = QStringLiteral("k");
        QVariant value;
        if (read == QLatin1String("string"))
            value = settings.readEntry(g, k, defaultValue.toString());
        else if (read == QLatin1String("list"))
            value = settings.readListEntry(g, k, defaultValue.toStringList());
        else if (read == QLatin1String("bool"))
            value = settings.readBoolEntry(g, k, defaultValue.toBool());
        else if (read == QLatin1String("num"))
            value = settings.readNumEntry(g, k, defaultValue.toInt());
        else
            value = settings.readDoubleEntry(g, k, defaultValue.toDouble());
        QCOMPARE(value, result);

        // A missing entry reads as the default, silently.
        if (read == QLatin1String("string"))
            QCOMPARE(settings.readEntry(g, QStringLiteral("missing"), defaultValue.toString()), defaultValue);
    }

    void quoteString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "abc" << "\"abc\"";
        QTest::newRow("specials") << "\\\"\n\r\t" << "\"\\\\\\\"\\n\\r\\t\"";
        QTest::newRow("others unchanged") << QStringLiteral("\u00e9\u0101'") << QStringLiteral("\"\u00e9\u0101'\"");
    }

    void quoteString()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(Settings::quoteString(text), quoted);
        const Settings settings(m_files.filePath(QStringLiteral("none.ini")));
        QString back = quoted;
        QVERIFY(settings.unquoteString(back));
        QCOMPARE(back, text);
    }

    void expansion_data()
    {
        QTest::addColumn<QString>("variable"); // value of TST_SETTINGS_V
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("reference") << "v" << "a$(TST_SETTINGS_V)b" << "avb";
        QTest::newRow("two references") << "v" << "$(TST_SETTINGS_V)-$(TST_SETTINGS_V)" << "v-v";
        QTest::newRow("doubled dollar") << "v" << "$$(TST_SETTINGS_V)" << "$(TST_SETTINGS_V)";
        QTest::newRow("doubled dollar alone") << "v" << "a$$b" << "a$b";
        QTest::newRow("unset stays") << "v" << "$(TST_SETTINGS_NOPE)$(TST_SETTINGS_V)" << "$(TST_SETTINGS_NOPE)v";
        QTest::newRow("empty value stays") << "" << "$(TST_SETTINGS_V)" << "$(TST_SETTINGS_V)";
        QTest::newRow("no closing parenthesis ends") << "v" << "$(TST_SETTINGS_V $(TST_SETTINGS_V"
                                                     << "$(TST_SETTINGS_V $(TST_SETTINGS_V";
        QTest::newRow("dollar and other") << "v" << "$x$" << "$x$";
        QTest::newRow("resumes two into the value") << "ab$(TST_SETTINGS_W)" << "$(TST_SETTINGS_V)" << "abw";
        QTest::newRow("skips the value's first two") << "a$(TST_SETTINGS_W)" << "$(TST_SETTINGS_V)"
                                                     << "a$(TST_SETTINGS_W)";
    }

    void expansion()
    {
        QFETCH(QString, variable);
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        Environment::setVariable("TST_SETTINGS_V", variable.toStdString());
        Environment::setVariable("TST_SETTINGS_W", "w");
        Environment::unsetVariable("TST_SETTINGS_NOPE");
        const QString path = m_files.newPath();
        Settings settings(path);
        QString value = text;
        settings.expandEnvironmentVariables(value);
        QCOMPARE(value, expanded);

        // Reads expand only while the switch is on.
        settings.writeEntry(QStringLiteral("G"), QStringLiteral("s"), text);
        settings.writeEntry(QStringLiteral("G"), QStringLiteral("l"), QStringList({ text, text }));
        QCOMPARE(settings.readEntry(QStringLiteral("G"), QStringLiteral("s")), text);
        settings.setExpandEnvironment(true);
        QCOMPARE(settings.readEntry(QStringLiteral("G"), QStringLiteral("s")), expanded);
        QCOMPARE(settings.readListEntry(QStringLiteral("G"), QStringLiteral("l")), QStringList({ expanded, expanded }));
    }

    void selfReferenceEnds()
    {
        Environment::setVariable("TST_SETTINGS_SELF", "ab$(TST_SETTINGS_SELF)");
        const Settings settings(m_files.filePath(QStringLiteral("none.ini")));
        QString value = QStringLiteral("$(TST_SETTINGS_SELF)");
        settings.expandEnvironmentVariables(value);
        QCOMPARE(value, QStringLiteral("ab").repeated(Settings::MaxExpansions) + QStringLiteral("$(TST_SETTINGS_SELF)"));
        Environment::unsetVariable("TST_SETTINGS_SELF");
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("warning"); // %1 is the file name

        QTest::newRow("entries") << QByteArray("# head\n\n[B]\nz=1\n  a  =  \"x\"  \n[A]\nk=v\n")
                                 << "A:k=[v]|B:a=[  \"x\"];z=[1]" << QString();
        QTest::newRow("CR LF") << QByteArray("[G]\r\na = 1\r\nb=2\r\n") << "G:a=[ 1];b=[2]" << QString();
        QTest::newRow("hash inside a value") << QByteArray("[G]\na = 1 # two\n  # comment\n")
                                             << "G:a=[ 1 # two]" << QString();
        QTest::newRow("later key replaces") << QByteArray("[G]\na=1\na=2\n") << "G:a=[2]" << QString();
        QTest::newRow("value with equals") << QByteArray("[G]\na=b=c\n") << "G:a=[b=c]" << QString();
        QTest::newRow("empty value and empty group") << QByteArray("[G]\na=\n[H]\n") << "G:a=[]|H:" << QString();
        QTest::newRow("second header restarts") << QByteArray("[General]\na=1\n[O]\no=1\n[General]\nb=2\n")
                                                << "General:b=[2]|O:o=[1]" << QString();
        QTest::newRow("header without bracket") << QByteArray("[G\na=1\n") << "G:a=[1]" << QString();
        QTest::newRow("header not trimmed inside") << QByteArray("[ G ]\na=1\n") << " G :a=[1]" << QString();
        QTest::newRow("UTF-8") << QByteArray("[Gr\xc3\xbc\xc3\x9f]\nk=\"\xc3\xa9\"\n")
                               << QStringLiteral("Gr\u00fc\u00df:k=[\"\u00e9\"]") << QString();
        QTest::newRow("key before any group") << QByteArray("# c\n\nk=1\n[G]\na=1\n") << QString()
                                              << "Wexel::Settings::parse: in file %1: line `k=1' not in a group";
        QTest::newRow("corrupted line stops") << QByteArray("[G]\na=1\nbroken line\nb=2\n[H]\nc=3\n")
                                              << "G:a=[1]"
                                              << "Wexel::Settings::parse: in file %1: corrupted line "
                                                 "`broken line' in group `G'";
    }

    void parse()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, groups);
        QFETCH(QString, warning);
        const QString path = m_files.write(content);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.arg(path)));
        const Settings settings(path);
        QCOMPARE(dump(settings), groups);
        QVERIFY(!settings.isModified());
    }

    void parseMissingOrUnreadable()
    {
        const Settings missing(m_files.filePath(QStringLiteral("missing.ini")));
        QVERIFY(missing.groupList().isEmpty());
        QVERIFY(!QFile::exists(missing.fileName()));

        // A directory exists and does not open.
        const QString directory = m_files.filePath(QStringLiteral("adirectory"));
        QVERIFY(QDir().mkpath(directory));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Wexel::Settings::parse: could not open file `%1' for reading")
                                            .arg(directory)));
        const Settings unreadable(directory);
        QVERIFY(unreadable.groupList().isEmpty());
    }

    void subkeysAndEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("subkeys");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("UniqueProperty") << "UniqueProperty" << QStringList({ "3", "4", "5" }) << QStringList();
        QTest::newRow("UniqueProperty/4") << "UniqueProperty/4" << QStringList({ "Deep" })
                                          << QStringList({ "QAction", "QLabel" });
        QTest::newRow("passed with slashes") << "/UniqueProperty/4/" << QStringList({ "Deep" })
                                             << QStringList({ "QAction", "QLabel" });
        QTest::newRow("top level") << "" << QStringList({ "Unique", "UniqueProperty" })
                                   << QStringList({ "Plain", "UniquePropertyX" });
        QTest::newRow("no such key") << "Nothing" << QStringList() << QStringList();
    }

    void subkeysAndEntries()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, subkeys);
        QFETCH(QStringList, entries);
        const Settings settings(m_files.write("[General]\n"
                                      "Plain = 1\n"
                                      "Unique/x = 1\n"
                                      "UniqueProperty/3/QButton = \"text\"\n"
                                      "UniqueProperty/4/QAction = \"text\"\n"
                                      "UniqueProperty/4/Deep/Class = \"text\"\n"
                                      "UniqueProperty/4/QLabel = \"text\"\n"
                                      "UniqueProperty/5/QWindow = \"title\"\n"
                                      "UniquePropertyX = 1\n"));
        QCOMPARE(settings.subkeyList(QStringLiteral("General"), key), subkeys);
        QCOMPARE(settings.entryList(QStringLiteral("General"), key), entries);
        QVERIFY(settings.subkeyList(QStringLiteral("Missing"), key).isEmpty());
        QVERIFY(settings.entryList(QStringLiteral("Missing"), key).isEmpty());
    }

    void flushWritesSortedAndReadsBack()
    {
        const QString path = m_files.filePath(QStringLiteral("new/deeper/user.ini"));
        {
            Settings settings(path);
            settings.writeEntry(QStringLiteral("B"), QStringLiteral("text"), QStringLiteral("a\"b\\c\nd"));
            settings.writeEntry(QStringLiteral("B"), QStringLiteral("/a=b/"), 3);
            settings.writeEntry(QStringLiteral("B"), QStringLiteral("list"), QStringList({ "x", "y z" }));
            settings.writeEntry(QStringLiteral("B"), QStringLiteral("empty list"), QStringList());
            settings.writeEntry(QStringLiteral("A"), QStringLiteral("on"), true);
            settings.writeEntry(QStringLiteral("A"), QStringLiteral("off"), false);
            settings.writeEntry(QStringLiteral("A"), QStringLiteral("ratio"), 1.0 / 3.0);
            settings.writeEntry(QStringLiteral("A"), QStringLiteral("literal"), "lit");
            settings.writeRawEntry(QStringLiteral("A"), QStringLiteral("raw"), QStringLiteral("  spaced  "));
            QVERIFY(settings.isModified());
            QVERIFY(settings.flush());
            QVERIFY(settings.isModified());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[A]\n"
                                            "literal = \"lit\"\n"
                                            "off = 0\n"
                                            "on = 1\n"
                                            "ratio = 0.333333\n"
                                            "raw = spaced\n"
                                            "\n"
                                            "[B]\n"
                                            "a_b = 3\n"
                                            "empty list = \n"
                                            "list = \"x\",\"y z\"\n"
                                            "text = \"a\\\"b\\\\c\\nd\"\n"
                                            "\n"));
        const Settings back(path);
        QCOMPARE(back.readEntry(QStringLiteral("B"), QStringLiteral("text")), QStringLiteral("a\"b\\c\nd"));
        QCOMPARE(back.readNumEntry(QStringLiteral("B"), QStringLiteral("a=b")), 3);
        QCOMPARE(back.readListEntry(QStringLiteral("B"), QStringLiteral("list")), QStringList({ "x", "y z" }));
        QCOMPARE(back.readListEntry(QStringLiteral("B"), QStringLiteral("empty list"), { "d" }), QStringList());
        QCOMPARE(back.readBoolEntry(QStringLiteral("A"), QStringLiteral("on"), false), true);
        QCOMPARE(back.readBoolEntry(QStringLiteral("A"), QStringLiteral("off"), true), false);
        QCOMPARE(back.readDoubleEntry(QStringLiteral("A"), QStringLiteral("ratio")), 0.333333);
        QCOMPARE(back.readEntry(QStringLiteral("A"), QStringLiteral("literal")), QStringLiteral("lit"));
    }

    void destructorFlushesWhileModified()
    {
        const QString path = m_files.filePath(QStringLiteral("destroyed.ini"));
        { const Settings untouched(path); }
        QVERIFY(!QFile::exists(path));
        {
            Settings settings(path);
            settings.writeEntry(QStringLiteral("G"), QStringLiteral("a"), 1);
            QVERIFY(settings.flush());
            settings.writeEntry(QStringLiteral("G"), QStringLiteral("b"), 2);
        }
        const Settings back(path);
        QCOMPARE(dump(back), QStringLiteral("G:a=[ 1];b=[ 2]"));
    }

    void flushFailures_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("warning"); // %1 the absolute directory, %2 the file
        QTest::newRow("directory below a file") << "afile/sub/x.ini"
                                                << "Wexel::Settings::flush: could not create directory `%1'.";
        QTest::newRow("file is a directory") << "adir"
                                             << "Wexel::Settings::flush: could not open file `%2' for writing";
    }

    void flushFailures()
    {
        QFETCH(QString, relative);
        QFETCH(QString, warning);
        QFile blocker(m_files.filePath(QStringLiteral("afile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("adir"))));

        const QString path = m_files.filePath(relative);
        if (relative == QLatin1String("adir"))
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Wexel::Settings::parse: could not open "
                                                                         "file `%1' for reading").arg(path)));
        Settings settings(path);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.replace(QLatin1String("%1"), QFileInfo(path).absolutePath())
                                                        .replace(QLatin1String("%2"), path)));
        QVERIFY(!settings.flush());
    }

    void removeEntry()
    {
        const QString path = m_files.write("[G]\na=1\nb=2\n");
        Settings settings(path);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Wexel::Settings::removeEntry: group 'H' not found in %1")
                                            .arg(path)));
        settings.removeEntry(QStringLiteral("H"), QStringLiteral("a"));
        QVERIFY(!settings.isModified());
        settings.removeEntry(QStringLiteral("G"), QStringLiteral("/a/"));
        settings.removeEntry(QStringLiteral("G"), QStringLiteral("b"));
        settings.removeEntry(QStringLiteral("G"), QStringLiteral("absent"));
        QVERIFY(settings.isModified());
        QCOMPARE(dump(settings), QStringLiteral("G:"));
    }

    void directories()
    {
        const QString home = qEnvironmentVariable("HOME");
        const QString wexel = qEnvironmentVariable("WEXEL_USER_SETTINGS_DIR");
        const QString prefix = qEnvironmentVariable("WEXEL_PREFIX");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", home.toLocal8Bit());
            qputenv("WEXEL_USER_SETTINGS_DIR", wexel.toLocal8Bit());
            qputenv("WEXEL_PREFIX", prefix.toLocal8Bit());
        });
        const QString fakeHome = m_files.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(fakeHome));
        qputenv("HOME", fakeHome.toLocal8Bit());
        qunsetenv("WEXEL_USER_SETTINGS_DIR");
        QCOMPARE(Settings::settingsDir(), fakeHome);
        QCOMPARE(Settings::wexelSettingsDir(), fakeHome + QStringLiteral("/.wexel"));
        QVERIFY(QFileInfo(fakeHome + QStringLiteral("/.wexel")).isDir());

        const QString chosen = m_files.filePath(QStringLiteral("chosen/settings"));
        qputenv("WEXEL_USER_SETTINGS_DIR", chosen.toLocal8Bit());
        QCOMPARE(Settings::wexelSettingsDir(), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
        QVERIFY(QDir(chosen).removeRecursively());
        // Made again on the next call; the version folder is left to flush().
        QCOMPARE(Settings::userSettingsDir(), chosen + QStringLiteral("/ver1"));
        QVERIFY(QFileInfo(chosen).isDir());
        QVERIFY(!QFileInfo::exists(chosen + QStringLiteral("/ver1")));

        {
            Wexel::UserSettings user(Wexel::UserHookSettings);
            QCOMPARE(user.fileName(), chosen + QStringLiteral("/ver1/hook.ini"));
        }
        QCOMPARE(Wexel::UserSettings::fileNameOf(Wexel::UserSettingsType(99)), QString());

        qputenv("WEXEL_PREFIX", "/opt/hook");
        QCOMPARE(Wexel::StandardPath::prefix(), std::string("/opt/hook"));
        QCOMPARE(Wexel::StandardPath::etcAsQString(), QStringLiteral("/opt/hook/etc"));
        {
            Wexel::GlobalSettings global(Wexel::GlobalHookSettings);
            QCOMPARE(global.fileName(), QStringLiteral("/opt/hook/etc/hook.ini"));
        }
        QCOMPARE(Wexel::GlobalSettings::fileNameOf(Wexel::GlobalSettingsType(99)), QString());
        qunsetenv("WEXEL_PREFIX");
        QCOMPARE(Wexel::StandardPath::etc(), std::string("/etc"));
    }

    void convertFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("mode");
        using F = Wexel::FFile;
        QTest::newRow("read text") << 9 << int(QIODevice::ReadOnly | QIODevice::Text);
        QTest::newRow("write text") << 10 << int(QIODevice::WriteOnly | QIODevice::Text);
        QTest::newRow("read wins") << int(F::ReadOnly | F::WriteOnly | F::ReadWrite) << int(QIODevice::ReadOnly);
        QTest::newRow("read-write append") << int(F::ReadWrite | F::Append)
                                           << int(QIODevice::ReadWrite | QIODevice::Append);
        QTest::newRow("write truncate") << int(F::WriteOnly | F::Truncate)
                                        << int(QIODevice::WriteOnly | QIODevice::Truncate);
        QTest::newRow("none") << 0 << int(QIODevice::NotOpen);
    }

    void convertFlags()
    {
        QFETCH(int, flags);
        QFETCH(int, mode);
        QCOMPARE(int(Wexel::FFile::convertFlags(flags)), mode);
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
