/*
 * Tests the building of installers on three levels: direct calls to the TavloTools functions, runs
 * of the built command-line tool, and a run of the tool after a CMake install. initTestCase fills
 * one shared source tree with configurations, packages and resource files. The later tests read it
 * and write to temporary directories of their own, except that argumentErrors adds a locked
 * configuration to it. runTool fixes the umask and the temporary directory, so that file modes and
 * leftovers can be checked. ReadBack opens a finished installer and mounts its metadata as Qt
 * resources, where the tests look up single files and flags.
 */
#include "binarycreator.h"

#include "binarycontent.h"
#include "creationtime.h"
#include "errors.h"
#include "generatorfixture.h"

#include <QtCore/QResource>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace GeneratorFixture;

namespace {

// The three images take different routes: the logo lies in a subdirectory, the icon is named
// without its suffix, and the banner is a plain file beside the configuration. Repositories appear
// both directly and inside a category, because kinds() checks that both are kept or both dropped.
const QByteArray scConfig =
    "<?xml version=\"1.0\"?>\n<Installer>\n"
    "    <Name>Sample</Name>\n    <Version>1.2.0</Version>\n"
    "    <MaintenanceToolName>SampleTool</MaintenanceToolName>\n"
    "    <Logo>images/logo.png</Logo>\n"
    "    <InstallerApplicationIcon>icon</InstallerApplicationIcon>\n"
    "    <ProductImages><ProductImage><Image>banner.png</Image></ProductImage></ProductImages>\n"
    "    <RemoteRepositories><Repository><Url>http://127.0.0.1:9/repository</Url></Repository>"
    "</RemoteRepositories>\n"
    "    <RepositoryCategories><RemoteRepositories><DisplayName>Extra</DisplayName>"
    "<Repository><Url>http://127.0.0.1:9/extra</Url></Repository></RemoteRepositories>"
    "</RepositoryCategories>\n"
    "</Installer>\n";

// exitCode stays -1 when the process times out or crashes, so a comparison with 0 or 1 fails in
// those cases too.
struct Outcome
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Also takes resource paths that begin with ":/", as QFile opens both kinds. A file that cannot be
// opened gives the same empty array as an empty file, so callers compare with content that is not
// empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The collections of a written installer; the first meta resource is
// registered under root.
struct ReadBack
{
    // Each step depends on the one before, and an early return leaves registered false. A test
    // must therefore check registered before it trusts resource() or internalFlag(), which would
    // otherwise see empty data. The mount point has to start with a slash, as in "/created".
    explicit ReadBack(const QString &path, const QString &mount)
        : file(path), root(mount)
    {
        if (!file.open(QIODevice::ReadOnly))
            return;
        // The operations are collected only because the call hands them out; no check looks at
        // them.
        QList<Tavlo::OperationBlob> operations;
        Tavlo::BinaryContent::readBinaryContent(&file, &operations, &collections, &marker,
                                                Tavlo::BinaryContent::BinaryCookie);
        const auto meta = collections.collectionByName("QResources").resources();
        if (meta.isEmpty() || !meta.first()->open())
            return;
        // Qt does not copy resource data registered from memory. The bytes therefore live in a
        // member for as long as the registration lasts, and constData() avoids a detach that would
        // change the pointer.
        metaData = meta.first()->readAll();
        registered = QResource::registerResource(reinterpret_cast<const uchar *>(metaData.constData()), root);
    }
    ~ReadBack()
    {
        // Unregistering needs the same pointer and root as registering. The destructor body runs
        // before the members are destroyed, so metaData is still alive here.
        if (registered)
            QResource::unregisterResource(reinterpret_cast<const uchar *>(metaData.constData()), root);
    }
    // With root "/created", the name "Updates.xml" is read from ":/created/Updates.xml". A missing
    // entry gives an empty array.
    QByteArray resource(const QString &name) const
    {
        return readAll(QLatin1Char(':') + root + QLatin1Char('/') + name);
    }
    // A missing key or file reads as false, because an invalid QVariant converts to false.
    bool internalFlag(const QString &key) const
    {
        return QSettings(QLatin1Char(':') + root + QLatin1String("/config/config-internal.ini"),
                         QSettings::IniFormat).value(key).toBool();
    }

