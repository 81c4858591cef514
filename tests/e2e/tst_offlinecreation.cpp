/*
 * Runs a sample installer as a child process so that it writes an offline installer, then inspects
 * that file and installs from it. initTestCase prepares the site, starts nginx on it, makes the
 * online installer for that server's URL and unpacks the sample archives as the expected result,
 * so the other slots depend on it. command() and createOffline() put a ConsoleRun together without
 * starting it; the slots start it and pass it to the verify helpers for their reports. The slots
 * share one site, one server and one run counter, so a slot that stops the server must bring it
 * back for the next.
 */
#include "consolerun.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include "binarycontent.h"
#include "nobodyaccess.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers that need
// to tell the two apart must check for the file itself.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below root, relative, with its bytes.
QMap<QString, QByteArray> treeOf(const QString &root)
{
    QMap<QString, QByteArray> tree;
    // Hidden files are asked for explicitly, since QDir::Files alone would pass over them and a
    // comparison would miss them.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The keys are relative to root, so trees below different roots compare equal when names
        // and bytes agree. The map orders them by name, whatever order the iterator delivers.
        tree.insert(QDir(root).relativeFilePath(path), fileBytes(path));
    }
    return tree;
}

// The offset at which the appended content starts, which is also the length of the executable code
// before it. A file that cannot be opened gives -1, a value no real size can match.
qint64 codeSize(const QString &binary)
{
    QFile file(binary);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return Tavlo::BinaryContent::binaryLayout(&file, Tavlo::BinaryContent::BinaryCookie).contentStart;
}

// Copies files only, so an empty folder in the source has no counterpart in the copy. The first
// failure ends the copy and leaves what was already written.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString destination = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // QFile::copy neither creates missing folders nor overwrites an existing file, so the
        // parent is made first and a destination that already exists counts as a failure.
        if (!QDir().mkpath(QFileInfo(destination).path()) || !QFile::copy(source, destination))
            return false;
    }
    return true;
}

bool contains(const QString &path, const QByteArray &text)
{
    return fileBytes(path).contains(text);
}

} // namespace

// An online installer that writes an offline one from what its repository
// serves, and the offline installer installing with no server at all.
class tst_OfflineCreation : public QObject
{
    Q_OBJECT

private:
    // Declared before m_nginx and therefore destroyed after it: the site object outlives the
    // server object that serves its folder.
    SampleSite m_site;
    NginxFixture m_nginx;
    QString m_expected; // the sample packages' files, unpacked by bsdtar
    // Counts the scratch paths handed out. It is never reset between slots or data rows, which
    // keeps their paths apart.
    int m_runs = 0;

    // Returns a new path below "runs" beside the served folder, and creates only "runs" itself.
    // The first two calls, with "out" and "cache", give "runs/1-out" and "runs/2-cache". The
    // caller decides whether the path becomes a file, a folder or stays absent.
    QString scratch(const QString &name)
    {
        const QString runs = QDir::cleanPath(m_site.servedRoot() + QStringLiteral("/../runs"));
        QDir().mkpath(runs);
        return QStringLiteral("%1/%2-%3").arg(runs).arg(++m_runs).arg(name);
    }

    // The caller's arguments come first because they begin with the subcommand; the shared options
    // follow. Licences and the command are confirmed in advance, as nobody is there to answer a
    // question. The cache is a parameter so that a test can inspect it afterwards or give a run a
    // fresh one.
    ConsoleRun command(const QString &program, const QStringList &arguments, const QString &cache)
    {
        ConsoleRun run;
        run.program = program;
        run.environment = m_site.environment();
        run.arguments = arguments
            + QStringList { QStringLiteral("--cache-path"), cache, QStringLiteral("--accept-licenses"),
                            QStringLiteral("--confirm-command"), QStringLiteral("--verbose") };
        return run;
    }

    ConsoleRun createOffline(const QString &root, const QStringList &extra, const QString &cache)
    {
        return command(m_site.installer(),
                       QStringList { QStringLiteral("create-offline"), QStringLiteral("sample.tools"),
                                     QStringLiteral("--root"), root } + extra, cache);
    }

