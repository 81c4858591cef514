/*
 * Runs the built command-line tools end to end: repository-generator publishes package
 * directories, installer-creator packs them into installers, and those installers and their
 * maintenance tools then run as separate processes. Every test writes its packages, repository,
 * roots and caches below one temporary directory. Commands go through run() for the tools and
 * runCommand() for the installers; the latter hands back the program's output, whose tail is
 * printed when a check fails. Tests that need a web server or a small volume are skipped where
 * these cannot be had.
 */
#include "generatorfixture.h"
#include "nginxfixture.h"
#include "privatetmpfs.h"
#include "randombytes.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace GeneratorFixture;

namespace {

// The package.xml has no name element; the package is addressed by its directory, sample.base. A
// failing QVERIFY in a helper like this marks the test as failed but returns only from the helper,
// so the caller goes on.
void writeSamplePackages(const QString &packages)
{
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/meta/package.xml"),
        "<Package><DisplayName>Base</DisplayName><Version>1.0.0</Version>"
        "<ReleaseDate>2024-05-01</ReleaseDate><Default>true</Default></Package>"));
    // One file in a subdirectory and one loose file, so that both kinds of data archive have to be
    // unpacked again.
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/data/bin/hello"), "hello\n"));
    QVERIFY(writeFile(packages + QLatin1String("/sample.base/data/readme.txt"), "read me\n"));
}

