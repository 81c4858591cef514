#include "errors.h"
#include "settings.h"
#include "usagestatistics.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::Repository;
using Tavlo::RepositoryCategory;
using Tavlo::Settings;

Q_DECLARE_METATYPE(Settings::ParseMode)

class tst_SettingsReader : public QObject
{
    Q_OBJECT

private:
    QString write(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("config%1.xml").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    // A valid file with the given elements after Name and Version.
    QString writeConfig(const QByteArray &elements)
    {
        return write("<?xml version=\"1.0\"?>\n<Installer>\n<Name>Product</Name>\n"
                     "<Version>1.0</Version>\n" + elements + "\n</Installer>\n");
    }

    Settings read(const QByteArray &elements, Settings::ParseMode mode = Settings::Strict)
    {
        return Settings::fromFileAndPrefix(writeConfig(elements), m_dir.path(), mode);
    }

    QTemporaryDir m_dir;
    int m_files = 0;

private Q_SLOTS:
    void initTestCase()
    {
        Repository::registerMetaType();
        RepositoryCategory::registerMetaType();
        QVERIFY(m_dir.isValid());
    }

    void minimalFileGetsDefaults()
    {
        const Settings s = read(QByteArray());
        QCOMPARE(s.applicationName(), QStringLiteral("Product"));
        QCOMPARE(s.version(), QStringLiteral("1.0"));
        QCOMPARE(s.value(QStringLiteral("Prefix")).toString(), m_dir.path());
        QCOMPARE(s.value(QStringLiteral("InstallerApplicationIcon")).toString(), QStringLiteral(":/installer"));
        QCOMPARE(s.value(QStringLiteral("InstallerWindowIcon")).toString(), QStringLiteral(":/installer.png"));
        QCOMPARE(s.removeTargetDir(), QStringLiteral("true"));
        QCOMPARE(s.maintenanceToolName(), QStringLiteral("maintenancetool"));
        QCOMPARE(s.configurationFileName(), QStringLiteral("components.xml"));
        QCOMPARE(s.maintenanceToolIniFile(), QStringLiteral("maintenancetool.ini"));
        const QList<QPair<const char *, bool>> booleans = {
            { "DependsOnLocalInstallerBinary", false }, { "RepositorySettingsPageVisible", true },
            { "CreateLocalRepository", false }, { "InstallActionColumnVisible", false },
            { "AllowUnstableComponents", false }, { "SaveDefaultRepositories", true },
        };
        for (const auto &entry : booleans) {
            const QVariant value = s.value(QString::fromLatin1(entry.first));
            QCOMPARE(value.typeId(), QMetaType::Bool);
            QCOMPARE(value.toBool(), entry.second);
        }
        QVERIFY(!s.containsValue(QStringLiteral("Title")));
        QVERIFY(!s.containsValue(QStringLiteral("ProductImages")));
        QVERIFY(s.defaultRepositories().isEmpty());
    }

    void textElements_data()
    {
        QTest::addColumn<QString>("element");
        const char *const elements[] = {
            "Title", "Publisher", "ProductUrl", "TargetDir", "AdminTargetDir",
            "InstallerApplicationIcon", "InstallerWindowIcon", "Logo", "Watermark", "Banner",
            "Background", "PageListPixmap", "AliasDefinitionsFile", "StartMenuDir",
            "MaintenanceToolName", "MaintenanceToolIniFile", "MaintenanceToolAlias",
            "RemoveTargetDir", "LocalCacheDir", "PersistentLocalCache", "RunProgram",
            "RunProgramDescription", "DependsOnLocalInstallerBinary", "AllowSpaceInPath",
            "AllowNonAsciiCharacters", "AllowRepositoriesForOfflineInstaller",
            "DisableAuthorizationFallback", "DisableCommandLineInterface", "WizardStyle",
            "StyleSheet", "TitleColor", "WizardDefaultWidth", "WizardDefaultHeight",
            "WizardMinimumWidth", "WizardMinimumHeight", "WizardShowPageList",
            "RepositorySettingsPageVisible", "TargetConfigurationFile", "UrlQueryString",
            "ControlScript", "CreateLocalRepository", "InstallActionColumnVisible",
            "SupportsModify", "AllowUnstableComponents", "SaveDefaultRepositories",
            "UsageStatisticsServer", "UsageStatisticsToken",
        };
        for (const char *element : elements)
            QTest::newRow(element) << QString::fromLatin1(element);
    }

    void textElements()
    {
        // Stored as written: not trimmed, child elements skipped with their text.
        QFETCH(QString, element);
        const QByteArray tag = element.toLatin1();
        const Settings s = read("<" + tag + "> a<skip>b<deeper>c</deeper></skip> &amp;d </" + tag + ">");
        const QVariant value = s.value(element);
        QCOMPARE(value.typeId(), QMetaType::QString);
        QCOMPARE(value.toString(), QStringLiteral(" a &d "));
    }

    // The build's collector (empty in this tree) stands in only for an
    // element that is absent; an empty one switches it off.
    void usageStatistics_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << QByteArray() << QString() << QString();
        QTest::newRow("both") << QByteArray("<UsageStatisticsServer>collector.example:8443</UsageStatisticsServer>"
                                            "<UsageStatisticsToken>abc123</UsageStatisticsToken>")
                              << "collector.example:8443" << "abc123";
        QTest::newRow("host alone") << QByteArray("<UsageStatisticsServer>h</UsageStatisticsServer>")
                                    << "h" << QString();
    }