    // Declared before collections, so it is destroyed after them: members go in reverse order of
    // declaration.
    QFile file;
    QString root;
    Tavlo::ResourceCollectionManager collections;
    qint64 marker = 0;
    QByteArray metaData;
    bool registered = false;
};

} // namespace

// QtTest runs the private slots in order of declaration, with initTestCase first, and calls a slot
// once for each row of the _data slot that shares its name.
class tst_InstallerCreation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTemporaryDir creates a directory that only its owner may enter. The mode 0x7755 set
        // below is rwxr-xr-x in Qt's notation, with one hex digit each for owner, current user,
        // group and others.
        quietInit();
        QVERIFY(m_dir.isValid());
        // Open to the unprivileged user of the unreadable-configuration case.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/config.xml")), scConfig));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/images/logo.png")), "logo"));
        // The configuration does not mention this high-resolution variant; kinds() expects it to
        // travel with logo.png.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/images/logo@2x.png")), "logo2x"));
        // The configuration says just "icon", so the suffix has to be found on disk.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/icon.png")), "icon"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("config/banner.png")), "banner"));
        // Without any repository, this configuration lets kinds() check what is derived from their
        // absence.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("bare/config.xml")),
                          "<Installer><Name>Bare</Name><Version>1.0</Version></Installer>"));
        const QString packages = m_dir.filePath(QStringLiteral("packages"));
        QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0")));
        // Only A gets a data file, which is why kinds() asks for resources in the collection of A
        // but not in that of B.
        QVERIFY(writeFile(packages + QLatin1String("/A/data/bin/hello"), "hello binary"));
        QVERIFY(writePackage(packages, QStringLiteral("B"), QStringLiteral("2.0")));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("extra/extra.txt")), "extra resource"));
        // The elements are never closed, so this file cannot be compiled. It stands for a broken
        // entry among good ones.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("extra/bad.qrc")), "<RCC><qresource>"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("extra/extra.qrc")),
                          "<RCC><qresource prefix=\"/extra\"><file>extra.txt</file></qresource></RCC>"));
    }

    void argumentErrors_data();
    void argumentErrors();
    void kinds_data();
    void kinds();
    void compileFailureThrows();
    void compileResourceOnly();
    void maintenanceTool();
    void failureCleansUp_data();
    void failureCleansUp();
    void installed();

private:
    // Runs the tool under umask 077 in workingDirectory, with its own
    // temporary directory.
    Outcome runTool(const QStringList &arguments, const QString &workingDirectory,
                    const QString &tempDirectory)
    {
        // The first argument after the sh command string becomes $0 and the rest become "$@", so
        // arguments with spaces arrive whole. exec replaces the shell, which makes the exit status
        // that of the tool itself. Under umask 077 new files get no rights for group and others,
        // so an installer that others can run proves that the tool sets the mode explicitly.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tempDirectory);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDirectory);
        QStringList shellArguments { QStringLiteral("-c"),
                                     QStringLiteral("umask 077; exec \"$0\" \"$@\""),
                                     QStringLiteral(TAVLO_INSTALLER_CREATOR) };
        process.start(QStringLiteral("/bin/sh"), shellArguments + arguments);
        Outcome outcome;
        // On a timeout the outcome keeps its defaults, with err empty, and the QProcess destructor
        // kills the child.
        if (!process.waitForFinished(60000))
            return outcome;
        // exitCode() means nothing after a crash, so -1 replaces it and cannot be taken for the
        // tool's own error code 1.
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    QString config() const { return m_dir.filePath(QStringLiteral("config/config.xml")); }
    QString packages() const { return m_dir.filePath(QStringLiteral("packages")); }

    // Lives as long as the test object and is deleted with it, so paths into it stay valid across
    // all test functions.
    QTemporaryDir m_dir;
};