// Compares contents and not mere existence. The log is passed in only to explain a file that
// cannot be opened; it shows the last 2000 characters.
void verifySampleFiles(const QString &root, const QString &log)
{
    QFile hello(root + QLatin1String("/bin/hello"));
    QVERIFY2(hello.open(QIODevice::ReadOnly), qPrintable(log.right(2000)));
    QCOMPARE(hello.readAll(), QByteArray("hello\n"));
    QFile readme(root + QLatin1String("/readme.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QCOMPARE(readme.readAll(), QByteArray("read me\n"));
}

// Runs a command headless; the log is the program's output.
bool runCommand(const QString &program, const QStringList &arguments, const QString &cache,
                QString *log)
{
    QProcess process;
    // Error output joins the normal output in one stream, so the log keeps both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // These options are added to every command so that none waits for an answer. The caller
    // chooses the cache, which decides whether two runs share downloaded data.
    process.start(program, arguments
                      + QStringList { QStringLiteral("--cache-path"), cache,
                                      QStringLiteral("--accept-licenses"),
                                      QStringLiteral("--confirm-command") });
    // After 50 seconds the run counts as failed. The log is filled before the result is worked
    // out, so it is there for failed and unfinished runs too, and it replaces the text of an
    // earlier command.
    const bool finished = process.waitForFinished(50000);
    *log = QString::fromUtf8(process.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Always installs sample.base; extra options go after the root.
bool install(const QString &installer, const QStringList &options, const QString &root,
             const QString &cache, QString *log)
{
    return runCommand(installer, QStringList { QStringLiteral("install"), QStringLiteral("sample.base"),
                                               QStringLiteral("--root"), root } + options,
                      cache, log);
}

} // namespace

// A vendor's workflow: package directories, the installed generator, and
// the sample installer installing from the result over http.
class tst_GeneratedInstall : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes the rows for a slot from the slot of the same name with _data added, so the
    // two names have to change together.
    void installsOverHttp_data();
    void installsOverHttp();
    void onlineAndOfflineInstallers();
    void offlineInstallerFromRepository_data();
    void offlineInstallerFromRepository();
    void offlineInstallerOnSmallVolume();
};

// The options go to repository-generator. The second row puts the metadata of all components into
// one united archive and leaves out the separate ones; the installed files must not differ.
void tst_GeneratedInstall::installsOverHttp_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("per-component metadata") << QStringList();
    QTest::newRow("united metadata") << QStringList{ "--unite-metadata", "--no-component-metadata" };
}

void tst_GeneratedInstall::installsOverHttp()
{
    QFETCH(QStringList, options);
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");

    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    const QString repository = dir.filePath(QStringLiteral("repository"));
    writeSamplePackages(packages);

    QByteArray output;
    // The options have to stand before the repository path, which is the last argument.
    QVERIFY(run(QStringLiteral(TAVLO_BINARY_DIR "/tools/repository-generator/repository-generator"),
                QStringList{ "-p", packages } + options + QStringList{ repository }, &output));

    NginxFixture nginx;
    // Serves the whole temporary directory, so the repository written above is reached under
    // /repository.
    QVERIFY2(nginx.start(dir.path()), qPrintable(nginx.errorString()));

    const QString root = dir.filePath(QStringLiteral("SampleSDK"));
    QString log;
    // The address exists only once the server runs, so the ready-made sample installer gets it on
    // the command line.
    QVERIFY2(install(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
                     { QStringLiteral("--set-temp-repository"),
                       nginx.url(QStringLiteral("/repository")).toString() },
                     root, dir.filePath(QStringLiteral("cache")), &log),
             qPrintable(log.right(2000)));
    verifySampleFiles(root, log);
}

// As a vendor works: one set of package directories goes out as a
// repository with an online-only installer that names it, and as an offline
// installer that needs no server; a user of the online installer writes a
// third, offline one. All three install the same files.
void tst_GeneratedInstall::onlineAndOfflineInstallers()
{
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");
    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    writeSamplePackages(packages);
    QVERIFY(run(QStringLiteral(TAVLO_BINARY_DIR "/tools/repository-generator/repository-generator"),
                { "-p", packages, dir.filePath(QStringLiteral("repository")) }));
    // Started before the configuration is written, because the server's address becomes part of
    // it.
    NginxFixture nginx;
    QVERIFY2(nginx.start(dir.path()), qPrintable(nginx.errorString()));

    const QString config = dir.filePath(QStringLiteral("config/config.xml"));
    QVERIFY(writeFile(config, "<Installer><Name>Vendor SDK</Name><Version>1.0.0</Version>"
                              "<RemoteRepositories><Repository><Url>"
                              + nginx.url(QStringLiteral("/repository")).toString().toUtf8()
                              + "</Url></Repository></RemoteRepositories></Installer>"));
    const QString online = dir.filePath(QStringLiteral("online"));
    const QString offline = dir.filePath(QStringLiteral("offline"));
    // Both installers come from the same configuration and packages. Only the last option differs,
    // so a difference in behaviour comes from the online or offline mode.
    QVERIFY(run(QStringLiteral(TAVLO_BINARY_DIR "/tools/installer-creator/installer-creator"),
                { "-c", config, "-p", packages, "-t", TAVLO_INSTALLER, "--online-only", online }));
    QVERIFY(run(QStringLiteral(TAVLO_BINARY_DIR "/tools/installer-creator/installer-creator"),
                { "-c", config, "-p", packages, "-t", TAVLO_INSTALLER, "--offline-only", offline }));

    QString log;
    const QString onlineRoot = dir.filePath(QStringLiteral("online-root"));
    // Takes no repository option: the installer has to know the address from the configuration
    // built into it.
    QVERIFY2(install(online, {}, onlineRoot, dir.filePath(QStringLiteral("online-cache")), &log),
             qPrintable(log.right(2000)));
    verifySampleFiles(onlineRoot, log);

    // A user of the online installer writes a third, offline installer.
    const QString created = dir.filePath(QStringLiteral("created/offline"));
    // Has to happen while the server still runs, since the online installer fetches the component
    // from there.
    QVERIFY2(runCommand(online, { QStringLiteral("create-offline"), QStringLiteral("sample.base"),
                                  QStringLiteral("--root"), dir.filePath(QStringLiteral("created")),
                                  QStringLiteral("--offline-installer-name"), created },
                        dir.filePath(QStringLiteral("created-cache")), &log),
             qPrintable(log.right(2000)));

    // From here on nothing can be downloaded. The offline runs also get caches of their own, so
    // they cannot live on data that the online run fetched.
    nginx.stop();
    const QString offlineRoot = dir.filePath(QStringLiteral("offline-root"));
    QVERIFY2(install(offline, {}, offlineRoot, dir.filePath(QStringLiteral("offline-cache")), &log),
             qPrintable(log.right(2000)));
    verifySampleFiles(offlineRoot, log);
    // Uses a different cache from the one that create-offline filled, so the files must come out
    // of the created installer itself.
    const QString createdRoot = dir.filePath(QStringLiteral("created-root"));
    QVERIFY2(install(created, {}, createdRoot, dir.filePath(QStringLiteral("created-root-cache")), &log),
             qPrintable(log.right(2000)));
    verifySampleFiles(createdRoot, log);

    // Each maintenance tool lists what it installed and removes it.
    for (const QString &root : { onlineRoot, offlineRoot }) {
        const QString tool = root + QLatin1String("/maintenancetool");
        // For online-root this gives online-root-cache, not the online-cache of the installation.
        // Listing and removing therefore have to work with neither the server nor the earlier
        // cache.
        const QString cache = root + QLatin1String("-cache");
        QVERIFY2(runCommand(tool, { QStringLiteral("list") }, cache, &log), qPrintable(log.right(2000)));
        // Success alone is not enough; the component has to appear in the output. The next command
        // overwrites the log.
        QVERIFY2(log.contains(QLatin1String("sample.base")), qPrintable(log.right(2000)));
        QVERIFY2(runCommand(tool, { QStringLiteral("remove"), QStringLiteral("sample.base") }, cache, &log),
                 qPrintable(log.right(2000)));
        QVERIFY2(!QFileInfo::exists(root + QLatin1String("/bin/hello")), qPrintable(log.right(2000)));
    }
}

namespace {

// A package that ships its licence as copyright.txt, as many do.
void writeLicensedPackage(const QString &packages, const QString &name, const QString &dependencies)
{
    const QString dir = packages + QLatin1Char('/') + name;
    // The names go into the XML unescaped, so they must not contain markup characters. Empty
    // dependencies leave an empty element.
    QVERIFY(writeFile(dir + QLatin1String("/meta/package.xml"),
        "<Package><DisplayName>" + name.toUtf8() + "</DisplayName><Version>1.0.0</Version>"
        "<ReleaseDate>2024-05-01</ReleaseDate><Dependencies>" + dependencies.toUtf8()
        + "</Dependencies><Licenses><License name=\"" + name.toUtf8()
        + " licence\" file=\"copyright.txt\"/></Licenses></Package>"));
    QVERIFY(writeFile(dir + QLatin1String("/meta/copyright.txt"), name.toUtf8() + " licence\n"));
    QVERIFY(writeFile(dir + QLatin1String("/data/share/") + name + QLatin1String(".txt"),
                      name.toUtf8() + "\n"));
}

// The packages of dir/packages, published with the generator's options in
// dir/repository, in an offline installer that leaves a local repository.
bool makeLocalRepositoryInstaller(const QString &dir, const QStringList &options, const QString &offline)
{
    const QString repository = dir + QLatin1String("/repository");
    const QString config = dir + QLatin1String("/config/config.xml");
    // The steps depend on each other and stop at the first failure: installer-creator reads the
    // repository and the configuration, so both must exist before it runs. It gets --repository in
    // place of package directories.
    return run(QStringLiteral(TAVLO_BINARY_DIR "/tools/repository-generator/repository-generator"),
               QStringList{ "-p", dir + QLatin1String("/packages") } + options + QStringList{ repository })
        && writeFile(config, "<Installer><Name>Vendor SDK</Name><Version>1.0.0</Version>"
                             "<CreateLocalRepository>true</CreateLocalRepository></Installer>")
        && run(QStringLiteral(TAVLO_BINARY_DIR "/tools/installer-creator/installer-creator"),
               { "-c", config, "--repository", repository, "-t", TAVLO_INSTALLER, "--offline-only", offline });
}

QByteArray fileBytes(const QString &path)
{
    // The placeholder keeps a file that is not there apart from an empty one and shows up in the
    // output of a failed comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

void tst_GeneratedInstall::offlineInstallerFromRepository_data()
{
    // Uses the same two rows, so both metadata layouts are also tried as the source of an offline
    // installer.
    installsOverHttp_data();
}

// An offline installer made from a published repository leaves a local
// repository that its maintenance tool adds and removes components from,
// with the published one gone; licences of one file name stay apart.
void tst_GeneratedInstall::offlineInstallerFromRepository()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    const QString repository = dir.filePath(QStringLiteral("repository"));
    // The dependency ends in a colon that is not part of the package name: "vendor.lib-core:" has
    // to resolve to vendor.lib-core, a name with a hyphen in it.
    writeLicensedPackage(packages, QStringLiteral("vendor.app"), QStringLiteral("vendor.lib-core:"));
    writeLicensedPackage(packages, QStringLiteral("vendor.lib-core"), QString());
    // Nothing depends on this package, so the first run does not install it and the maintenance
    // tool has something to add later.
    writeLicensedPackage(packages, QStringLiteral("vendor.docs"), QString());
    const QString offline = dir.filePath(QStringLiteral("offline"));
    QVERIFY(makeLocalRepositoryInstaller(dir.path(), options, offline));
    // Both sources are deleted before the installer first runs, so a path it still kept to either
    // of them would make the test fail.
    QVERIFY(QDir(repository).removeRecursively());
    QVERIFY(QDir(packages).removeRecursively());

    const QString root = dir.filePath(QStringLiteral("root"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QString log;
    // Only vendor.app is asked for. The file of vendor.lib-core checked next proves that the
    // dependency came along.
    QVERIFY2(runCommand(offline, { QStringLiteral("install"), QStringLiteral("vendor.app"),
                                   QStringLiteral("--root"), root }, cache, &log),
             qPrintable(log.right(3000)));
    QCOMPARE(fileBytes(root + QLatin1String("/share/vendor.lib-core.txt")), QByteArray("vendor.lib-core\n"));
    QCOMPARE(fileBytes(root + QLatin1String("/Licenses/vendor.app/copyright.txt")),
             QByteArray("vendor.app licence\n"));
    QCOMPARE(fileBytes(root + QLatin1String("/Licenses/vendor.lib-core/copyright.txt")),
             QByteArray("vendor.lib-core licence\n"));
    // The index of the local repository, which the maintenance tool needs for the steps that
    // follow.
    QVERIFY(QFileInfo::exists(root + QLatin1String("/repository/Updates.xml")));

    const QString tool = root + QLatin1String("/maintenancetool");
    // vendor.docs was not part of the first installation and the published repository is gone, so
    // its files have to come from what the installer left behind.
    QVERIFY2(runCommand(tool, { QStringLiteral("install"), QStringLiteral("vendor.docs") }, cache, &log),
             qPrintable(log.right(3000)));
    QVERIFY2(!log.contains(QLatin1String("Checksum mismatch")), qPrintable(log.right(3000)));
    QCOMPARE(fileBytes(root + QLatin1String("/share/vendor.docs.txt")), QByteArray("vendor.docs\n"));

    // Takes away the application with its licence directory. vendor.lib-core stays although it
    // came only as a dependency, and so does vendor.docs.
    QVERIFY2(runCommand(tool, { QStringLiteral("remove"), QStringLiteral("vendor.app") }, cache, &log),
             qPrintable(log.right(3000)));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/vendor.app.txt")));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/Licenses/vendor.app")));
    QCOMPARE(fileBytes(root + QLatin1String("/Licenses/vendor.lib-core/copyright.txt")),
             QByteArray("vendor.lib-core licence\n"));
    QCOMPARE(fileBytes(root + QLatin1String("/Licenses/vendor.docs/copyright.txt")),
             QByteArray("vendor.docs licence\n"));
}

// An offline installer that leaves a local repository writes its payload,
// the repository's copy of it and the maintenance tool: on a volume with room
// for the payload and the tool only, the run is refused before it starts
// instead of ending with a half installation.
void tst_GeneratedInstall::offlineInstallerOnSmallVolume()
{
    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    QVERIFY(writeFile(packages + QLatin1String("/vendor.big/meta/package.xml"),
        "<Package><DisplayName>Big</DisplayName><Version>1.0.0</Version>"
        "<ReleaseDate>2024-05-01</ReleaseDate><Default>true</Default></Package>"));
    // Random bytes hardly compress, so 8 MiB of data stay about 8 MiB in the archive. Repetitive
    // data would shrink, and the second copy would then fit on the volume.
    const QByteArray noise = randomBytes(8 * 1024 * 1024);
    QVERIFY(writeFile(packages + QLatin1String("/vendor.big/data/share/big.bin"), noise));
    const QString offline = dir.filePath(QStringLiteral("offline"));
    QVERIFY(makeLocalRepositoryInstaller(dir.path(), {}, offline));

    // The size of the installer binary stands for the size of the maintenance tool made from it.
    const qint64 tool = QFileInfo(QStringLiteral(TAVLO_INSTALLER)).size();
    // The volume holds the tool, one payload and 2 MiB to spare, given in KiB. With a tool of 20
    // MiB that makes 30 MiB, or 30720k, while a run with two copies of the payload needs about 36
    // MiB.
    const PrivateTmpfs volume(dir.filePath(QStringLiteral("volume")),
                              QString::number((tool + noise.size() + 2 * 1024 * 1024) / 1024) + QLatin1Char('k'));
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNot()));
    // Only the root lies on the small volume. The installer and the cache stay outside, so they
    // take none of its room.
    const QString root = volume.path() + QLatin1String("/SDK");
    QString log;
    // No component is named; vendor.big is marked as default in its package.xml and is selected
    // that way.
    QVERIFY(!runCommand(offline, { QStringLiteral("install"), QStringLiteral("--root"), root },
                        dir.filePath(QStringLiteral("cache")), &log));
    // The log kept for the failed run is no concern of this test.
    const QRegularExpressionMatch kept
        = QRegularExpression(QStringLiteral("The log of this run is kept in (\\S+)\\.( |$)")).match(log);
    // The pattern leaves the full stop of the sentence out of the path: from "kept in
    // /tmp/run.log. " it captures /tmp/run.log.
    if (kept.hasMatch())
        QFile::remove(kept.captured(1));
    // The run has to fail for the expected reason. A failed exit alone could as well come from a
    // mistyped option.
    QVERIFY2(log.contains(QLatin1String("Not enough disk space")), qPrintable(log.right(3000)));
    QVERIFY2(!log.contains(QLatin1String("Installation finished!")), qPrintable(log.right(3000)));
    // Also holds if the root was never created. If not, the message lists what was left there.
    QVERIFY2(QDir(root).isEmpty(), qPrintable(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ')));
}

QTEST_GUILESS_MAIN(tst_GeneratedInstall)
#include "tst_generatedinstall.moc"
