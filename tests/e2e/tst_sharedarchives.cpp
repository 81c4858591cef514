/*
 * Runs a generated console installer against repositories served by nginx, with packages that get
 * in each other's way: one extracts another's archive, two want the same path, or one writes
 * through another's link. A test writes the repository, starts nginx, makes the installer for
 * nginx's URL and then runs it; the installer has to come after nginx because it needs that URL.
 * Order between packages is forced by dependencies with one operation at a time, or by throttling
 * one package's folder. Results are read from exit code, output, log and files on disk. Removals
 * and later additions go through the maintenance tool that a successful install leaves in the
 * target.
 */
#include "consolerun.h"
#include "nginxfixture.h"
#include "randombytes.h"
#include "repositorybuilder.h"
#include "samplesite.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

#include <unistd.h>

using TestSupport::RepositoryBuilder;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

// The executable, as a user starts it, against nginx: components of one run
// that meet in one archive or at one path.
class tst_SharedArchives : public QObject
{
    Q_OBJECT

    static QByteArray fileBytes(const QString &path)
    {
        // A file that is missing or cannot be opened reads as empty, just like an empty one, so
        // the comparisons with file contents below all expect non-empty bytes.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opening a file does not create its folders, so these are made first. A failed mkpath shows
    // up as a failed open, and a short write also gives false.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // Fills in the archive that a default RepositoryPackage already holds; first() needs that
    // entry to exist. Tests that want more, such as a script, a dependency or extra files, add it
    // to the returned value.
    static RepositoryPackage package(const QString &name, const QList<RepositoryFile> &files,
                                     const QString &archive = QStringLiteral("content.7z"))
    {
        RepositoryPackage result;
        result.name = name;
        result.archives.first().name = archive;
        result.archives.first().files = files;
        return result;
    }

    // The result of ConsoleRun::run() is not looked at here, so callers have to check exitCode and
    // output themselves. The site's environment also sets the TMPDIR that twoPackagesAtOnePath()
    // searches afterwards.
    static ConsoleRun run(const SampleSite &site, const QString &program, const QStringList &arguments)
    {
        ConsoleRun console;
        console.program = program;
        console.arguments = arguments;
        console.environment = site.environment();
        console.run(120000);
        return console;
    }

    // The component names follow the command directly, then the row's options, then the fixed
    // ones. Licences and the final confirmation are answered by options, as nobody sits at the
    // terminal.
    static ConsoleRun install(const SampleSite &site, const QStringList &names,
                              const QStringList &options = {})
    {
        return run(site, site.installer(), QStringList { QStringLiteral("install") } + names + options
            + QStringList { QStringLiteral("--root"), site.target(), QStringLiteral("--cache-path"),
                            site.cache(), QStringLiteral("--accept-licenses"),
                            QStringLiteral("--confirm-command") });
    }

    // Starts the tool inside the target, so it can only follow an install that succeeded; a rolled
    // back run leaves no tool to start. The tool is given no --root, unlike the installer.
    static ConsoleRun remove(const SampleSite &site, const QStringList &names)
    {
        return run(site, site.maintenanceTool(), QStringList { QStringLiteral("remove") } + names
            + QStringList { QStringLiteral("--cache-path"), site.cache(),
                            QStringLiteral("--confirm-command") });
    }

    // Gives an empty string when the target has no log.
    static QString log(const SampleSite &site)
    {
        return QString::fromUtf8(fileBytes(site.target() + QStringLiteral("/InstallationLog.txt")));
    }

private Q_SLOTS:
    // A skip in initTestCase() skips every test function of the class, so none of them has to ask
    // for nginx again.
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
    }