// Each row breaks an otherwise valid set of arguments in one respect, and argumentErrors() turns
// the strings into fields. A "%1" in the error stands for the path of the shared directory.
void tst_InstallerCreation::argumentErrors_data()
{
    QTest::addColumn<QStringList>("set"); // field=value pairs over valid arguments
    QTest::addColumn<QString>("error");
    QTest::newRow("package directory") << QStringList { "packages=nowhere" }
        << "Error: Package directory not found at the specified location.";
    QTest::newRow("repository") << QStringList { "repository=nowhere" }
        << "Error: Only local filesystem repositories now supported.";
    QTest::newRow("online-only with filter") << QStringList { "online", "include=A" }
        << "Error: 'online-only' option cannot be used in conjunction with the 'include' or "
           "'exclude' option. An 'online-only' installer will never contain any components "
           "apart from the root component.";
    QTest::newRow("template") << QStringList { "template=nowhere" }
        << "Error: Template not found at the specified location.";
    QTest::newRow("config missing") << QStringList { "config=nowhere.xml" }
        << "Error: Config file %1/nowhere.xml not found at the specified location.";
    // The path in the message is empty, which is why two spaces follow each other in the expected
    // text.
    QTest::newRow("config empty") << QStringList { "config=" }
        << "Error: Config file  not found at the specified location.";
    QTest::newRow("config a directory") << QStringList { "config=packages" }
        << "Error: Configuration %1/packages is not a file.";
    QTest::newRow("config unreadable") << QStringList { "config=locked.xml" }
        << "Error: Config file %1/locked.xml is not readable.";
    QTest::newRow("online and offline") << QStringList { "online", "offline" }
        << "You cannot use --online-only and --offline-only at the same time.";
    QTest::newRow("target") << QStringList { "target=" } << "Error: Target parameter missing.";
    QTest::newRow("no packages") << QStringList { "packages=" }
        << "Error: Both Package directory and Repository parameters missing.";
}

void tst_InstallerCreation::argumentErrors()
{
    QFETCH(QStringList, set);
    QFETCH(QString, error);
    TavloTools::BinaryCreatorArgs args;
    // The valid base that the row then alters. The template can be any existing file, here the
    // configuration, because no row is meant to get as far as writing an installer.
    args.target = m_dir.filePath(QStringLiteral("never"));
    args.configFile = config();
    args.templateFile = config();
    args.packageDirectories = QStringList { packages() };
    // "config=locked.xml" gives the key "config" and the value "locked.xml", which becomes a path
    // in the shared directory. "online" has no "=", so its value is empty and only the key counts.
    // An empty value is not made into a path, since "target=" and "config=" need the field to be
    // really empty.
    for (const QString &entry : qAsConst(set)) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        QString value = entry.section(QLatin1Char('='), 1);
        if (!value.isEmpty() && !value.startsWith(QLatin1Char('/')))
            value = m_dir.filePath(value);
        // An empty value must give an empty list; a list holding one empty string would still
        // count as one directory.
        if (key == QLatin1String("packages"))
            args.packageDirectories = value.isEmpty() ? QStringList() : QStringList { value };
        else if (key == QLatin1String("repository"))
            args.repositoryDirectories = QStringList { value };
        else if (key == QLatin1String("online"))
            args.onlineOnly = true;
        else if (key == QLatin1String("offline"))
            args.offlineOnly = true;
        else if (key == QLatin1String("include"))
            args.filteredPackages = QStringList { QStringLiteral("A") };
        else if (key == QLatin1String("template"))
            args.templateFile = value;
        else if (key == QLatin1String("config"))
            args.configFile = value;
        else if (key == QLatin1String("target"))
            args.target = value;
    }
    if (error.contains(QLatin1String("locked.xml"))) {
        // Root reads every file: the tool runs as an unprivileged user on a
        // configuration only root may read.
        QFile locked(args.configFile);
        // Opening for writing creates the file, and its mode is then cut down to read and write
        // for the owner.
        QVERIFY(locked.open(QIODevice::WriteOnly));
        locked.close();
        QVERIFY(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Changing to another user takes root rights as well as the setpriv program; without
        // either, this row is skipped rather than failed.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("Needs root and setpriv to run the tool as another user");
        const QStringList asNobody { "--reuid=nobody", "--regid=nogroup", "--clear-groups" };
        QProcess probe;
        // Checks as the other user that the tool can be reached and executed. Otherwise a closed
        // parent folder would look like a failure of the tool.
        probe.start(QStringLiteral("setpriv"), asNobody + QStringList { "test", "-x", TAVLO_INSTALLER_CREATOR });
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("nobody cannot reach the tool: the build lies in a folder only root may enter, such as /root");
        QProcess tool;
        tool.start(QStringLiteral("setpriv"), asNobody + QStringList { TAVLO_INSTALLER_CREATOR, "-c",
                                               args.configFile, "-p", packages(), "-t", args.templateFile,
                                               args.target });
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        // The tool prints the message with a line end, which trimmed() removes before the
        // comparison.
        QCOMPARE(QString::fromLocal8Bit(tool.readAllStandardError()).trimmed(), error.arg(m_dir.path()));
        return;
    }
    QString message;
    QCOMPARE(TavloTools::createBinary(args, message), 1);
    // arg() is used only when there is a place marker, as Qt prints a warning when it finds none.
    QCOMPARE(message, error.contains(QLatin1String("%1")) ? error.arg(m_dir.path()) : error);
    QVERIFY(!QFileInfo::exists(args.target));
}

