/*
 * Installs the sample once, then runs its maintenance tool as a child process with the command
 * line of each data row and checks the exit code and the printed text. The rows share that one
 * installation, which works only as long as no command changes it; commands() therefore compares
 * components.xml with the bytes that initTestCase() kept. The tool's runs take their cache path
 * from the fixture's directory, apart from the cache the installer used. The two other tests look
 * at the order of the output: of attributes within an element, and of packages within a listing.
 */
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// What the maintenance tool of an installed sample reports without changing
// anything: list, search, check-updates, and the commands it refuses.
class tst_MaintenanceListings : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each data row, and a failure here keeps the row from running.
    void init() { QVERIFY(resetDirectory()); }
    void commands_data();
    void commands();
    void detailedListings_data();
    void detailedListings();
    void searchInNameOrder_data();
    void searchInNameOrder();

private:
    QTemporaryDir m_installation;
    // The bytes of components.xml right after the installation, the reference for commands().
    QByteArray m_registry;
};

void tst_MaintenanceListings::initTestCase()
{
    QVERIFY(m_installation.isValid());
    // No component is named, so the installer picks its defaults: sample.base and sample.tools, as
    // the "list" row shows. sample.docs stays out, which gives the rows a package that is
    // available but not installed.
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        { QStringLiteral("install"), QStringLiteral("--root"), m_installation.filePath(QStringLiteral("SampleSDK")),
          QStringLiteral("--cache-path"), m_installation.filePath(QStringLiteral("cache")),
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
        60000);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QFile registry(m_installation.filePath(QStringLiteral("SampleSDK/components.xml")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    m_registry = registry.readAll();
}

void tst_MaintenanceListings::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out"); // texts of standard output
    QTest::addColumn<QString>("log"); // a text of either stream
    QTest::addColumn<QStringList>("absent"); // texts neither stream holds

    // base and tools stop before the end of the element, so that a row can append either the end
    // or an installedVersion attribute. docs includes the end, which proves that no
    // installedVersion follows its version.
    const QString base = QStringLiteral("<package name=\"sample.base\" displayname=\"Sample base\" version=\"1.0.0\"");
    const QString tools = QStringLiteral("<package name=\"sample.tools\" displayname=\"Sample tools\" "
                                         "version=\"1.0.0\"");
    const QString docs = QStringLiteral("<package name=\"sample.docs\" displayname=\"Sample documentation\" "
                                        "version=\"1.0.0\"/>");
    // The sample directory has to be an absolute path: its leading slash is the third one of the
    // file URL.
    const QString v2 = QStringLiteral("file://" TAVLO_SAMPLE_DIR "/repository-v2");

    // The whole document is one expected text, so a third package, another order or another
    // indentation fails the row.
    QTest::newRow("list") << QStringList{ "list" } << 0
        << QStringList{ "<?xml version=\"1.0\"?>\n<localpackages>\n    " + base + "/>\n    " + tools
                        + "/>\n</localpackages>\n" }
        << QString() << QStringList{ "sample.docs", "description=" };
    // Commands may be shortened, here to "li". Only the first pattern counts: "base" is given too,
    // but sample.base must not appear.
    QTest::newRow("list by pattern, any case") << QStringList{ "li", "TOOLS", "base" } << 0
        << QStringList{ tools + "/>" } << "Searching packages with regular expression: \"TOOLS\""
        << QStringList{ "sample.base" };
    QTest::newRow("list matching nothing") << QStringList{ "list", "^docs" } << 0
        << QStringList{ "<localpackages/>" } << QString() << QStringList{ "<package" };
    // The sample defines the alias sample.all: without a type, a matching alias
    // is listed instead of packages.
    QTest::newRow("search, aliases first") << QStringList{ "search" } << 0
        << QStringList{ "Name: sample.all\n" } << QString() << QStringList{ "<availablepackages" };
    // installedVersion tells the installed sample.base from sample.docs. Sizes belong to the
    // detailed listing and must be absent here.
    QTest::newRow("search") << QStringList{ "search", "--type", "package" } << 0
        << QStringList{ "<availablepackages>\n", base + " installedVersion=\"1.0.0\"/>", docs, "</availablepackages>\n" }
        << "Searching packages with regular expression: \"\"" << QStringList{ "compressedsize" };
    // The alias sample.all does not match "DOC", so packages are listed although no type is given.
    QTest::newRow("search by pattern") << QStringList{ "se", "DOC" } << 0 << QStringList{ docs } << QString()
                                       << QStringList{ "sample.base", "sample.tools" };
    // "library" is not part of any package name here; the match comes from the Description
    // element.
    QTest::newRow("search by element") << QStringList{ "search", "--type", "package", "--filter-packages", "Description=library" } << 0
        << QStringList{ tools + " installedVersion=\"1.0.0\"/>" } << QString()
        << QStringList{ "sample.base", "sample.docs" };
    // Name and element must both match. "sample" fits all three names, while the expression for
    // DisplayName keeps "Sample base" and "Sample documentation" and drops "Sample tools"; the
    // small "s" shows that case is ignored.
    QTest::newRow("search by pattern and element")
        << QStringList{ "search", "sample", "--type", "package", "--filter-packages", "DisplayName=^sample (b|d)" } << 0
        << QStringList{ base, docs } << QString() << QStringList{ "sample.tools" };
    // An element that no package has is no error: nothing matches, and the exit code stays 0.
    QTest::newRow("search by an element nobody has")
        << QStringList{ "search", "--type", "package", "--filter-packages", "Frobnication=." } << 0 << QStringList()
        << "No matching packages found." << QStringList{ "<package" };
    QTest::newRow("search matching nothing") << QStringList{ "search", "nosuch" } << 0 << QStringList()
        << "No matching packages found." << QStringList{ "<availablepackages" };
    // With a capital "P" the type is not taken for "package": neither a listing nor the message
    // about no matches is expected.
    QTest::newRow("search for another type") << QStringList{ "search", "--type", "Package" } << 0
        << QStringList() << QString() << QStringList{ "<availablepackages", "No matching" };
    // The commas give four parts. "Name = tools " works despite its spaces; "Version" has no
    // equals sign, "a=b=c" has two, and the last part is empty. Only the first one filters, which
    // leaves sample.tools. The expected message has to match the tool's output to the character,
    // spacing included.
    QTest::newRow("search skips bad filter parts")
        << QStringList{ "search", "--type", "package", "--filter-packages", "Name = tools ,Version,a=b=c," } << 0
        << QStringList{ tools } << "Ignoring unknown entry \"Version\"in package filter arguments."
        << QStringList{ "sample.base" };
    QTest::newRow("check-updates, none") << QStringList{ "check-updates" } << 0 << QStringList()
        << "There are currently no updates available." << QStringList{ "<updates" };
    // The expected text is cut in two around the value of size, which is left open. The second
    // part begins with the closing quote and runs to the end of the document, so no further update
    // can follow.
    QTest::newRow("check-updates, one") << QStringList{ "ch", "--set-temp-repository", v2 } << 0
        << QStringList{ "<updates>\n    <update name=\"Sample tools\" version=\"1.1.0\" size=\"",
                        "\" id=\"sample.tools\"/>\n</updates>\n" }
        << QString() << QStringList{ "sample.base", "no updates" };
    // Exit code 3 is expected here and in the update and remove rows below whose message says that
    // there was nothing to do.
    QTest::newRow("installed again") << QStringList{ "install", "sample.base", "sample.tools" } << 3
        << QStringList() << "Components already installed." << QStringList{ "Components installed" };
    QTest::newRow("update, none") << QStringList{ "update", "--confirm-command" } << 3 << QStringList()
        << "No updates available." << QStringList{ "updated successfully" };
    // The second repository does have an update, but for sample.tools; naming sample.base must not
    // install that one instead.
    QTest::newRow("update, other names") << QStringList{ "update", "sample.base", "--set-temp-repository", v2,
                                                         "--confirm-command" }
        << 3 << QStringList() << "No updates available for selected components."
        << QStringList{ "updated successfully" };
    // A name that is not known gets another message than a known one without an update.
    QTest::newRow("update, unknown name") << QStringList{ "up", "nosuch", "--confirm-command" } << 3 << QStringList()
        << "No components available for update with the current selection." << QStringList();
    QTest::newRow("remove nothing") << QStringList{ "remove", "--confirm-command" } << 3 << QStringList()
        << "No components selected for uninstallation." << QStringList();
    // A package that is not installed is gone already: the run succeeds with the warning.
    QTest::newRow("remove unknown") << QStringList{ "rm", "nosuch", "--confirm-command" } << 0 << QStringList()
        << "Cannot uninstall component nosuch. Component not found in install tree." << QStringList();
    // sample.docs can be found in the repository, but removal looks at installed components only,
    // so it is treated like an unknown name.
    QTest::newRow("remove not installed") << QStringList{ "remove", "sample.docs", "--confirm-command" } << 0
        << QStringList() << "Cannot uninstall component sample.docs. Component not found in install tree."
        << QStringList{ "uninstalled successfully" };
    // Clears the cache below m_dir, which commands() passes, not the one the installer filled.
    QTest::newRow("clear-cache") << QStringList{ "clear-cache" } << 0 << QStringList()
        << "Cache cleared successfully!" << QStringList();
    // Without a terminal the question cannot be asked: an error, and the
    // option that answers it.
    QTest::newRow("purge without a terminal") << QStringList{ "purge" } << 1
        << QStringList{ "To answer this question without input, use --confirm-command." }
        << "User input is required but the output device is not associated with a terminal."
        << QStringList{ "Removal completed" };
}

void tst_MaintenanceListings::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, log);
    QFETCH(QStringList, absent);
    QProcess process;
    // The cache path goes after the row's own arguments, so a row must not end in an option that
    // still waits for its value.
    process.start(m_installation.filePath(QStringLiteral("SampleSDK/maintenancetool")),
                  arguments + QStringList{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
    QVERIFY(process.waitForStarted());
    // Without this a command that asks something would wait for input until the timeout; the purge
    // row depends on it.
    process.closeWriteChannel(); // a question meets the end of input
    QVERIFY(process.waitForFinished(60000));
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString all = stdOut + QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    for (const QString &text : out)
        QVERIFY2(stdOut.contains(text), qPrintable(text + QLatin1String(" missing in ") + stdOut));
    // Rows that give QString() ask for nothing here, since every string contains the empty one.
    QVERIFY2(all.contains(log), qPrintable(all));
    // Case is ignored for the unwanted texts, unlike for the expected ones above, so another
    // spelling of them fails too.
    for (const QString &text : absent)
        QVERIFY2(!stdOut.contains(text, Qt::CaseInsensitive), qPrintable(text + QLatin1String(" in ") + stdOut));

    // None of these changes the installation.
    QFile registry(m_installation.filePath(QStringLiteral("SampleSDK/components.xml")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    // Compared byte for byte: rewriting the file with the same packages but a new date would
    // already fail.
    QCOMPARE(registry.readAll(), m_registry);
    // Guards the purge row above all: a removal that went ahead would take the tool with it.
    QVERIFY(QFileInfo::exists(m_installation.filePath(QStringLiteral("SampleSDK/maintenancetool"))));
}

void tst_MaintenanceListings::detailedListings_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("element"); // the start of sample.base's element
    QTest::addColumn<QStringList>("attributes"); // after it, in this order

    // Texts that end in an opening quote check only that the attribute is there, as sizes and
    // installation dates differ between runs; the others fix the value as well.
    QTest::newRow("installed") << "list"
        << "<package name=\"sample.base\" displayname=\"Sample base\" version=\"1.0.0\""
        << QStringList{ "description=\"The sample's program and its read-me.\"", "sortingPriority=\"0\"",
                        "treeName=\"\"", "moveChildren=\"false\"", "dependencies=\"\"", "autoDependencies=\"\"",
                        "virtual=\"false\"", "forcedInstallation=\"false\"", "checkable=\"true\"",
                        "uncompressedSize=\"", "installDate=\"", "lastUpdateDate=\"" };
    // The element starts with installedVersion here, which the listing of installed packages does
    // not have.
    QTest::newRow("available") << "search"
        << "<package name=\"sample.base\" displayname=\"Sample base\" version=\"1.0.0\" installedVersion=\"1.0.0\""
        << QStringList{ "description=\"The sample's program and its read-me.\"", "treeName=\"\"",
                        "moveChildren=\"false\"", "dependencies=\"\"", "autoDependencies=\"\"", "virtual=\"",
                        "forcedInstallation=\"", "checkable=\"", "default=\"true\"", "essential=\"",
                        "forcedUpdate=\"", "compressedsize=\"", "uncompressedsize=\"",
                        "releaseDate=\"2026-01-10\"", "downloadableArchives=\"bin.7z,share.7z\"", "licenses=\"\"",
                        "script=\"\"", "sortingPriority=\"", "replaces=\"\"", "requiresAdminRights=\"" };
}

// At the second verbosity level the listings carry every attribute.
void tst_MaintenanceListings::detailedListings()
{
    QFETCH(QString, command);
    QFETCH(QString, element);
    QFETCH(QStringList, attributes);
    const Outcome outcome = runProgram(m_installation.filePath(QStringLiteral("SampleSDK/maintenancetool")),
                                       { command, QStringLiteral("base"), QStringLiteral("-d"),
                                         QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) },
                                       60000);
    QCOMPARE(outcome.exitCode, 0);
    qsizetype at = outcome.out.indexOf(element);
    QVERIFY2(at >= 0, qPrintable(outcome.out));
    // The end of this element: an attribute found beyond it belongs to another package and does
    // not count.
    const qsizetype end = outcome.out.indexOf(QLatin1String("/>"), at);
    for (const QString &attribute : attributes) {
        // The leading space makes the name match from its start. Without it "compressedsize" would
        // also be found inside "uncompressedsize".
        const qsizetype found = outcome.out.indexOf(QLatin1Char(' ') + attribute, at);
        QVERIFY2(found >= 0 && found < end, qPrintable(attribute + QLatin1String(" in ") + outcome.out.mid(at)));
        // Moving on enforces the order: an attribute that comes earlier than its place in the list
        // is not found again. The found position is that of the space, so the sum lands on the
        // last character of the match, and the space before the next attribute is still ahead.
        at = found + attribute.size();
    }
}

void tst_MaintenanceListings::searchInNameOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("names"); // in the order listed

    QTest::newRow("every package") << QStringList{ "search", "--type", "package" }
        << QStringList{ "sample.base", "sample.docs", "sample.tools" };
    // The expression names "t" before "b", yet sample.base is expected first: the order comes from
    // the package names, not from the filter.
    QTest::newRow("by pattern and element")
        << QStringList{ "search", "SAMPLE", "--type", "package", "--filter-packages", "DisplayName=^sample (t|b)" }
        << QStringList{ "sample.base", "sample.tools" };
}

