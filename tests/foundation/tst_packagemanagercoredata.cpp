/*
 * Checks how PackageManagerCoreData answers lookups from two sources, a table of variables and the
 * Settings behind it, and how it expands @Name@ placeholders in text. Variables are consulted
 * first and the configuration second, with TargetDir as the special case: an empty variable falls
 * through to the configured directory, whose own placeholders are then resolved. Tests that need a
 * different configured directory parse a small config file, assign the result to settings() and
 * empty the TargetDir variable before they look anything up.
 */
#include "packagemanagercoredata.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::PackageManagerCoreData;
using Tavlo::Settings;

using Variables = QHash<QString, QString>;

class tst_PackageManagerCoreData : public QObject
{
    Q_OBJECT

private:
    // Rewrites the same config.xml on each call, so a later call replaces the file of an earlier
    // one. The argument goes in as raw XML text and must not contain markup characters.
    Settings configWithTargetDir(const QByteArray &targetDir)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.xml"));
        QFile file(path);
        // qFatal rather than QVERIFY, because QVERIFY expands to a plain return and cannot be used
        // in a function that returns a value.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write("<Installer><Name>N</Name><Version>1</Version><TargetDir>" + targetDir
                   + "</TargetDir></Installer>");
        // Closing flushes the buffered bytes; the parser opens the file by path and could
        // otherwise find it empty.
        file.close();
        return Settings::fromFileAndPrefix(path, m_dir.path(), Settings::Strict);
    }

    QTemporaryDir m_dir;