// The rows cover the ways in which options and configuration decide what goes into an installer.
// repositoriesKept tells whether the repository entries survive in the embedded configuration; it
// is compared only for rows that use the "config" directory.
void tst_InstallerCreation::kinds_data()
{
    QTest::addColumn<QStringList>("options"); // @packages@: the package directory
    QTest::addColumn<QString>("configDir");
    QTest::addColumn<QStringList>("collections"); // package collections inside
    QTest::addColumn<bool>("repositoriesKept");
    QTest::addColumn<bool>("offlineOnly");
    QTest::addColumn<bool>("hybrid");
    QTest::newRow("offline") << QStringList { "-p", "@packages@", "--offline-only" } << "config"
                             << QStringList { "A", "B" } << false << true << false;
    QTest::newRow("online-only") << QStringList { "-p", "@packages@", "--online-only" } << "config"
                                 << QStringList() << true << false << false;
    QTest::newRow("online-only without packages") << QStringList { "--online-only" } << "config"
                                                  << QStringList() << true << false << false;
    // Hybrid combines both sides: the packages are embedded and offlineOnly is set, yet the
    // repositories stay in the configuration.
    QTest::newRow("hybrid") << QStringList { "-p", "@packages@", "--offline-only", "--hybrid" } << "config"
                            << QStringList { "A", "B" } << true << true << true;
    QTest::newRow("plain, with a filter") << QStringList { "-p", "@packages@", "-e", "B" } << "config"
                                          << QStringList { "A" } << true << false << false;
    // No option asks for offline-only here; the flag is expected because the configuration names
    // no repositories.
    QTest::newRow("no repositories") << QStringList { "-p", "@packages@" } << "bare" << QStringList { "A", "B" }
                                     << false << true << false;
}