// The packages come from a hash: a fixed seed and several random ones must
// all give the same listing, in the order of the names.
void tst_MaintenanceListings::searchInNameOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, names);
    const QRegularExpression packageName(QStringLiteral("<package name=\"([^\"]+)\""));
    // "0" switches off Qt's hash randomisation; each empty entry stands for one run with a random
    // seed.
    for (const QString &seed : { QStringLiteral("0"), QString(), QString(), QString(), QString(), QString() }) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed rather than left alone, because a value set for the test itself would be
        // inherited and fix the seed of these runs too.
        if (seed.isEmpty())
            environment.remove(QStringLiteral("QT_HASH_SEED"));
        else
            environment.insert(QStringLiteral("QT_HASH_SEED"), seed);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_installation.filePath(QStringLiteral("SampleSDK/maintenancetool")),
                      arguments + QStringList{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
        QVERIFY(process.waitForStarted());
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        QStringList listed;
        for (const QRegularExpressionMatch &match : packageName.globalMatch(out))
            listed.append(match.captured(1));
        // Comparing whole lists catches a wrong order as well as a missing or repeated package. An
        // empty seed in the message means a random one.
        QVERIFY2(listed == names, qPrintable(QLatin1String("seed \"") + seed + QLatin1String("\": ") + out));
    }
}

QTEST_GUILESS_MAIN(tst_MaintenanceListings)
#include "tst_maintenancelistings.moc"
