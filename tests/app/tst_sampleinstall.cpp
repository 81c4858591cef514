/*
 * Runs the sample installer as a separate process and checks its exit code, its output and what it
 * leaves on disk. Apart from installListRemovePurge(), which has a temporary folder of its own,
 * the cases work below the fixture's m_dir. There install() fills SampleSDK, and the maintenance
 * tool found in it becomes the next program to run. The _data() functions supply rows of input and
 * expected text to the test function of the same name. unknownOptions() starts its process itself,
 * with HOME changed, and compares the folder before and after.
 */
#include "entrytestutils.h"

#include "storedoperations.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

#include <algorithm>

#include <unistd.h>

using namespace EntryTest;

namespace {

// Name to version of every package that components.xml records.
QMap<QString, QString> registeredPackages(const QString &path)
{
    // Walks the elements in document order and remembers the last Name, so a Package has to give
    // its Name before its Version to be recorded. A Package with Name sample.base and then Version
    // 1.0.0 gives the entry sample.base to 1.0.0. If a name comes twice, the later version
    // replaces the earlier one. A file that cannot be opened gives an empty map.
    QMap<QString, QString> packages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return packages;
    QXmlStreamReader reader(&file);
    QString name;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Forgetting the name at each Package keeps a Version from being filed under the package
        // before it. Until the new package's own Name has been read, the isEmpty() test below
        // skips the Version.
        if (reader.name() == QLatin1String("Package"))
            name.clear();
        else if (reader.name() == QLatin1String("Name"))
            name = reader.readElementText();
        else if (reader.name() == QLatin1String("Version") && !name.isEmpty())
            packages.insert(name, reader.readElementText());
    }
    // A malformed or truncated document gives no packages at all instead of those read so far, so
    // a comparison with a filled map cannot succeed on half a file.
    return reader.hasError() ? QMap<QString, QString>() : packages;
}


} // namespace