void tst_InstallerCreation::kinds()
{
    QFETCH(QStringList, options);
    QFETCH(QString, configDir);
    QFETCH(QStringList, collections);
    QFETCH(bool, repositoriesKept);
    QFETCH(bool, offlineOnly);
    QFETCH(bool, hybrid);

    // Output and temporary files get separate directories below work, so that each can be listed
    // on its own for strays.
    QTemporaryDir work;
    const QString temp = work.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    const QString output = work.filePath(QStringLiteral("out/installer"));
    QVERIFY(QDir().mkpath(QFileInfo(output).path()));
    // options is the local copy that QFETCH made, so the placeholder is replaced for this row
    // only.
    options.replaceInStrings(QStringLiteral("@packages@"), packages());
    // The -r value is one comma-separated list of three files: a good one, one that does not exist
    // and one that does not compile. The tool must still succeed.
    const QStringList arguments = QStringList { "-c", m_dir.filePath(configDir + "/config.xml"),
        "-t", QStringLiteral(TAVLO_INSTALLER),
        "-r", m_dir.filePath(QStringLiteral("extra/extra.qrc")) + ",missing.qrc,"
                  + m_dir.filePath(QStringLiteral("extra/bad.qrc")) }
        + options + QStringList { output };
    // The lower bound for the creation time, set one second early: a run started at 10:00:05 is
    // checked against 10:00:04.
    const QString before = QDateTime::currentDateTime().addSecs(-1).toString(Tavlo::scCreationTimeFormat);
    const Outcome outcome = runTool(arguments, work.path(), temp);
    QVERIFY2(outcome.exitCode == 0, outcome.err.constData());
    // The mask 0x7077 leaves out the digit for the current user, which depends on who runs the
    // test. What remains must be rwx for the owner and r-x for group and others.
    QCOMPARE(QFileInfo(output).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
    // Temporary directories and compiled resources are gone, and nothing
    // but the installer was written.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QDir(QFileInfo(output).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { "installer" });

    const ReadBack installer(output, QStringLiteral("/created"));
    QVERIFY(installer.registered);
    QCOMPARE(installer.marker, Tavlo::BinaryContent::InstallerMarker);
    // The metadata collection is present in every kind of installer and is skipped. Sorting makes
    // the comparison independent of the order in which the collections are stored.
    QStringList found;
    for (const Tavlo::ResourceCollection &collection : installer.collections.collections()) {
        if (collection.name() != "QResources")
            found.append(QString::fromUtf8(collection.name()));
    }
    found.sort();
    QCOMPARE(found, collections);
    if (collections.contains(QStringLiteral("A")))
        QVERIFY(!installer.collections.collectionByName("A").resources().isEmpty());
    // The extra resource file follows the metadata; the missing one and the
    // one that does not compile are left out.
    QCOMPARE(installer.collections.collectionByName("QResources").resources().size(), 2);

    // Compares two booleans, so A must be listed in the package index exactly when its collection
    // is embedded. For the online-only rows both are false.
    const QByteArray updates = installer.resource(QStringLiteral("Updates.xml"));
    QCOMPARE(updates.contains("<Name>A</Name>"), collections.contains(QStringLiteral("A")));
    QCOMPARE(installer.internalFlag(QStringLiteral("offlineOnly")), offlineOnly);
    QCOMPARE(installer.internalFlag(QStringLiteral("hybridInstaller")), hybrid);
    if (configDir == QLatin1String("config")) {
        const QByteArray config = installer.resource(QStringLiteral("installer-config/config.xml"));
        // The name also occurs inside the category block, so it is absent only when both blocks
        // have been removed.
        QCOMPARE(config.contains("RemoteRepositories"), repositoriesKept);
        QCOMPARE(config.contains("RepositoryCategories"), repositoriesKept);
        // The logo is stored flat: "images/logo.png" turns into "images_logo_png" plus the suffix
        // ".png", and the high-resolution variant gets "@2x" before that suffix. Icon and banner
        // already lie beside the configuration and keep their names.
        QVERIFY2(config.contains("<Logo>images_logo_png.png</Logo>"), config.constData());
        QVERIFY(config.contains("<InstallerApplicationIcon>icon</InstallerApplicationIcon>"));
        QVERIFY(config.contains("<Image>banner.png</Image>"));
        QCOMPARE(installer.resource(QStringLiteral("installer-config/images_logo_png.png")), QByteArray("logo"));
        QCOMPARE(installer.resource(QStringLiteral("installer-config/images_logo_png@2x.png")), QByteArray("logo2x"));
        QCOMPARE(installer.resource(QStringLiteral("installer-config/icon.png")), QByteArray("icon"));
        QCOMPARE(installer.resource(QStringLiteral("installer-config/banner.png")), QByteArray("banner"));
    }

    // It starts, and tells when it was made.
    QProcess run;
    run.start(output, { QStringLiteral("--version") });
    QVERIFY(run.waitForFinished(30000));
    const QString printed = QString::fromLocal8Bit(run.readAllStandardOutput());
    // The dot does not match a line end, so the time must be exactly 21 characters long and be
    // followed directly by the end of the line.
    const QRegularExpressionMatch match = QRegularExpression(
        QStringLiteral("Installer creation time: (.{21})\n")).match(printed);
    QVERIFY2(match.hasMatch(), qPrintable(printed));
    // The times are compared as text, which needs a format whose alphabetical order is also its
    // order in time.
    QVERIFY(match.captured(1) >= before);
    QVERIFY(match.captured(1) <= QDateTime::currentDateTime().toString(Tavlo::scCreationTimeFormat));
}

// Contrasts two ways of handling a failed compilation: the default resource file throws, while the
// list of extra resources drops the bad entries and goes on.
void tst_InstallerCreation::compileFailureThrows()
{
    QTemporaryDir work;
    try {
        // The directory "missing" does not exist, so the output cannot be written even though the
        // input directory is fine.
        TavloTools::createDefaultResourceFile(m_dir.filePath(QStringLiteral("extra")),
                                              work.filePath(QStringLiteral("missing/update.rcc")));
        QFAIL("no error");
    } catch (const Tavlo::Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Cannot compile rcc project file."));
    }
    const auto resources = TavloTools::createBinaryResourceFiles(
        { m_dir.filePath(QStringLiteral("extra/bad.qrc")), m_dir.filePath(QStringLiteral("nothere.qrc")),
          m_dir.filePath(QStringLiteral("extra/extra.qrc")) });
    // Only the last of the three inputs yields a resource, so first() below is extra.qrc.
    QCOMPARE(resources.size(), 1);
    // The name of the resource is the path of the compiled file, which can be registered directly.
    // The file then appears under the mount point, the prefix from the .qrc file and its own name.
    const QString compiled = QString::fromUtf8(resources.first()->name());
    QVERIFY(QResource::registerResource(compiled, QStringLiteral("/compiled")));
    QCOMPARE(readAll(QStringLiteral(":/compiled/extra/extra.txt")), QByteArray("extra resource"));
    QVERIFY(QResource::unregisterResource(compiled, QStringLiteral("/compiled")));
    // Removed only after it has been unregistered, so that no registration refers to a deleted
    // file.
    QFile::remove(compiled);
}

// Needs neither packages nor a target. The working directory also serves as the temporary
// directory, so a single listing shows both that update.rcc was written there and that nothing
// else was left behind.
void tst_InstallerCreation::compileResourceOnly()
{
    QTemporaryDir work;
    const Outcome outcome = runTool({ "-c", config(), "-t", QStringLiteral(TAVLO_INSTALLER),
                                      "--compile-resource" }, work.path(), work.path());
    QVERIFY2(outcome.exitCode == 0, outcome.err.constData());
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { "update.rcc" });
    QVERIFY(QResource::registerResource(work.filePath(QStringLiteral("update.rcc")), QStringLiteral("/update")));
    QVERIFY(readAll(QStringLiteral(":/update/installer-config/config.xml")).contains("<Name>Sample</Name>"));
    QVERIFY(QFileInfo::exists(QStringLiteral(":/update/Updates.xml")));
    QVERIFY(QResource::unregisterResource(work.filePath(QStringLiteral("update.rcc")), QStringLiteral("/update")));
}