private Q_SLOTS:
    void predefinedVariables()
    {
        const PackageManagerCoreData data(Variables(), true);
        const QString home = QDir::homePath();
        // Names that differ only in case, such as rootDir and RootDir, are separate entries and
        // both have to be present.
        const QList<QPair<QString, QString>> expected = {
            { "rootDir", "/" }, { "homeDir", home }, { "RootDir", "/" }, { "HomeDir", home },
            { "ApplicationsDir", "/opt" }, { "ApplicationsDirUser", "/opt" },
            { "ApplicationsDirX86", "/opt" }, { "ApplicationsDirX64", "/opt" },
            { "FrameworkVersion", "4.11.0" }, { "TAVLO_VERSION_STR", "4.11.0" },
            { "InstallerDirPath", QCoreApplication::applicationDirPath() },
            { "InstallerFilePath", QCoreApplication::applicationFilePath() },
            { "os", "x11" },
            { "ProductName", "Sample SDK" }, { "ProductVersion", "Sample SDK 1.0" },
            { "Title", "Sample SDK Setup" }, { "Publisher", "Sample Maker" },
            { "Url", "https://sample.test" },
            { "Logo", ":/metadata/installer-config/images/logo.png" },
            { "Watermark", "/opt/watermark.png" }, { "Banner", "" }, { "PageListPixmap", "" },
            { "RunProgramDescription", "Start it" },
            { "TargetDir", home + "/SampleSDK" }, { "TargetConfigurationFile", "components.xml" },
            { "StartMenuDir", "Sample SDK" },
            // An unresolvable placeholder leaves the text as it was.
            { "RemoveTargetDir", "@Nothing@" },
        };
        for (const auto &variable : expected)
            QCOMPARE(data.value(variable.first).toString(), variable.second);

        QStringList names;
        for (const auto &variable : expected)
            names.append(variable.first);
        QStringList keys = data.keys();
        std::sort(names.begin(), names.end());
        std::sort(keys.begin(), keys.end());
        // Sorted lists are compared as a whole, so a predefined variable that is added or dropped
        // fails here until the table above is changed with it. The sorting removes any dependence
        // on the order of keys().
        QCOMPARE(keys, names);
        QCOMPARE(data.settings().applicationName(), QStringLiteral("Sample SDK"));
    }

    void userVariablesWin()
    {
        const PackageManagerCoreData data({ { "ProductName", "Mine" }, { "HomeDir", "/home/other" },
                                            { "Extra", "e" } }, true);
        QCOMPARE(data.value(QStringLiteral("ProductName")).toString(), QStringLiteral("Mine"));
        QCOMPARE(data.value(QStringLiteral("HomeDir")).toString(), QStringLiteral("/home/other"));
        QCOMPARE(data.value(QStringLiteral("Extra")).toString(), QStringLiteral("e"));
        // Replacement at construction saw the user's values.
        QCOMPARE(data.value(QStringLiteral("Title")).toString(), QStringLiteral("Mine Setup"));
        // Without the user's HomeDir this would be QDir::homePath() + "/SampleSDK", as in
        // predefinedVariables(); the configured directory follows the variable, not the real home.
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), QStringLiteral("/home/other/SampleSDK"));
    }

    void maintenanceTool()
    {
        // With false as second argument TargetDir is the directory of the running program, not the
        // configured one, and two of the predefined names are left out.
        const PackageManagerCoreData data(Variables(), false);
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), QCoreApplication::applicationDirPath());
        QVERIFY(!data.keys().contains(QStringLiteral("TargetConfigurationFile")));
        QVERIFY(!data.keys().contains(QStringLiteral("StartMenuDir")));
        QVERIFY(data.keys().contains(QStringLiteral("RemoveTargetDir")));
    }

    void replaceVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("target dir") << "@TargetDir@/bin" << "/opt/x/bin";
        QTest::newRow("no placeholder") << "plain text" << "plain text";
        QTest::newRow("single at") << "mail@host" << "mail@host";
        // Two adjacent signs enclose an empty name, which is not a placeholder, so both stay.
        QTest::newRow("empty name") << "a@@b" << "a@@b";
        // Replacement is all or nothing: @TargetDir@ could be resolved, but the unknown name after
        // it makes the whole text come back untouched.
        QTest::newRow("unknown after known") << "@TargetDir@/@Missing@" << "@TargetDir@/@Missing@";
        // A variable that exists but is empty counts as unresolvable, with the same result as an
        // unknown name.
        QTest::newRow("empty variable") << "@TargetDir@@Empty@" << "@TargetDir@@Empty@";
        // Loop holds "@HomeDir@". That text is inserted as it is and the scan goes on behind it,
        // so the new placeholder is not expanded.
        QTest::newRow("value not rescanned") << "x@Loop@y" << "x@HomeDir@y";
        // The second sign closes @Publisher@; the third has no partner and is kept with the rest
        // as "@tail".
        QTest::newRow("trailing at") << "@Publisher@@tail" << "Sample Maker@tail";
        // ProductUrl is not among the predefined variables, so this row reaches the configuration.
        QTest::newRow("configuration key") << "<@ProductUrl@>" << "<https://sample.test>";
        QTest::newRow("case sensitive") << "@publisher@" << "@publisher@";
        QTest::newRow("two") << "@ProductName@ by @Publisher@" << "Sample SDK by Sample Maker";
        QTest::newRow("non ascii") << "ü@Umlaut@ü" << "üäöü";
    }

    void replaceVariables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const PackageManagerCoreData data({ { "TargetDir", "/opt/x" }, { "Empty", "" },
                                            { "Loop", "@HomeDir@" }, { "Umlaut", "äö" } }, true);
        QCOMPARE(data.replaceVariables(text), expected);
        // The byte array overload must agree with the string one. The non ascii row matters here,
        // since in a UTF-8 locale each umlaut takes two bytes and byte offsets differ from
        // character offsets.
        QCOMPARE(data.replaceVariables(text.toLocal8Bit()), expected.toLocal8Bit());
    }

    void targetDirHome_data()
    {
        QTest::addColumn<QString>("targetDir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tilde slash") << "~/sdk" << QDir::homePath() + "/sdk";
        // Only a leading "~/" stands for the home directory; another user's name after the tilde
        // is not looked up, and a tilde without a slash is left alone.
        QTest::newRow("tilde name") << "~user/sdk" << "~user/sdk";
        QTest::newRow("tilde alone") << "~" << "~";
        QTest::newRow("absolute") << "/opt/sdk" << "/opt/sdk";
    }

    void targetDirHome()
    {
        QFETCH(QString, targetDir);
        QFETCH(QString, expected);
        // The value arrives as a variable, so the tilde is expanded for variables as well as for a
        // configured directory. Both value() and replaceVariables() have to show it.
        const PackageManagerCoreData data({ { "TargetDir", targetDir } }, true);
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), expected);
        QCOMPARE(data.replaceVariables(QStringLiteral("@TargetDir@")), expected);
    }

    void emptyVariables()
    {
        PackageManagerCoreData data(Variables(), true);
        // Returns true although the new value is empty, because ProductUrl had no variable until
        // now.
        QVERIFY(data.setValue(QStringLiteral("ProductUrl"), QString()));
        // An empty variable shadows the configuration for every key but TargetDir.
        QCOMPARE(data.value(QStringLiteral("ProductUrl"), QStringLiteral("default")), QVariant(QString()));
        QVERIFY(data.setValue(QStringLiteral("TargetDir"), QString()));
        // Here the empty variable does not win: the configured directory is used and resolved
        // again.
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), QDir::homePath() + "/SampleSDK");
        // A key unknown to both sources yields the caller's default with its type intact, an int
        // here.
        QCOMPARE(data.value(QStringLiteral("NoSuchKey"), 42), QVariant(42));
    }

    void setValueAndLookups()
    {
        PackageManagerCoreData data(Variables(), true);
        QVERIFY(data.setValue(QStringLiteral("New"), QStringLiteral("one")));
        // The result tells whether anything changed, so storing "one" a second time gives false
        // and "two" gives true again.
        QVERIFY(!data.setValue(QStringLiteral("New"), QStringLiteral("one")));
        QVERIFY(data.setValue(QStringLiteral("New"), QStringLiteral("two")));
        QCOMPARE(data.key(QStringLiteral("two")), QStringLiteral("New"));

        QVERIFY(data.contains(QStringLiteral("ProductUrl")) && data.contains(QStringLiteral("Prefix")));
        // contains() and value() see the configuration too, while keys() and key() cover the
        // variables alone. Prefix is therefore contained but not listed, and searching for its
        // value finds no key.
        QVERIFY(!data.keys().contains(QStringLiteral("Prefix")));
        QVERIFY(data.key(data.settings().value(QStringLiteral("Prefix")).toString()).isEmpty());
        QVERIFY(!data.contains(QStringLiteral("NoSuchKey")));
        QCOMPARE(data.value(QStringLiteral("Prefix")).toString(), QStringLiteral(":/metadata/installer-config"));
    }

    void settingsAreShared()
    {
        PackageManagerCoreData data(Variables(), true);
        // The change made through one settings() call must be visible in the next. The tests below
        // that assign to settings() depend on this.
        data.settings().setLocalCacheDir(QStringLiteral("changed"));
        QCOMPARE(data.settings().localCacheDir(), QStringLiteral("changed"));
    }

    void clear()
    {
        PackageManagerCoreData data(Variables(), true);
        data.clear();
        QVERIFY(data.keys().isEmpty());
        // Name is a configuration key, so its absence shows that the settings were emptied along
        // with the variables.
        QVERIFY(!data.contains(QStringLiteral("Name")));
        QVERIFY(data.settings().applicationName().isEmpty());
    }

    void selfReferringTargetDir_data()
    {
        QTest::addColumn<QByteArray>("configured");
        QTest::newRow("direct") << QByteArray("@TargetDir@/x");
        QTest::newRow("after another placeholder") << QByteArray("@HomeDir@/@TargetDir@");
        QTest::newRow("home relative") << QByteArray("~/@TargetDir@");
    }

    void selfReferringTargetDir()
    {
        QFETCH(QByteArray, configured);
        PackageManagerCoreData data(Variables(), false);
        // Assigned after construction, so the new directory is first resolved by the lookups
        // below.
        data.settings() = configWithTargetDir(configured);
        // With false the constructor filled this variable with the program's directory; left in
        // place, it would win and the configured text would never be read.
        data.setValue(QStringLiteral("TargetDir"), QString());

        const QRegularExpression warning(QStringLiteral("refers to itself"));
        // One ignoreMessage() covers one warning and fails the test if none comes, so it is
        // repeated before each lookup to prove that each one warns.
        QTest::ignoreMessage(QtWarningMsg, warning);
        // Only the tilde is expanded in a self-referring directory: "~/@TargetDir@" becomes the
        // home path, a slash and the literal "@TargetDir@". The other rows come back as
        // configured.
        const QString expected = configured.startsWith("~/")
            ? QDir::homePath() + QLatin1Char('/') + QString::fromLatin1(configured.mid(2))
            : QString::fromLatin1(configured);
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), expected);

        QTest::ignoreMessage(QtWarningMsg, warning);
        QCOMPARE(data.replaceVariables(QStringLiteral("@TargetDir@/bin")), QStringLiteral("@TargetDir@/bin"));
        QTest::ignoreMessage(QtWarningMsg, warning);
        QCOMPARE(data.replaceVariables(QByteArray("@TargetDir@")), QByteArray("@TargetDir@"));

        // A non-empty variable ends the cycle.
        data.setValue(QStringLiteral("TargetDir"), QStringLiteral("/opt/y"));
        QCOMPARE(data.replaceVariables(QStringLiteral("@TargetDir@/bin")), QStringLiteral("/opt/y/bin"));
    }

    void configuredTargetDirResolved()
    {
        PackageManagerCoreData data(Variables(), false);
        data.settings() = configWithTargetDir("@HomeDir@/@Publisher@");
        data.setValue(QStringLiteral("TargetDir"), QString());
        // Set after the configuration was assigned and still used in the result, so placeholders
        // in the configured directory are resolved at lookup.
        data.setValue(QStringLiteral("Publisher"), QStringLiteral("maker"));
        QCOMPARE(data.value(QStringLiteral("TargetDir")).toString(), QDir::homePath() + "/maker");
    }
};

// Creates the QCoreApplication that applicationDirPath() and applicationFilePath() need.
QTEST_GUILESS_MAIN(tst_PackageManagerCoreData)
#include "tst_packagemanagercoredata.moc"