// The README's main job, from the real executables: install the sample SDK,
// then list, remove and purge it with the maintenance tool it wrote.
class tst_SampleInstall : public Fixture
{
    Q_OBJECT

private:
    // Waits up to 50 seconds for the program and returns standard output and error output as one
    // text. The exit code is written through the pointer on every call, so it must not be null. It
    // becomes -1 when the program crashed or had to be killed, which no check for 0 can take for
    // success.
    QString run(const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(50000)) {
            // The second wait collects the killed process, so that exitStatus() reports a crash
            // and the QProcess is not destroyed while its program still runs.
            process.kill();
            process.waitForFinished();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

    // The names directly follow the command, and an empty list leaves the choice to the
    // installer's defaults. The cache lies beside the root, not in it: a listing of the root does
    // not show it, while a listing of m_dir does.
    Outcome install(const QString &root, const QStringList &names)
    {
        return runProgram(InstallerUnderTest::sampleInstaller(),
                          QStringList{ QStringLiteral("install") } + names
                              + QStringList{ QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
                                             m_dir->filePath(QStringLiteral("cache")),
                                             QStringLiteral("--accept-licenses"),
                                             QStringLiteral("--confirm-command") },
                          60000);
    }

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees the installation of the one before. If the check fails, the test function is not run.
    void init() { QVERIFY(resetDirectory()); }
    void installedFiles();
    void resolutionSummary_data();
    void resolutionSummary();
    void componentsNotFound_data();
    void componentsNotFound();
    void installListRemovePurge();
    void searchFromInstaller();
    void unknownOptions_data();
    void unknownOptions();
};

void tst_SampleInstall::installedFiles()
{
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Outcome outcome = install(root, {});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("Components installed successfully.")),
             qPrintable(outcome.all()));

    // The content, byte for byte and mode for mode, as the archives hold it.
    QCOMPARE(fileBytes(root + QLatin1String("/bin/hello")),
             QByteArray("#!/bin/sh\necho 'Hello from the Sample SDK'\n"));
    // Qt holds permissions as four hex digits for owner, current user, group and others, with 4
    // for read, 2 for write and 1 for execute. 0x7755 is therefore mode 0755. The second digit
    // concerns whoever runs the test, and equals the first because that user has just installed
    // the file and owns it.
    QCOMPARE(QFileInfo(root + QLatin1String("/bin/hello")).permissions() & 0x7777, QFileDevice::Permissions(0x7755));
    QCOMPARE(fileBytes(root + QLatin1String("/share/sample/readme.txt")),
             QByteArray("The Sample SDK, version 1.0.0.\n"));
    // Mode 0644 in the same notation: the owner may read and write, the others may read, and
    // nobody may execute.
    QCOMPARE(QFileInfo(root + QLatin1String("/share/sample/readme.txt")).permissions() & 0x7777,
             QFileDevice::Permissions(0x6644));
    QCOMPARE(fileBytes(root + QLatin1String("/lib/libsample.so.1.0.0")), QByteArray("sample library 1.0.0\n"));
    const QFileInfo link(root + QLatin1String("/lib/libsample.so.1"));
    QVERIFY(link.isSymLink());
    // symLinkTarget() gives an absolute path even for a relative link. This shows where the link
    // leads, but not what text is stored in it, hence the readlink() below.
    QCOMPARE(QFile::symLinkTarget(link.filePath()), root + QLatin1String("/lib/libsample.so.1.0.0"));
    // readlink() does not terminate what it writes. The buffer is zeroed and one byte is held back
    // from the size, so the text always ends in a zero, which QByteArray(target) relies on to find
    // its length. The expected return value is the length of the name alone, 18 characters.
    char target[256] = {};
    QCOMPARE(readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1),
             ssize_t(qstrlen("libsample.so.1.0.0")));
    QCOMPARE(QByteArray(target), QByteArray("libsample.so.1.0.0")); // relative, as archived
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/doc"))); // not a default component

    // Nothing but the content, the licence, the lists of extracted files,
    // the log and the maintenance tool's files.
    const QStringList expected{ "InstallationLog.txt", "Licenses", "Licenses/sample.base",
                                "Licenses/sample.base/license.txt", "bin", "bin/hello",
                                "components.xml", "installer.dat", "installerResources",
                                "installerResources/sample.base", "installerResources/sample.base/1.0.0bin.txt",
                                "installerResources/sample.base/1.0.0share.txt", "installerResources/sample.tools",
                                "installerResources/sample.tools/1.0.0lib.txt", "lib", "lib/libsample.so.1.0.0",
                                "lib/libsample.so.1@", "maintenancetool", "maintenancetool.dat",
                                "maintenancetool.ini", "network.xml", "share", "share/sample",
                                "share/sample/readme.txt" };
    // Both lists are compared in order, so a new entry must go in its sorted place: capitals come
    // before small letters, and the link, marked with @, comes after libsample.so.1.0.0 because a
    // dot sorts before @.
    QCOMPARE(entriesBelow(root), expected);
    QCOMPARE(fileBytes(root + QLatin1String("/Licenses/sample.base/license.txt")),
             QByteArray("You may use the sample as you like.\n"));

    const QMap<QString, QString> packages = registeredPackages(root + QLatin1String("/components.xml"));
    // The whole map is compared, so a third package in the registry, such as sample.docs, fails as
    // surely as a missing one.
    QCOMPARE(packages, (QMap<QString, QString>{ { "sample.base", "1.0.0" }, { "sample.tools", "1.0.0" } }));

    // The maintenance tool: the installer's program alone, with the creation
    // time the sample installer was written with; its content, with the
    // maintenance marker and the operations, in the .dat beside it.
    QFile tool(root + QLatin1String("/maintenancetool"));
    QVERIFY(tool.open(QIODevice::ReadOnly));
    QVERIFY(tool.permissions() & QFileDevice::ExeOwner);
    const QByteArray toolBytes = tool.readAll();
    // The tool cannot be compared with the plain executable directly, because it carries a
    // creation time. stampedProgram() takes both and gives the bytes to expect.
    const QByteArray program = stampedProgram(fileBytes(InstallerUnderTest::executable()), toolBytes);
    // Checked before the comparison, since two empty arrays would compare equal and hide that
    // there was nothing to compare.
    QVERIFY(!program.isEmpty());
    // Equality over the full length also shows that no content was appended to the program.
    // QVERIFY keeps the binary out of the failure message.
    QVERIFY(toolBytes == program);
    tool.close();

    qint64 marker = 0;
    QString error;
    const QList<Tavlo::OperationBlob> operations
        = storedOperations(root + QLatin1String("/maintenancetool.dat"), &marker, &error);
    // The marker and the list are looked at only once an error has been ruled out.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(marker, Tavlo::BinaryContent::UninstallerMarker);
    QStringList components;
    for (const Tavlo::OperationBlob &operation : std::as_const(operations)) {
        QVERIFY2(!operation.name.isEmpty() && !operation.xml.isEmpty(), qPrintable(operation.xml));
        // The XML is searched as plain text for each component name. The contains() test on the
        // list keeps a component with several operations from being entered more than once.
        for (const char *name : { "sample.base", "sample.tools" }) {
            if (operation.xml.contains(QLatin1String(name)) && !components.contains(QLatin1String(name)))
                components << QLatin1String(name);
        }
    }
    // The names were collected in the order of the operations, which is of no interest here, so
    // they are sorted before being compared with the fixed list.
    components.sort();
    QCOMPARE(components, (QStringList{ "sample.base", "sample.tools" }));
    // Component names alone would also be found in operations that unpack nothing, so at least one
    // Extract has to be stored too.
    QVERIFY(std::any_of(operations.cbegin(), operations.cend(), [](const Tavlo::OperationBlob &operation) {
        return operation.name == QLatin1String("Extract");
    }));

    // The tool reads all of it back.
    const Outcome listed = runProgram(tool.fileName(), { QStringLiteral("list") });
    // Exit code 0 does not prove that the installation was read, so the full line of one package,
    // version included, is looked for in standard output.
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.out.contains(QLatin1String("<package name=\"sample.base\" displayname=\"Sample base\" "
                                               "version=\"1.0.0\"/>")),
             qPrintable(listed.all()));
}