void tst_InstallerCreation::maintenanceTool()
{
    QTemporaryDir work;
    // The base need not be a program: its bytes are only copied, and a short known text makes them
    // easy to recognise in the result.
    QVERIFY(writeFile(work.filePath(QStringLiteral("base")), "base binary"));
    // The target is ignored: the tool goes into the current directory.
    const Outcome outcome = runTool({ "-c", config(), "-t", work.filePath(QStringLiteral("base")),
                                      "--create-maintenance-tool", "-p", packages(),
                                      work.filePath(QStringLiteral("ignored")) },
                                    work.path(), work.path());
    QVERIFY2(outcome.exitCode == 0, outcome.err.constData());
    // QDir sorts by name without regard to case, so "base" comes before "SampleTool". The file
    // name is the MaintenanceToolName of the configuration, and "ignored" must not appear.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({ "base", "SampleTool" }));
    const QByteArray tool = readAll(work.filePath(QStringLiteral("SampleTool")));
    // "base binary" has 11 bytes, and 48 more follow it, so the file holds 59 bytes. The packages
    // passed with -p add nothing to that size.
    QCOMPARE(tool.size(), 11 + 48);
    QVERIFY(tool.startsWith("base binary"));
    QCOMPARE(QFileInfo(work.filePath(QStringLiteral("SampleTool"))).permissions() & 0x7077,
             QFileDevice::Permissions(0x7055));
}