    // x.b extracts x.a's archive a second time, into a folder of its own.
    // x.b's archive comes slowly, so that x.a's is extracted long before:
    // that archive stays until x.b's operations exist and have read it.
    // Each extraction keeps its own list of files, so that a roll-back or
    // a removal takes both copies.
    void archiveOfAnotherComponent_data()
    {
        QTest::addColumn<bool>("downloadFirst");
        QTest::addColumn<bool>("fails");
        QTest::newRow("installed, then removed") << false << false;
        QTest::newRow("rolled back") << false << true;
        // A component that needs administrator rights (we are root here)
        // has every archive downloaded first; both extractions of x.a's
        // archive then read it at the same time.
        QTest::newRow("downloaded first, installed, then removed") << true << false;
        QTest::newRow("downloaded first, rolled back") << true << true;
    }
    void archiveOfAnotherComponent()
    {
        QFETCH(bool, downloadFirst);
        QFETCH(bool, fails);
        // Only the two rows that download first are skipped for an ordinary user; the other two
        // still run.
        if (downloadFirst && ::geteuid() != 0)
            QSKIP("an ordinary user would be asked for administrator rights");

        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        spec.packages.append(package(QStringLiteral("x.a"),
            { { QStringLiteral("share/a/one.txt"), "one" }, { QStringLiteral("share/a/two.txt"), "two" } },
            QStringLiteral("d.7z")));
        // Random bytes hardly compress, so the archive stays near 192 KiB. At the 64k per second
        // that nginx allows for x.b, the download takes about three seconds.
        RepositoryPackage second = package(QStringLiteral("x.b"),
            { { QStringLiteral("share/b/noise.bin"), randomBytes(192 * 1024) } });
        // The dependency brings x.a in although the install names only x.b, and it is also why
        // removing x.a later takes x.b along.
        second.dependencies = QStringList { QStringLiteral("x.a") };
        if (downloadFirst)
            second.extraElements.append({ QStringLiteral("RequiresAdminRights"), QStringLiteral("true") });
        second.scriptFile = QStringLiteral("installscript.qs");
        // Defining createOperations() replaces the default one, so the script calls that first;
        // without the call x.b's own archive would not be extracted. The function is left open
        // here because the failing operation may still be added before the closing brace.
        second.scriptText = "function Component() {}\n"
                            "Component.prototype.createOperations = function() {\n"
                            "    component.createOperations();\n"
                            "    component.addOperation(\"Extract\", \"installer://x.a/1.0.0d.7z\", "
                            "\"@TargetDir@/copy-of-a\");\n";
        // The source does not exist, so this Copy fails. It stands after the Extract in x.b's
        // operations, so that there is a second copy of x.a's files to roll back.
        if (fails) {
            second.scriptText += "    component.addOperation(\"Copy\", \"/nonexistent/source\", "
                                 "\"@TargetDir@/copied\");\n";
        }
        second.scriptText += "}\n";
        spec.packages.append(second);
        QString error;
        QVERIFY2(RepositoryBuilder::write(spec, site.repository(), &error), qPrintable(error));

        NginxFixture nginx;
        // The limit matches only paths below x.b's folder; x.a's archive comes at full speed.
        QVERIFY2(nginx.start(site.servedRoot(),
                             QStringLiteral("location /repository/x.b/ { limit_rate 64k; }")),
                 qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))), qPrintable(site.errorString()));

        const ConsoleRun installed = install(site, { QStringLiteral("x.b") });
        const QString target = site.target();
        if (fails) {
            QVERIFY2(installed.exitCode != 0, qPrintable(installed.report()));
            // The output has to name the missing source, which shows that the run failed at the
            // planned Copy and not for some other reason.
            QVERIFY2(installed.output.contains(QLatin1String("/nonexistent/source")), qPrintable(installed.report()));
            // Both copies of x.a's files went with the roll-back.
            const QStringList left = SampleSite::filesBelow(target);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
            return;
        }
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.report()));
        QVERIFY2(installed.output.contains(QLatin1String("Components installed successfully")),
                 qPrintable(installed.report()));
        // The same archive was unpacked at two roots, so share/a/two.txt has to exist directly
        // below the target and again below copy-of-a.
        for (const QString &folder : { target, target + QStringLiteral("/copy-of-a") })
            QCOMPARE(fileBytes(folder + QStringLiteral("/share/a/two.txt")), QByteArray("two"));
        // Every backup ran on an archive that was there.
        QVERIFY2(!installed.output.contains(QLatin1String("Backup of operation")), qPrintable(installed.report()));
        QVERIFY2(!log(site).contains(QLatin1String("Backup of operation")), qPrintable(log(site).right(3000)));
        QDir lists(target + QStringLiteral("/installerResources/x.a"));
        // Two lists are expected, one for x.a's own extraction and one for the extraction by x.b.
        // Both lie under x.a, whose archive it is; if the second overwrote the first, only one
        // file would be here.
        QCOMPARE(lists.entryList(QDir::Files).size(), 2);

        // x.b depends on x.a and goes with it; so do both copies.
        const ConsoleRun removed = remove(site, { QStringLiteral("x.a") });
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.report()));
        QVERIFY2(removed.output.contains(QLatin1String("Components uninstalled successfully")),
                 qPrintable(removed.report()));
        QStringList left;
        // Only the folders the packages extracted into are checked, so other files that remain in
        // the target do not count. The paths are relative to the target.
        for (const QString &path : SampleSite::filesBelow(target)) {
            if (path.startsWith(QLatin1String("share/")) || path.startsWith(QLatin1String("copy-of-a/")))
                left.append(path);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    // One package holds data/lnk/R2ESC-cross, the other makes data/lnk a link
    // to a folder outside. In either order, and at once, the second one is
    // refused and the run rolled back; nothing outside changes. A removal
    // whose folder has become such a link since leaves what is outside.
    void twoPackagesAtOnePath_data()
    {
        // The name of the package that has to be installed first; empty leaves the two without a
        // dependency on each other.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("options");
        // The second's archive comes slowly, so that with many extractions
        // at once the first is still done before.
        QTest::addColumn<bool>("secondSlow");
        const QStringList oneAtATime { QStringLiteral("--max-concurrent-operations"), QStringLiteral("1") };
        QTest::newRow("link first") << QStringLiteral("x.link") << oneAtATime << false;
        QTest::newRow("folder first") << QStringLiteral("x.folder") << oneAtATime << false;
        QTest::newRow("link first, at once") << QStringLiteral("x.link") << QStringList() << true;
        QTest::newRow("folder first, at once") << QStringLiteral("x.folder") << QStringList() << true;
        QTest::newRow("at once, either first") << QString() << QStringList() << false;
    }
    void twoPackagesAtOnePath()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, options);
        QFETCH(bool, secondSlow);

        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        const QString outside = site.servedRoot() + QStringLiteral("/../outside");
        // The file outside has the same name as the one in x.folder but other contents. If
        // data/lnk were followed as a link, data/lnk/R2ESC-cross would land on this file and turn
        // "outside" into "inside".
        QVERIFY(writeFile(outside + QStringLiteral("/R2ESC-cross"), "outside"));
        // canonicalFilePath() is empty for a path that does not exist, so the folder has to be
        // created before this. It also resolves the "..", which gives the link a plain absolute
        // target.
        const QString canonicalOutside = QFileInfo(outside).canonicalFilePath();

        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        // An entry with a fourth value is a link to that value, which is why its contents are
        // empty.
        RepositoryPackage link = package(QStringLiteral("x.link"),
            { { QStringLiteral("a.txt"), "a" },
              { QStringLiteral("data/lnk"), QByteArray(), 0777, canonicalOutside } });
        RepositoryPackage folder = package(QStringLiteral("x.folder"),
            { { QStringLiteral("data/lnk/R2ESC-cross"), "inside" } });
        // The order of the install, and with one extraction at a time, of
        // the extractions.
        if (first == link.name)
            folder.dependencies = QStringList { link.name };
        else if (first == folder.name)
            link.dependencies = QStringList { folder.name };
        // A reference, so that the padding goes into the package itself, and this has to happen
        // before both are copied into spec.packages. With an empty first it refers to link, but
        // that row does not slow anything down.
        RepositoryPackage &second = first == link.name ? folder : link;
        QString slow;
        if (secondSlow) {
            // 128 KiB at 64k per second holds the second package back for about two seconds. The
            // file is named after its package, so the padding cannot collide with another path.
            second.archives.first().files.append({ QStringLiteral("noise/") + second.name, randomBytes(128 * 1024) });
            slow = QStringLiteral("location /repository/%1/ { limit_rate 64k; }").arg(second.name);
        }
        // The first run does not ask for x.other. It is there for the second install, where it
        // stays installed when x.folder is removed.
        spec.packages = { link, folder, package(QStringLiteral("x.other"), { { QStringLiteral("other.txt"), "o" } }) };
        QString error;
        QVERIFY2(RepositoryBuilder::write(spec, site.repository(), &error), qPrintable(error));

        NginxFixture nginx;
        QVERIFY2(nginx.start(site.servedRoot(), slow), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))), qPrintable(site.errorString()));

        const ConsoleRun both = install(site, { link.name, folder.name }, options);
        QVERIFY2(both.exitCode != 0, qPrintable(both.report()));
        // Which check refuses depends on what is on disk first: x.folder's own folder stops the
        // link, while a link already there makes x.folder's file resolve outside. Without a fixed
        // order either text may appear, so the next check is skipped for an empty first.
        const QString refusal = first == folder.name ? QStringLiteral("has placed in this run")
                                                     : QStringLiteral("resolves to a path outside");
        if (!first.isEmpty())
            QVERIFY2(both.output.contains(refusal), qPrintable(both.report()));
        QCOMPARE(SampleSite::filesBelow(outside), QStringList { QStringLiteral("R2ESC-cross") });
        QCOMPARE(fileBytes(outside + QStringLiteral("/R2ESC-cross")), QByteArray("outside"));
        QVERIFY2(SampleSite::filesBelow(site.target()).isEmpty(),
                 qPrintable(SampleSite::filesBelow(site.target()).join(QLatin1Char(' '))));
        // The refusal has to come before the existing folder is moved away to make room for the
        // link, so the TMPDIR of the run must hold no trace of such a move.
        QVERIFY2(SampleSite::filesBelow(site.environment().value(QStringLiteral("TMPDIR"))).filter(
                     QStringLiteral("tmpUpdate")).isEmpty(), "a folder was moved aside");

        // The folder's package alone installs; its folder is then made a
        // link out, as the other package would have made it.
        folder.dependencies.clear();
        // In the rows with the link first, x.folder still depended on x.link, which is no longer
        // in the repository; hence the cleared dependencies. constLast() is x.other, read from the
        // old list before the assignment replaces it.
        spec.packages = { folder, spec.packages.constLast() };
        // The repository is rewritten at the same place, so the running nginx and the installer
        // made for its URL can be used again.
        QDir(site.repository()).removeRecursively();
        QVERIFY2(RepositoryBuilder::write(spec, site.repository(), &error), qPrintable(error));
        const ConsoleRun alone = install(site, { folder.name, QStringLiteral("x.other") });
        QVERIFY2(alone.exitCode == 0, qPrintable(alone.report()));
        const QString lnk = site.target() + QStringLiteral("/data/lnk");
        // QFile::link() does not replace something that exists, so the real folder has to go
        // first.
        QVERIFY(QDir(lnk).removeRecursively());
        QVERIFY(QFile::link(canonicalOutside, lnk));
        const ConsoleRun removed = remove(site, { folder.name });
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.report()));
        // Leaving the files in place is not an error: the removal still ends with exit code 0 and
        // only reports it, in the output or in the log.
        QVERIFY2((removed.output + log(site)).contains(QLatin1String("Not removing what was extracted below")),
                 qPrintable(removed.report()));
        QCOMPARE(fileBytes(outside + QStringLiteral("/R2ESC-cross")), QByteArray("outside"));
    }

    // x.x places data/q -> qq and data/qq/x.txt, x.y places data/q/y.txt.
    // In one run x.y's file would go through x.x's link into x.x's folder:
    // in every order one of the two is refused and the run rolled back.
    void throughAnotherPackagesLink_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("options");
        // The file's archive comes slowly: the link is placed first while
        // both extractions run.
        QTest::addColumn<bool>("fileSlow");
        const QStringList oneAtATime { QStringLiteral("--max-concurrent-operations"), QStringLiteral("1") };
        QTest::newRow("at once") << QString() << QStringList() << true;
        QTest::newRow("link first") << QStringLiteral("x.x") << oneAtATime << false;
        QTest::newRow("file first") << QStringLiteral("x.y") << oneAtATime << false;
    }
    void throughAnotherPackagesLink()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, options);
        QFETCH(bool, fileSlow);

        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        RepositoryPackage link = linkPackage();
        RepositoryPackage writing = writingPackage();
        if (first == link.name)
            writing.dependencies = QStringList { link.name };
        else if (first == writing.name)
            link.dependencies = QStringList { writing.name };
        QString slow;
        if (fileSlow) {
            // About two seconds of download at 64k per second, enough for x.x to place its link
            // first.
            writing.archives.first().files.append({ QStringLiteral("noise/x.y"), randomBytes(128 * 1024) });
            slow = QStringLiteral("location /repository/x.y/ { limit_rate 64k; }");
        }
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        spec.packages = { link, writing };
        NginxFixture nginx;
        QString error;
        QVERIFY2(publish(&site, spec, &nginx, slow, &error), qPrintable(error));

        const ConsoleRun both = install(site, { link.name, writing.name }, options);
        QVERIFY2(both.exitCode != 0, qPrintable(both.report()));
        // The message names the package that came first. That is x.y in the row "file first" and
        // x.x in the other two; in "at once", first is empty and the slow archive of x.y decides
        // the order.
        const QString refused = QStringLiteral("data/q\", which the component \"%1\" has placed in this run.")
            .arg(first == writing.name ? writing.name : link.name);
        QVERIFY2(both.output.contains(refused), qPrintable(both.report()));
        QVERIFY2(SampleSite::filesBelow(site.target()).isEmpty(),
                 qPrintable(SampleSite::filesBelow(site.target()).join(QLatin1Char(' '))));
    }

    // The link from an earlier run is written through; a removal takes the
    // file from where it went, also once the link has gone with its package.
    void removedWhereItWent()
    {
        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        // Neither package depends on the other here, so they can be installed in separate runs and
        // removed one by one.
        spec.packages = { linkPackage(), writingPackage() };
        NginxFixture nginx;
        QString error;
        QVERIFY2(publish(&site, spec, &nginx, QString(), &error), qPrintable(error));

        const ConsoleRun linked = install(site, { QStringLiteral("x.x") });
        QVERIFY2(linked.exitCode == 0, qPrintable(linked.report()));
        // This adds to an existing installation, so it goes through the maintenance tool;
        // install() would start the installer with --root again.
        const ConsoleRun added = run(site, site.maintenanceTool(), { QStringLiteral("install"), QStringLiteral("x.y"),
            QStringLiteral("--cache-path"), site.cache(), QStringLiteral("--accept-licenses"),
            QStringLiteral("--confirm-command") });
        QVERIFY2(added.exitCode == 0, qPrintable(added.report()));
        const QString target = site.target();
        // x.y ships data/q/y.txt, but data/q is by now a link to qq, so the file arrives as
        // data/qq/y.txt.
        QCOMPARE(fileBytes(target + QStringLiteral("/data/qq/y.txt")), QByteArray("y"));

        // The order matters: x.x goes first and takes the link data/q with it. After that
        // data/q/y.txt leads nowhere, and removing x.y has to find the file at data/qq/y.txt.
        for (const QString &name : { QStringLiteral("x.x"), QStringLiteral("x.y") }) {
            const ConsoleRun removed = remove(site, { name });
            QVERIFY2(removed.exitCode == 0, qPrintable(removed.report()));
        }
        QStringList left;
        for (const QString &path : SampleSite::filesBelow(target)) {
            if (path.startsWith(QLatin1String("data/")))
                left.append(path);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

private:
    // The repository of spec, served by nginx with config, and the installer for it.
    static bool publish(SampleSite *site, const TestSupport::RepositorySpec &spec, NginxFixture *nginx,
                        const QString &config, QString *error)
    {
        // Stops at the first step that fails and leaves its message in error; on success error is
        // not set here. The caller owns nginx because the server has to keep running during the
        // installs that follow.
        if (!RepositoryBuilder::write(spec, site->repository(), error))
            return false;
        if (!nginx->start(site->servedRoot(), config)) {
            *error = nginx->errorString();
            return false;
        }
        if (!site->makeInstaller(nginx->url(QStringLiteral("/repository")))) {
            *error = site->errorString();
            return false;
        }
        return true;
    }
    // The link target is relative, so data/q points to data/qq beside it, which the same package
    // fills with x.txt.
    static RepositoryPackage linkPackage()
    {
        return package(QStringLiteral("x.x"), { { QStringLiteral("data/q"), QByteArray(), 0777, QStringLiteral("qq") },
                                                 { QStringLiteral("data/qq/x.txt"), "x" } });
    }
    // The package knows nothing of a link: whether its file ends up in data/q or data/qq depends
    // on whether x.x's link is already there.
    static RepositoryPackage writingPackage()
    {
        return package(QStringLiteral("x.y"), { { QStringLiteral("data/q/y.txt"), "y" } });
    }
};

// The tests need an event loop but no display, so a QCoreApplication is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SharedArchives)
#include "tst_sharedarchives.moc"