void tst_SampleInstall::resolutionSummary_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("summary"); // the lines after the space message's predecessor

    // The installer checks its default components: sample.base is chosen,
    // not added for sample.tools.
    const QString defaults = QStringLiteral("Selected components without dependencies:\nsample.base \n"
                                            "Components that have resolved dependencies:\nsample.tools\n");
    // Naming sample.tools gives the same summary as naming nothing, since it is a default already.
    // The expected text must keep the space after each name under the first heading; the names
    // under the second have none.
    QTest::newRow("a default dependency") << QStringList{ "sample.tools" } << defaults;
    QTest::newRow("default installation") << QStringList() << defaults;
    // A component that is not a default is added to the defaults instead of replacing them, and
    // appears under the first heading because it was asked for.
    QTest::newRow("one more") << QStringList{ "sample.docs" }
        << "Selected components without dependencies:\nsample.base \nsample.docs \n"
           "Components that have resolved dependencies:\nsample.tools\n";
}

// What the console shows about the components before the run: every name
// under the heading that says why it is installed.
void tst_SampleInstall::resolutionSummary()
{
    QFETCH(QStringList, names);
    QFETCH(QString, summary);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Outcome outcome = install(root, names);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    const QString all = outcome.all();
    // The summary is searched as one block, so its headings and names must follow each other
    // directly, with no other line between them.
    const qsizetype at = all.indexOf(summary);
    QVERIFY2(at >= 0, qPrintable(all));
    // The search begins at the summary, so the same text printed earlier does not count. A result
    // of -1 fails as well, because at is known to be 0 or more here.
    QVERIFY2(all.indexOf(QLatin1String("Installation will use "), at) > at, qPrintable(all));
    // No name stands alone before its heading.
    const QString before = all.left(at);
    // Only a line made up of the name and nothing else is refused. A name within a longer line
    // before the summary is allowed.
    for (const char *name : { "sample.base", "sample.tools", "sample.docs" })
        QVERIFY2(!before.contains(QLatin1Char('\n') + QLatin1String(name) + QLatin1Char('\n')), qPrintable(all));
}

void tst_SampleInstall::componentsNotFound_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("missing");

    QTest::newRow("unknown name") << QStringList{ "x" } << "x";
    // One unknown name is enough to stop everything: sample.base exists, yet it is not installed
    // either, and the message names nosuch alone.
    QTest::newRow("one of two unknown") << QStringList{ "sample.base", "nosuch" } << "nosuch";
    // Several missing names are reported in a single message, in the order given and joined by a
    // comma and a space.
    QTest::newRow("two unknown") << QStringList{ "a", "b" } << "a, b";
}

// Missing names fail the search and the command ends canceled without
// installing anything.
void tst_SampleInstall::componentsNotFound()
{
    QFETCH(QStringList, names);
    QFETCH(QString, missing);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const Outcome outcome = install(root, names);
    // The code for a canceled run, distinct from the 1 that unknownOptions() expects for a refused
    // command.
    QCOMPARE(outcome.exitCode, 3);
    const QString all = outcome.all();
    // With no repository category to add, the search ends at once.
    const QStringList chain{ QStringLiteral("Cannot select %1. Component(s) not found.").arg(missing),
                             QStringLiteral("No components available with the current selection.") };
    QVERIFY2(!all.contains(QLatin1String("Searching from additional repositories")), qPrintable(all));
    // Each search starts behind the previous match, so the messages must come in the order of the
    // chain. For the row with a and b, the first text is "Cannot select a, b. Component(s) not
    // found." and the second has to follow it.
    qsizetype at = 0;
    for (const QString &text : chain) {
        const qsizetype found = all.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QLatin1String(" missing in ") + all));
        at = found + text.size();
    }
    QVERIFY(!all.contains(QLatin1String("Components installed successfully")));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/bin/hello")));
    // Without a registry file the folder does not count as an installation, so this covers more
    // than the absence of the content.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/components.xml")));
}