// One row fails while the packages are read, the other while the images of the configuration are
// handled. Both must end in a reported exception.
void tst_InstallerCreation::failureCleansUp_data()
{
    QTest::addColumn<QString>("brokenFile"); // written below the packages' copy
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("invalid package") << "C/meta/package.xml" << QByteArray("<Package>")
                                     << "Caught exception: ";
    QTest::newRow("image leaves the configuration")
        << "config.xml"
        << QByteArray("<Installer><Name>X</Name><Version>1</Version><ProductImages><ProductImage>"
                      "<Image>../outside.png</Image></ProductImage></ProductImages></Installer>")
        << "Caught exception: Invalid image name \"../outside.png\"";
}

void tst_InstallerCreation::failureCleansUp()
{
    QFETCH(QString, brokenFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir work;
    const QString temp = work.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    // Works on copies, because the broken file would otherwise spoil the shared tree for the tests
    // that follow.
    QVERIFY(run(QStringLiteral("cp"), { "-r", packages(), work.filePath(QStringLiteral("packages")) }));
    QVERIFY(run(QStringLiteral("cp"), { config(), work.filePath(QStringLiteral("config.xml")) }));
    QVERIFY(writeFile(work.filePath(QStringLiteral("outside.png")), "outside"));
    // "C/meta/package.xml" adds a third, broken package to the copied ones, while "config.xml"
    // overwrites the copied configuration.
    const QString target = brokenFile == QLatin1String("config.xml") ? work.filePath(brokenFile)
        : work.filePath(QStringLiteral("packages/") + brokenFile);
    QVERIFY(writeFile(target, content));
    const QString output = work.filePath(QStringLiteral("installer"));
    const Outcome outcome = runTool({ "-c", work.filePath(QStringLiteral("config.xml")),
                                      "-p", work.filePath(QStringLiteral("packages")),
                                      "-t", QStringLiteral(TAVLO_INSTALLER), output },
                                    work.path(), temp);
    // Exactly 1 means that the tool caught the error and ended by itself; a crash would show up as
    // -1.
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(error.toUtf8()), outcome.err.constData());
    // After a failure neither a partial installer nor anything in the temporary directory may
    // remain.
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Installs the build into an empty prefix and runs the tool from there. No -t is given, so the run
// succeeds only if the tool finds its base installer by itself.
void tst_InstallerCreation::installed()
{
    QTemporaryDir prefix;
    QVERIFY(run(QStringLiteral(TAVLO_CMAKE), { "--install", TAVLO_BINARY_DIR, "--prefix", prefix.path() }));
    // The installed tool takes the installed installer as its base.
    const QString output = prefix.filePath(QStringLiteral("bin/online"));
    QByteArray out;
    QVERIFY(run(prefix.filePath(QStringLiteral("bin/installer-creator")),
                { "-c", config(), "-p", packages(), "--online-only", output }, &out));
    QProcess version;
    // Starting the result shows that it is a working program, as the base must have been a real
    // installer for it to print its creation time.
    version.start(output, { QStringLiteral("--version") });
    QVERIFY(version.waitForFinished(30000));
    QVERIFY(version.readAllStandardOutput().contains("Installer creation time: "));
}

// Creates a QCoreApplication, so the tests run without a display. The .moc include below is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_InstallerCreation)

#include "tst_installercreation.moc"