    void usageStatistics()
    {
        QFETCH(QByteArray, elements);
        QFETCH(QString, server);
        QFETCH(QString, token);
        const Settings s = read(elements);
        QCOMPARE(Tavlo::usageStatisticsServer(s), server);
        QCOMPARE(Tavlo::usageStatisticsToken(s), token);
    }

    void emptyElementsCountAsPresent()
    {
        const Settings s = read("<RemoveTargetDir/><SupportsModify></SupportsModify>"
                                "<MaintenanceToolName/><TargetConfigurationFile></TargetConfigurationFile>");
        QCOMPARE(s.removeTargetDir(), QString());
        QVERIFY(!s.supportsModify());
        QCOMPARE(s.maintenanceToolName(), QStringLiteral("maintenancetool"));
        QCOMPARE(s.configurationFileName(), QStringLiteral("components.xml"));
    }

    void maintenanceToolIniFollowsName()
    {
        const Settings s = read("<MaintenanceToolName>uninst</MaintenanceToolName>");
        QCOMPARE(s.maintenanceToolIniFile(), QStringLiteral("uninst.ini"));
    }

    void lists_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("translations");
        QTest::newRow("text and children")
            << QByteArray("<RunProgramArguments>--a  --b<Argument>x y</Argument></RunProgramArguments>")
            << QStringList { "--a", "--b", "x y" } << QStringList();
        QTest::newRow("translations")
            << QByteArray("<Translations>\n  <Translation>de_DE.qm</Translation>\n"
                          "  <Translation>fr.qm</Translation>\n</Translations>")
            << QStringList() << QStringList { "de_DE.qm", "fr.qm" };
        QTest::newRow("mixed order")
            << QByteArray("<Translations><Translation> a </Translation>b\tc</Translations>")
            << QStringList() << QStringList { " a ", "b", "c" };
        QTest::newRow("empty") << QByteArray("<RunProgramArguments/>") << QStringList() << QStringList();
    }

    void lists()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, translations);
        const Settings s = read(xml);
        QCOMPARE(s.runProgramArguments(), arguments);
        QCOMPARE(s.translations(), translations);
    }

    void productImages()
    {
        const Settings s = read("<ProductImages>"
            "<ProductImage><Image>b.png</Image><Url>http://h.test/b</Url></ProductImage>"
            "<ProductImage><Url>http://h.test/a</Url><Image>a.png</Image></ProductImage>"
            "<ProductImage><Image>b.png</Image><Url>http://h.test/b2</Url></ProductImage>"
            "</ProductImages>");
        const QVariantMap images = s.productImages();
        QCOMPARE(images.keys(), QStringList({ "a.png", "b.png" }));
        QCOMPARE(images.value(QStringLiteral("a.png")).toString(), QStringLiteral("http://h.test/a"));
        QCOMPARE(images.value(QStringLiteral("b.png")).toString(), QStringLiteral("http://h.test/b2"));

        const Settings empty = read("<ProductImages/>");
        QVERIFY(empty.containsValue(QStringLiteral("ProductImages")));
        QVERIFY(empty.productImages().isEmpty());
    }

    void repositoryEnabled_data()
    {
        QTest::addColumn<QByteArray>("enabled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QByteArray() << true;
        QTest::newRow("1") << QByteArray("<Enabled>1</Enabled>") << true;
        QTest::newRow("-2") << QByteArray("<Enabled>-2</Enabled>") << true;
        QTest::newRow("0") << QByteArray("<Enabled>0</Enabled>") << false;
        QTest::newRow("true") << QByteArray("<Enabled>true</Enabled>") << false;
        QTest::newRow("out of range") << QByteArray("<Enabled>4294967296</Enabled>") << false;
    }

    void repositoryEnabled()
    {
        QFETCH(QByteArray, enabled);
        QFETCH(bool, expected);
        const Settings s = read("<RemoteRepositories><Repository><Url>http://h.test/r</Url>"
                                + enabled + "</Repository></RemoteRepositories>");
        QCOMPARE(s.defaultRepositories().size(), 1);
        QCOMPARE(s.defaultRepositories().begin()->isEnabled(), expected);
    }

    void repositories()
    {
        const Settings s = read(
            "<RemoteRepositories>"
            "<DisplayName>dropped</DisplayName><Tooltip>dropped</Tooltip>"
            "<Repository attr=\"ignored\"><Url>http://h.test/a b</Url><Username>u</Username>"
            "<Password>p</Password><DisplayName>Repo A</DisplayName></Repository>"
            "<Repository><Url>http://h.test/a b</Url><Username>u</Username>"
            "<Password>p</Password><DisplayName>Repo A</DisplayName></Repository>"
            "</RemoteRepositories>"
            "<Title>between</Title>"
            "<RemoteRepositories><Repository><Url>file:///srv/repo</Url></Repository></RemoteRepositories>");
        QCOMPARE(s.values(QStringLiteral("Repositories")).size(), 2);
        const QSet<Repository> repositories = s.defaultRepositories();
        QCOMPARE(repositories.size(), 2);
        for (const Repository &r : repositories) {
            QVERIFY(r.isDefault());
            QVERIFY(!r.isCompressed());
            QVERIFY(r.isEnabled());
            QVERIFY(r.categoryname().isEmpty());
            if (r.url().scheme() == QLatin1String("http")) {
                QCOMPARE(r.url().toEncoded(), QByteArray("http://h.test/a%20b"));
                QCOMPARE(r.username(), QStringLiteral("u"));
                QCOMPARE(r.password(), QStringLiteral("p"));
                QCOMPARE(r.displayname(), QStringLiteral("Repo A"));
            } else {
                QCOMPARE(r.url(), QUrl(QStringLiteral("file:///srv/repo")));
            }
        }
        QVERIFY(s.repositoryCategories().isEmpty());
    }

    void categories()
    {
        const Settings s = read(
            "<RepositoryCategories>"
            "<RepositoryCategoryDisplayname>Extras</RepositoryCategoryDisplayname>"
            "<RemoteRepositories>"
            "<DisplayName>Tools</DisplayName><Tooltip>Some tools</Tooltip><Preselected>true</Preselected>"
            "<Repository><Url>http://h.test/tools</Url></Repository>"
            "</RemoteRepositories>"
            "<RemoteRepositories>"
            "<Repository><Url>http://h.test/late</Url></Repository>"
            "<DisplayName>Late</DisplayName><Preselected>True</Preselected>"
            "</RemoteRepositories>"
            "<RemoteRepositories><DisplayName>Tools</DisplayName><Tooltip>second</Tooltip></RemoteRepositories>"
            "<Unknown>ignored</Unknown>"
            "</RepositoryCategories>");
        QCOMPARE(s.repositoryCategoryDisplayName(), QStringLiteral("Extras"));
        QVERIFY(s.defaultRepositories().isEmpty());

        const QMap<QString, RepositoryCategory> map = s.organizedRepositoryCategories();
        QCOMPARE(map.keys(), QStringList({ "Late", "Tools" }));

        const RepositoryCategory tools = map.value(QStringLiteral("Tools"));
        QCOMPARE(tools.tooltip(), QStringLiteral("Some tools"));
        QVERIFY(tools.isEnabled());
        QCOMPARE(tools.repositories().size(), 1);
        const Repository toolRepository = *tools.repositories().begin();
        QCOMPARE(toolRepository.categoryname(), QStringLiteral("Tools"));
        QVERIFY(toolRepository.isDefault());

        const RepositoryCategory late = map.value(QStringLiteral("Late"));
        QVERIFY(!late.isEnabled());
        QVERIFY(late.repositories().begin()->categoryname().isEmpty());
    }

    void secondCategoriesElement_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("refused");
        QTest::newRow("first empty") << QByteArray("<RepositoryCategories/>") << false;
        QTest::newRow("first with category")
            << QByteArray("<RepositoryCategories><RemoteRepositories><DisplayName>A</DisplayName>"
                          "</RemoteRepositories></RepositoryCategories>") << true;
    }

    void secondCategoriesElement()
    {
        QFETCH(QByteArray, first);
        QFETCH(bool, refused);
        const QByteArray second = "<RepositoryCategories><RemoteRepositories><DisplayName>B</DisplayName>"
                                  "</RemoteRepositories></RepositoryCategories>";
        try {
            const Settings s = read(first + second);
            QVERIFY(!refused);
            QCOMPARE(s.repositoryCategories().size(), 1);
        } catch (const Tavlo::Error &error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QVERIFY(error.message().endsWith(
                QStringLiteral(": Element \"RepositoryCategories\" has been defined before.")));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Settings::ParseMode>("mode");
        QTest::addColumn<QString>("finding"); // the text after "Error in …: ", or a whole message

        const auto config = [](const QByteArray &elements) {
            return "<Installer><Name>P</Name><Version>1</Version>" + elements + "</Installer>";
        };
        for (const Settings::ParseMode mode : { Settings::Strict, Settings::Relaxed }) {
            const QByteArray m = mode == Settings::Strict ? "strict: " : "relaxed: ";
            QTest::newRow(m + "root element")
                << QByteArray("<Configuration><Name>P</Name><Version>1</Version></Configuration>")
                << mode << "Unexpected element \"Configuration\" as root element.";
            QTest::newRow(m + "title twice") << config("<Title>a</Title><Title>b</Title>")
                << mode << "Element \"Title\" has been defined before.";
            QTest::newRow(m + "missing name") << QByteArray("<Installer><Version>1</Version></Installer>")
                << mode << "Missing or empty <Name> tag in %1.";
            QTest::newRow(m + "empty name")
                << QByteArray("<Installer><Name/><Version>1</Version></Installer>")
                << mode << "Missing or empty <Name> tag in %1.";
            QTest::newRow(m + "missing version") << QByteArray("<Installer><Name>P</Name></Installer>")
                << mode << "Missing or empty <Version> tag in %1.";
            QTest::newRow(m + "empty file") << QByteArray() << mode << "Premature end of document.";
            QTest::newRow(m + "unclosed")
                << QByteArray("<Installer><Name>P</Name><Version>1</Version>") << mode
                << "Premature end of document.";
            QTest::newRow(m + "truncated translations")
                << QByteArray("<Installer><Name>P</Name><Version>1</Version>"
                              "<Translations><Translation>de</Transl") << mode << "*";
            QTest::newRow(m + "element in repository url")
                << config("<RemoteRepositories><Repository><Url><b/></Url></Repository></RemoteRepositories>")
                << mode << "Expected character data.";
            QTest::newRow(m + "element in argument")
                << config("<RunProgramArguments><Argument>a<b/></Argument></RunProgramArguments>")
                << mode << "Expected character data.";
        }
        const Settings::ParseMode strict = Settings::Strict;
        QTest::newRow("strict: unknown element") << config("<Foo>bar</Foo>") << strict
            << "Unexpected element \"Foo\".";
        QTest::newRow("strict: attribute") << config("<Title lang=\"en\">t</Title>") << strict
            << "Unexpected attribute for element \"Title\".";
        QTest::newRow("strict: old maintenance tool name")
            << config("<UninstallerName>tool</UninstallerName>") << strict
            << "Unexpected element \"UninstallerName\".";
        QTest::newRow("strict: list child attribute")
            << config("<Translations><Translation id=\"1\">de</Translation></Translations>") << strict
            << "Unexpected attribute for element \"Translation\".";
        QTest::newRow("strict: list child name")
            << config("<Translations><Argument>de</Argument></Translations>") << strict
            << "Unexpected element \"Argument\".";
        QTest::newRow("strict: repository child")
            << config("<RemoteRepositories><Repository><Foo/></Repository></RemoteRepositories>") << strict
            << "Unexpected element \"Foo\".";
        QTest::newRow("strict: repository child with attribute")
            << config("<RemoteRepositories><Repository><Foo a=\"1\"/></Repository></RemoteRepositories>")
            << strict << "Unexpected attribute for element \"Foo\".";
        QTest::newRow("strict: repository list child")
            << config("<RemoteRepositories><Mirror/></RemoteRepositories>") << strict
            << "Unexpected element \"Mirror\".";
    }

    void failures()
    {
        QFETCH(QByteArray, content);
        QFETCH(Settings::ParseMode, mode);
        QFETCH(QString, finding);

        const QString path = write(content);
        // These are errors in both modes, never merely logged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Ignoring ")));
        try {
            Settings::fromFileAndPrefix(path, m_dir.path(), mode);
            QFAIL("no error thrown");
        } catch (const Tavlo::Error &error) {
            if (finding.startsWith(QLatin1String("Missing"))) {
                QCOMPARE(error.message(), finding.arg(path));
            } else {
                const QString pattern = QStringLiteral("^Error in %1, line \\d+, column \\d+: %2$")
                    .arg(QRegularExpression::escape(path),
                         finding == QLatin1String("*") ? QStringLiteral(".+")
                                                       : QRegularExpression::escape(finding));
                QVERIFY2(QRegularExpression(pattern).match(error.message()).hasMatch(),
                         qPrintable(error.message()));
            }
        }
    }

    void errorPosition()
    {
        const QString path = write("<Installer>\n  <Name>P</Name>\n  <Foo/>\n</Installer>");
        try {
            Settings::fromFileAndPrefix(path, m_dir.path(), Settings::Strict);
            QFAIL("no error thrown");
        } catch (const Tavlo::Error &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Error in %1, line 3, column").arg(path)),
                     qPrintable(error.message()));
        }
    }

    void cannotOpen()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.xml"));
        try {
            Settings::fromFileAndPrefix(path, m_dir.path(), Settings::Relaxed);
            QFAIL("no error thrown");
        } catch (const Tavlo::Error &error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Cannot open settings file %1 for reading: ").arg(path)),
                     qPrintable(error.message()));
            QVERIFY(error.message().size() > path.size() + 40);
        }
    }

    void relaxedKeepsUnknownElements()
    {
        const QString path = writeConfig("<Foo attr=\"1\">bar</Foo><UninstallerName>tool</UninstallerName>");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "^Ignoring following settings reader error in %1, line \\d+, column \\d+: "
            "Unexpected element \"Foo\".$").arg(QRegularExpression::escape(path))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "^Ignoring following settings reader error in .*: "
            "Unexpected attribute for element \"Foo\".$")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "Unexpected element \"UninstallerName\".$")));
        const Settings s = Settings::fromFileAndPrefix(path, m_dir.path(), Settings::Relaxed);
        QCOMPARE(s.value(QStringLiteral("Foo")).toString(), QStringLiteral("bar"));
        QCOMPARE(s.maintenanceToolName(), QStringLiteral("tool"));
        QCOMPARE(s.maintenanceToolIniFile(), QStringLiteral("tool.ini"));
    }

    void relaxedOldIniFileName()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("UninstallerIniFile")));
        const Settings s = read("<UninstallerIniFile>old.ini</UninstallerIniFile>", Settings::Relaxed);
        QCOMPARE(s.maintenanceToolIniFile(), QStringLiteral("old.ini"));
        QCOMPARE(s.maintenanceToolName(), QStringLiteral("maintenancetool"));
    }

    void relaxedListChildEndsList()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unexpected element \"Foo\".$")));
        // The unknown child is not skipped: its end tag ends the top-level
        // loop, so what follows is not read.
        const QString path = writeConfig("<Translations>de<Foo/>fr</Translations><Title>t</Title>");
        const Settings s = Settings::fromFileAndPrefix(path, m_dir.path(), Settings::Relaxed);
        QCOMPARE(s.translations(), QStringList({ "de" }));
        QVERIFY(!s.containsValue(QStringLiteral("Title")));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsReader)
#include "tst_settingsreader.moc"