void tst_SampleInstall::installListRemovePurge()
{
    // The steps below build on one another: the tool is written by the installation, sample.tools
    // must be there to be removed, and purge comes last because it takes the tool away.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("SampleSDK"));
    int code = -1;
    QString out = run(InstallerUnderTest::sampleInstaller(),
                      { QStringLiteral("install"), QStringLiteral("--root"), root,
                        QStringLiteral("--cache-path"), dir.filePath(QStringLiteral("cache")),
                        QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
                      &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Components installed successfully")), qPrintable(out));

    // The content of both default components, as their archives hold it.
    const QFileInfo hello(root + QLatin1String("/bin/hello"));
    QVERIFY(hello.isFile());
    QVERIFY(hello.permissions() & QFileDevice::ExeOwner);
    QVERIFY(QFileInfo(root + QLatin1String("/share/sample/readme.txt")).isFile());
    const QFileInfo library(root + QLatin1String("/lib/libsample.so.1"));
    QVERIFY(library.isSymLink());
    // The link may be reported as relative or as an absolute path below the root. An absolute path
    // to anywhere else would lead out of the installation.
    QVERIFY(!QFileInfo(library.symLinkTarget()).isAbsolute()
            || library.symLinkTarget().startsWith(root));
    // exists() follows the link, so this fails when the library it points to was not unpacked.
    QVERIFY(library.exists());
    for (const char *file : { "/components.xml", "/maintenancetool", "/maintenancetool.dat",
                              "/maintenancetool.ini", "/network.xml" }) {
        QVERIFY2(QFile::exists(root + QLatin1String(file)), file);
    }
    QFile registry(root + QLatin1String("/components.xml"));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    const QByteArray packages = registry.readAll();
    // A plain text search is enough here; installedFiles() compares names and versions exactly.
    QVERIFY(packages.contains("sample.base") && packages.contains("sample.tools"));
    QVERIFY(!packages.contains("sample.docs"));

    const QString tool = root + QLatin1String("/maintenancetool");
    out = run(tool, { QStringLiteral("list") }, &code);
    QVERIFY2(code == 0 && out.contains(QLatin1String("name=\"sample.tools\"")), qPrintable(out));

    out = run(tool, { QStringLiteral("remove"), QStringLiteral("sample.tools"),
                      QStringLiteral("--confirm-command") }, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1")));
    // Removing one component must leave the files of the other in place.
    QVERIFY(QFileInfo(root + QLatin1String("/bin/hello")).isFile());

    out = run(tool, { QStringLiteral("purge"), QStringLiteral("--confirm-command") }, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/bin/hello")));
    // Purge also deletes the program that carries it out, so by the time the process has ended its
    // own file has to be gone.
    QVERIFY(!QFileInfo::exists(tool));
}

// The installer itself lists what its repositories offer, nothing installed.
void tst_SampleInstall::searchFromInstaller()
{
    const Outcome outcome = runProgram(InstallerUnderTest::sampleInstaller(),
                                       { QStringLiteral("search"), QStringLiteral("TOOLS"), QStringLiteral("--cache-path"),
                                         m_dir->filePath(QStringLiteral("cache")) },
                                       60000);
    // The search term is in capitals while the component is called sample.tools, so a match also
    // shows that case is ignored.
    QCOMPARE(outcome.exitCode, 0);
    // Other lines may come before the list, but the list itself must hold this one package, which
    // shows that the term filters out the other components.
    QVERIFY2(outcome.out.endsWith(QLatin1String("<availablepackages>\n    <package name=\"sample.tools\" "
                                                 "displayname=\"Sample tools\" version=\"1.0.0\"/>\n"
                                                 "</availablepackages>\n")),
             qPrintable(outcome.all()));
}

void tst_SampleInstall::unknownOptions_data()
{
    QTest::addColumn<bool>("fromInstaller"); // else from the maintenance tool of an installation
    QTest::addColumn<QStringList>("arguments"); // @dir@: the case's folder
    QTest::addColumn<QString>("unknown"); // empty: none
    QTest::addColumn<bool>("refused");

    // The option is reported by its bare name, without the dashes and without the value behind the
    // equals sign, so the expected text is rot.
    QTest::newRow("install, a mistyped root")
        << true << QStringList{ "install", "--rot=@dir@/typo/SDK", "--accept-licenses", "--confirm-command" }
        << "rot" << true;
    QTest::newRow("remove, a dry run") << false
                                       << QStringList{ "remove", "sample.tools", "--dry-run", "--confirm-command" }
                                       << "dry-run" << true;
    // The command is given in its short form, and the refusal repeats it as typed: up, not update.
    QTest::newRow("update") << false << QStringList{ "up", "--frobnicate", "--confirm-command" } << "frobnicate"
                            << true;
    QTest::newRow("purge") << false << QStringList{ "purge", "--keep", "--confirm-command" } << "keep" << true;
    QTest::newRow("clear-cache") << false << QStringList{ "clear-cache", "--old" } << "old" << true;
    // Here the value is a separate argument. The message still names the option alone.
    QTest::newRow("create-offline")
        << false << QStringList{ "create-offline", "sample.base", "--offline-installer-nam", "@dir@/offline" }
        << "offline-installer-nam" << true;
    QTest::newRow("list goes on") << false << QStringList{ "list", "--frobnicate" } << "frobnicate" << false;
    // Options with a single dash that Qt handles itself must not be taken for unknown ones, so
    // this removal has to go through.
    QTest::newRow("Qt's own options") << false
                                      << QStringList{ "remove", "sample.tools", "-platform", "offscreen", "-style",
                                                      "fusion", "--confirm-command" }
                                      << QString() << false;
}

// A command that changes the machine and meets an option it does not know
// does nothing at all: the option may have been meant to keep something
// (a root, a dry run). Commands that only read go on.
void tst_SampleInstall::unknownOptions()
{
    QFETCH(bool, fromInstaller);
    QFETCH(QStringList, arguments);
    QFETCH(QString, unknown);
    QFETCH(bool, refused);

    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString home = m_dir->filePath(QStringLiteral("home"));
    // Created before the listing below is taken, so that the folder itself does not appear as a
    // change.
    QVERIFY(QDir().mkpath(home));
    // The installer's row starts without an installation, so the registry is missing both before
    // and after the run.
    if (!fromInstaller) {
        const Outcome installed = install(root, {});
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.all()));
    }
    // The listing covers all of m_dir, so a stray target in the home folder, in the mistyped path
    // or in the cache would show up as a new entry.
    const QStringList before = entriesBelow(m_dir->path());
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));

    arguments.replaceInStrings(QStringLiteral("@dir@"), m_dir->path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home); // the sample's default target is there
    process.setProcessEnvironment(environment);
    // The cache option is added to every row, so each command tested here has to know it.
    // Otherwise it would be reported as unknown itself.
    process.start(fromInstaller ? InstallerUnderTest::sampleInstaller() : root + QLatin1String("/maintenancetool"),
                  arguments + QStringList{ QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
    QVERIFY(process.waitForFinished(60000));
    // The two channels are read apart because a refusal must leave standard output empty and put
    // its whole text on the error output.
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QString all = out + err;

    if (unknown.isEmpty())
        QVERIFY2(!all.contains(QLatin1String("Unknown option")), qPrintable(all));
    else
        QVERIFY2(err.startsWith(QStringLiteral("Unknown option: %1\n").arg(unknown)), qPrintable(all));
    if (refused) {
        QCOMPARE(process.exitCode(), 1);
        // For the dry run the text reads "Unknown option: dry-run", then "Nothing was done: remove
        // runs only with the options it knows." The second placeholder is the command, the first
        // of the arguments.
        QCOMPARE(err, QStringLiteral("Unknown option: %1\nNothing was done: %2 runs only with the options it "
                                     "knows. Run with --help to see the options.\n").arg(unknown, arguments.first()));
        QCOMPARE(out, QString());
        QCOMPARE(entriesBelow(m_dir->path()), before);
        // The listing shows which entries exist, not what is in them, so the registry's bytes are
        // compared as well.
        QCOMPARE(fileBytes(root + QLatin1String("/components.xml")), registry);
    } else if (unknown.isEmpty()) {
        // Nothing unknown was given, so the removal must really have happened: the library link is
        // gone and the other component remains.
        QVERIFY2(process.exitCode() == 0, qPrintable(all));
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so.1")));
        QVERIFY(QFileInfo::exists(root + QLatin1String("/bin/hello")));
    } else {
        // The unknown option is reported, but the command still prints its list and succeeds.
        QVERIFY2(process.exitCode() == 0 && out.contains(QLatin1String("name=\"sample.tools\"")), qPrintable(all));
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_SampleInstall)
#include "tst_sampleinstall.moc"