    // No ".new" beside the output, and no temporary configuration left.
    void verifyNoLeftovers(const QString &output, const ConsoleRun &run)
    {
        // A failed check in this helper returns from the helper alone. The calling slot goes on,
        // with the failure already recorded; the same holds for the other verify helpers.
        QVERIFY2(!QFileInfo::exists(output + QLatin1String(".new")), qPrintable(run.report()));
        QDirIterator it(QDir(m_site.servedRoot()).filePath(QStringLiteral("../tmp")),
                        { QStringLiteral("config.xml") }, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), qPrintable(it.next()));
    }

    // Compares what was installed with the files bsdtar unpacked. Files unknown to the expected
    // tree are dropped first, so extra files pass, while a missing file or one with different
    // bytes fails.
    void verifyInstalled(const QString &root, const ConsoleRun &run)
    {
        QMap<QString, QByteArray> installed = treeOf(root);
        // keys() returns a separate list, so entries can be removed from the map while the loop
        // runs.
        for (const QString &name : installed.keys()) {
            if (!QFileInfo::exists(m_expected + QLatin1Char('/') + name))
                installed.remove(name); // the registry, the tool and its files
        }
        QCOMPARE(installed, treeOf(m_expected));
        Q_UNUSED(run)
    }

    // The run hands the creator the repository's cache item as a local
    // repository: the download puts each archive with its checksum there,
    // as <name>/<version><archive>, and the offline installer carries
    // exactly those. Afterwards the item keeps the description, the
    // unpacked metadata with its checksum markers and the checksum files;
    // the archives go with the run's temporary files.
    void verifyCacheItem(const QString &cache, const QString &offline)
    {
        QStringList items;
        QDirIterator it(cache, { QStringLiteral("Updates.xml") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            items.append(QFileInfo(it.next()).path());
        // Exactly one Updates.xml means one cache item. The check also guards the first() call
        // below, which must not be made on an empty list.
        QCOMPARE(items.size(), 1);
        const QString item = items.first();
        // The licence's marker file is named after the SHA-1 of the licence's bytes, so the name
        // is computed from the cached copy. If license.txt were absent, the hash would be that of
        // empty data, and the list comparison below would still fail on the missing file.
        const QByteArray licenceMarker = QCryptographicHash::hash(
            fileBytes(item + QLatin1String("/sample.base/license.txt")), QCryptographicHash::Sha1).toHex();
        QStringList files = treeOf(item).keys();
        files.sort();
        QStringList expected { QStringLiteral("Updates.xml"), QStringLiteral("repository.txt"),
                               QStringLiteral("sample.base/1.0.0bin.7z.sha1"),
                               QStringLiteral("sample.base/1.0.0share.7z.sha1"),
                               QStringLiteral("sample.base/%1.sha1").arg(QString::fromLatin1(licenceMarker)),
                               QStringLiteral("sample.base/license.txt"),
                               QStringLiteral("sample.tools/1.0.0lib.7z.sha1") };
        expected.sort();
        // Joined into one string each, so that a failure prints both complete lists and not just
        // the first entry that differs.
        QCOMPARE(files.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

        // Three archives with a checksum file each make six entries. Comparing whole maps catches
        // an archive that is missing, altered or carried in excess.
        QMap<QString, QByteArray> served;
        for (const QString &archive : sampleArchives()) {
            for (const QString &name : { archive, archive + QLatin1String(".sha1") })
                served.insert(name, fileBytes(m_site.repository() + QLatin1Char('/') + name));
        }
        QCOMPARE(carriedArchives(offline), served);
    }

    // The data archives of the sample's default components, as the
    // repository names them.
    static QStringList sampleArchives()
    {
        // initTestCase unpacks this same list to build the expected tree, so a change here moves
        // both the carried archives and the installed files that the tests demand.
        return { QStringLiteral("sample.base/1.0.0bin.7z"), QStringLiteral("sample.base/1.0.0share.7z"),
                 QStringLiteral("sample.tools/1.0.0lib.7z") };
    }

    // The archives in the installer's content, by component and file name.
    static QMap<QString, QByteArray> carriedArchives(const QString &installer)
    {
        QMap<QString, QByteArray> archives;
        QFile file(installer);
        // An unreadable installer gives an empty map, which the caller's comparison with the
        // served archives then reports as a difference.
        if (!file.open(QIODevice::ReadOnly))
            return archives;
        QList<Tavlo::OperationBlob> operations;
        Tavlo::ResourceCollectionManager manager;
        qint64 marker = 0;
        Tavlo::BinaryContent::readBinaryContent(&file, &operations, &manager, &marker,
                                                Tavlo::BinaryContent::BinaryCookie);
        for (const Tavlo::ResourceCollection &collection : manager.collections()) {
            // This collection does not belong to a component, so it has no counterpart among the
            // repository's archives.
            if (collection.name() == "QResources")
                continue;
            for (const QSharedPointer<Tavlo::Resource> &resource : collection.resources()) {
                // A resource that cannot be opened is left out, and so shows up as missing in the
                // comparison.
                if (!resource->open())
                    continue;
                // Collection and resource name together give the repository's relative path, for
                // example "sample.base" and "1.0.0bin.7z" become "sample.base/1.0.0bin.7z", the
                // form sampleArchives() uses.
                archives.insert(QString::fromUtf8(collection.name() + '/' + resource->name()),
                                resource->readAll());
                resource->close();
            }
        }
        return archives;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots, and a skip or failure here keeps them from
    // running. The order matters: the site must exist before nginx serves it, and the server must
    // be up before its URL goes into the installer.
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
        // The archives come slowly, so that a cancel finds the download running.
        QVERIFY(copyTree(m_site.repository(), m_site.servedRoot() + QLatin1String("/slow/repository")));
        // The rate is in bytes per second for each request, so an archive of 600 bytes takes about
        // ten seconds. The pattern ends at ".7z", which leaves Updates.xml and the ".sha1" files
        // at full speed: the run reaches the archive downloads quickly and then lingers there.
        QVERIFY2(m_nginx.start(m_site.servedRoot(),
                               QStringLiteral("location ~ ^/slow/.*\\d(bin|lib|share)\\.7z$ { limit_rate 60; }")),
                 qPrintable(m_nginx.errorString()));
        QVERIFY2(m_site.makeInstaller(m_nginx.url(QStringLiteral("/repository"))),
                 qPrintable(m_site.errorString()));

        m_expected = QDir(m_site.servedRoot()).filePath(QStringLiteral("../expected"));
        QDir().mkpath(m_expected);
        for (const QString &archive : sampleArchives()) {
            QProcess bsdtar;
            // A separate unpacker supplies the expected files, so an extraction error in the
            // installer cannot appear on both sides of the comparison.
            bsdtar.start(QStringLiteral("bsdtar"),
                         { QStringLiteral("-xf"), m_site.repository() + QLatin1Char('/') + archive,
                           QStringLiteral("-C"), m_expected });
            QVERIFY(bsdtar.waitForFinished(30000) && bsdtar.exitCode() == 0);
        }
        // With an empty expected tree, verifyInstalled() would drop every installed file and find
        // two empty maps equal.
        QVERIFY(!treeOf(m_expected).isEmpty());
    }

    // "hybrid" adds the option of that name; "named" tells whether the output path is given on the
    // command line or left to the installer's default.
    void createsAndInstalls_data()
    {
        QTest::addColumn<bool>("hybrid");
        QTest::addColumn<bool>("named");
        QTest::newRow("offline") << false << true;
        QTest::newRow("hybrid") << true << true;
        QTest::newRow("default name") << false << false;
    }

    void createsAndInstalls()
    {
        QFETCH(bool, hybrid);
        QFETCH(bool, named);
        const QString root = scratch(QStringLiteral("out"));
        QString output = root + QLatin1String("/offline");
        QStringList extra;
        // Without the option the installer chooses the name itself: below the root, its own name
        // followed by "_offline-" and the current date as yyyy-MM-dd.
        if (named)
            extra << QStringLiteral("--offline-installer-name") << output;
        else
            output = root + QStringLiteral("/sample-installer_offline-")
                + QDate::currentDate().toString(Qt::ISODate);
        if (hybrid)
            extra << QStringLiteral("--hybrid");

        const QString cache = scratch(QStringLiteral("cache"));
        ConsoleRun create = createOffline(root, extra, cache);
        QVERIFY2(create.run(), qPrintable(create.report()));
        QVERIFY2(create.exitCode == 0, qPrintable(create.report()));
        QVERIFY2(create.output.contains(QStringLiteral("Created installer to: \"%1\"").arg(output)),
                 qPrintable(create.report()));
        // Each search starts at the previous hit, so the labels must appear in this order and not
        // merely somewhere in the output. A miss gives -1 and ends the slot before the value could
        // serve as a start.
        qsizetype at = 0;
        for (const char *label : { "Preparing offline generation...", "Preparing installer configuration...",
                                   "Creating the installer...", "Offline generation completed successfully." }) {
            at = create.output.indexOf(QLatin1String(label), at);
            QVERIFY2(at >= 0, qPrintable(QLatin1String(label) + create.report()));
        }
        verifyNoLeftovers(output, create);
        verifyCacheItem(cache, output);
        // Both components' archives lie in one cache item: the creator reads
        // it once.
        QCOMPARE(create.output.count(QLatin1String("Process repository")), 1);

        // Qt's permission digits stand for owner, current user, group and others, so 0x7755 is the
        // Unix mode 755. The mask drops any bits beyond these four digits.
        QCOMPARE(QFileInfo(output).permissions() & 0x7777, QFile::Permissions(0x7755));
        // The repository element names the server by its port.
        const QByteArray server = m_nginx.url(QStringLiteral("/repository")).toString().toUtf8();
        // Checked in both directions: a hybrid installer must contain the server's address, and
        // the others must not.
        QCOMPARE(contains(output, server), hybrid);

        // An offline-only installer writes no further offline installer.
        ConsoleRun again = command(output, { QStringLiteral("create-offline"), QStringLiteral("sample.tools"),
                                             QStringLiteral("--root"), scratch(QStringLiteral("again")) },
                                   scratch(QStringLiteral("cache")));
        // This runs in the hybrid row too, so a hybrid installer is held to the same refusal: it
        // starts, ends with exit code 1 and gives the reason.
        QVERIFY2(again.run(), qPrintable(again.report()));
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.output.contains(QLatin1String("Offline installer can only be created with an online installer.")),
                 qPrintable(again.report()));

        const QString target = scratch(QStringLiteral("SampleSDK"));
        ConsoleRun install = command(output, { QStringLiteral("install"), QStringLiteral("sample.tools"),
                                               QStringLiteral("--root"), target },
                                     scratch(QStringLiteral("cache")));
        // With the server down and a new, empty cache path, the installer has nothing but its own
        // content to install from.
        if (!hybrid)
            m_nginx.stop();
        QVERIFY2(install.run(), qPrintable(install.report()));
        QVERIFY2(install.exitCode == 0, qPrintable(install.report()));
        verifyInstalled(target, install);
        if (!hybrid) {
            // The rows and slots that follow use the same server, so it has to answer again before
            // this one returns.
            QVERIFY2(m_nginx.resume(), qPrintable(m_nginx.errorString()));
            return;
        }
        // A hybrid installation's maintenance tool still asks the server.
        const int before = m_nginx.accessLog().size();
        ConsoleRun check = command(target + QLatin1String("/maintenancetool"), { QStringLiteral("check-updates") },
                                   scratch(QStringLiteral("cache")));
        QVERIFY2(check.run(), qPrintable(check.report()));
        // Skipping the log lines counted before the check means that requests made while creating
        // or installing cannot satisfy it.
        QVERIFY2(m_nginx.accessLog().mid(before).join(QLatin1Char('\n')).contains(QLatin1String("/repository/Updates.xml")),
                 qPrintable(check.report()));
    }

    // The base binary: a replacement named through an installer variable,
    // else the running installer's own code; an old ".new" file never
    // stands in the way.
    void baseBinary_data()
    {
        QTest::addColumn<QString>("replacement"); // "none", "missing" or "existing"
        QTest::addColumn<bool>("staleNew");
        // Only "existing" leads to a replaced base. A replacement that is named but missing must
        // give the same result as none at all: the running installer's own code.
        QTest::newRow("replacement") << "existing" << false;
        QTest::newRow("replacement over an old .new file") << "existing" << true;
        QTest::newRow("missing replacement") << "missing" << false;
        QTest::newRow("old .new file") << "none" << true;
    }

    void baseBinary()
    {
        QFETCH(QString, replacement);
        QFETCH(bool, staleNew);
        const QString root = scratch(QStringLiteral("out"));
        // Outside the root, which stays empty: the ".new" file must not turn
        // it into a directory the installer asks about.
        const QString output = scratch(QStringLiteral("named")) + QLatin1String("/offline");
        QStringList extra { QStringLiteral("--offline-installer-name"), output };

        // The plain program with a tail of its own, so that its size tells it
        // apart from the sample installer's code.
        const QString base = scratch(QStringLiteral("base"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), base));
        {
            // The inner block closes the file, so the 4096 added bytes are written out before the
            // installer or QFileInfo looks at it.
            QFile file(base);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QByteArray(4096, '\0'));
        }
        if (replacement != QLatin1String("none")) {
            const QString script = scratch(QStringLiteral("control.qs"));
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script gets the path through a variable, set by the "OfflineBase=" argument
            // below. For the missing case that argument names the base with ".missing" added, a
            // path this test never creates.
            file.write("function Controller() { installer.setOfflineBaseBinary(\"@OfflineBase@\"); }\n");
            file.close();
            extra << QStringLiteral("--script") << script
                  << QStringLiteral("OfflineBase=%1").arg(replacement == QLatin1String("existing")
                                                              ? base : base + QLatin1String(".missing"));
        }
        if (staleNew) {
            // scratch() creates only the folder above, so the output's own folder has to be made
            // before the old file can be put there.
            QDir().mkpath(QFileInfo(output).path());
            QFile file(output + QLatin1String(".new"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by an earlier run");
        }

        ConsoleRun create = createOffline(root, extra, scratch(QStringLiteral("cache")));
        QVERIFY2(create.run(), qPrintable(create.report()));
        QVERIFY2(create.exitCode == 0, qPrintable(create.report()));
        // False for both "none" and "missing", so these share one set of expectations below.
        const bool replaced = replacement == QLatin1String("existing");
        QCOMPARE(create.output.contains(QStringLiteral("Got a replacement installer base binary: \"%1.new\"").arg(output)),
                 replaced);
        QCOMPARE(create.output.contains(QStringLiteral("Writing offline base binary: %1.new").arg(output)),
                 !replaced);
        // The content starts where the base binary ends. With a replacement that is the full size
        // of the copied program including its 4096-byte tail; otherwise it is the code size of the
        // installer that ran.
        QCOMPARE(codeSize(output), replaced ? QFileInfo(base).size() : codeSize(m_site.installer()));
        verifyNoLeftovers(output, create);
    }

    // A run that fails or is cancelled leaves no installer and no working
    // files; only a failure shows the error box.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("creator fails") << "creator" << 1
            << "installationError : Error : Failed to create offline installer. ";
        QTest::newRow("cancel during the download") << "cancel" << 3 << "Offline generation aborted!";
        QTest::newRow("root not writable") << "rights" << 1
            << "Cannot elevate access rights while running from command line. "
               "Please restart the application as administrator.";
    }

    // Three ways to end without an installer, each with its own setup. The branches all leave
    // their output and exit code in "run", which the common checks at the end then examine.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QString root = scratch(QStringLiteral("out"));
        QString output = root + QLatin1String("/offline");
        const QString cache = scratch(QStringLiteral("cache"));
        QStringList extra;
        ConsoleRun run;
        // The length of the access log at the start, so that the last check sees just the requests
        // of this row.
        const int logged = m_nginx.accessLog().size();

        if (kind == QLatin1String("creator")) {
            // A folder in the installer's place that cannot be replaced.
            output = scratch(QStringLiteral("blocked"));
            // The inner folder makes the blocking one non-empty, so it cannot simply be removed or
            // replaced by a rename.
            QDir().mkpath(output + QLatin1String("/inside"));
            run = createOffline(root, { QStringLiteral("--offline-installer-name"), output }, cache);
            QVERIFY2(run.run(), qPrintable(run.report()));
        } else if (kind == QLatin1String("rights")) {
            const QString reason = TestSupport::nobodyCannotStart();
            if (!reason.isEmpty())
                QSKIP(qPrintable(reason));
            // nobody reads the site and writes its own folders, not the root.
            const QString site = QFileInfo(m_site.servedRoot()).path();
            // The other user needs read and search rights on the folders leading to its files,
            // hence 755 on the site's folder and on "runs".
            QVERIFY(QFile::setPermissions(site, QFile::Permissions(0x7755)));
            QVERIFY(QFile::setPermissions(QFileInfo(root).path(), QFile::Permissions(0x7755)));
            const QString own = scratch(QStringLiteral("nobody"));
            for (const char *folder : { "tmp", "home", "cache" }) {
                // These folders are created by the user running the test, so they must be opened
                // to everyone before nobody can write there. The root created below gets no such
                // rights, which is the condition under test.
                QVERIFY(QDir().mkpath(own + QLatin1Char('/') + QLatin1String(folder)));
                QVERIFY(QFile::setPermissions(own + QLatin1Char('/') + QLatin1String(folder),
                                              QFile::Permissions(0x7777)));
            }
            QVERIFY(QFile::setPermissions(own, QFile::Permissions(0x7755)));
            QVERIFY(QDir().mkpath(root));
            run = createOffline(root, { QStringLiteral("--offline-installer-name"), output },
                                own + QLatin1String("/cache"));
            // setpriv takes the real program as its first plain argument, so run.program must be
            // placed in the list before the assignment below overwrites it.
            run.arguments = QStringList { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                          QStringLiteral("--clear-groups"), run.program } + run.arguments;
            run.program = QStringLiteral("setpriv");
            run.environment.insert(QStringLiteral("TMPDIR"), own + QLatin1String("/tmp"));
            run.environment.insert(QStringLiteral("HOME"), own + QLatin1String("/home"));
            // If set, these variables would take precedence over HOME and lead the run to folders
            // outside the ones prepared for it.
            for (const char *name : { "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
                run.environment.remove(QLatin1String(name));
            QVERIFY2(run.run(), qPrintable(run.report()));
        } else {
            // The slow copy of the repository: the interrupt comes while the
            // archives are on their way.
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.setProcessEnvironment(m_site.environment());
            // Used only to assemble the program and its arguments. The process is started by hand
            // because the test needs its id while it is still running.
            const ConsoleRun arguments = createOffline(root, { QStringLiteral("--offline-installer-name"), output,
                QStringLiteral("--set-temp-repository"),
                m_nginx.url(QStringLiteral("/slow/repository")).toString() }, cache);
            process.start(arguments.program, arguments.arguments);
            QVERIFY(process.waitForStarted());
            QByteArray log;
            QDeadlineTimer deadline(60000);
            // Stops when the label appears, after 60 seconds or when the process ends. The output
            // is gathered in "log", as the label may arrive split over two reads.
            while (!log.contains("Downloading packages...") && !deadline.hasExpired()
                   && process.state() == QProcess::Running) {
                process.waitForReadyRead(200);
                log += process.readAll();
            }
            QVERIFY2(log.contains("Downloading packages..."), log.right(900).constData());
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(60000));
            // What was read while waiting is joined with the remainder, since the checks below
            // look at the whole output.
            run.output = QString::fromUtf8(log + process.readAll());
            run.exitCode = process.exitCode();
            QVERIFY2(!run.output.contains(QLatin1String("installationError")), qPrintable(run.report()));
        }

        QVERIFY2(run.exitCode == exitCode, qPrintable(run.report()));
        QVERIFY2(run.output.contains(text), qPrintable(run.report()));
        QVERIFY2(run.output.contains(QLatin1String("Offline generation aborted!")), qPrintable(run.report()));
        QVERIFY2(!run.output.contains(QLatin1String("Created installer to:")), qPrintable(run.report()));
        // Tests for a file and not for mere existence, because in the "creator" row the blocking
        // folder rightly remains at this path.
        QVERIFY2(!QFileInfo(output).isFile(), qPrintable(run.report()));
        verifyNoLeftovers(output, run);
        if (kind == QLatin1String("rights")) {
            // Refused before a single archive was asked for.
            QVERIFY2(!m_nginx.accessLog().mid(logged).join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral("\\d(bin|lib|share)\\.7z"))),
                     qPrintable(m_nginx.accessLog().join(QLatin1Char('\n'))));
        }
    }
};

// The tests need an event loop for their processes but no display, so a QCoreApplication is
// enough. The moc output is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_OfflineCreation)

#include "tst_offlinecreation.moc"
