/*
 * Packs small repositories into 7z archives, registers them as temporary repositories and checks
 * what the core's metadata job makes of them: its error, its messages, the metadata and the state
 * left in the settings. Most cases go through runCompressed(), which runs only the fetch step for
 * compressed repositories; unpacksAndFetches() has the core build the whole package tree. TMPDIR
 * points to one directory shared by the cases, so that they can look at the job's working
 * directories. Each case gets a new core and directory from init(), and cleanup() destroys that
 * core before it checks that no working directory is left.
 */
#include "../operations/archivefixture.h"

#include "binarymarker.h"
#include "engineaccess.h"
#include "component.h"
#include "joberror.h"
#include "libarchivearchive.h"
#include "metadata.h"
#include "metadatajob.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "repositorybuilder.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using namespace TestSupport;

namespace {

// Derives all contents from the name, so that packages in one repository can be told apart:
// "alpha" gets the display name "ALPHA", a file share/alpha.txt containing "alpha" and a meta file
// reading "notes of alpha". It relies on a default RepositoryPackage already holding one archive,
// because first() needs a list that is not empty.
RepositoryPackage package(const QString &name)
{
    RepositoryPackage result;
    result.name = name;
    result.displayName = name.toUpper();
    result.archives.first().files = { { "share/" + name + ".txt", name.toUtf8(), 0644, {} } };
    result.metaFiles = { { "notes.txt", "notes of " + name.toUtf8(), 0644, {} } };
    return result;
}

// The prefix becomes a wildcard, so "escaped" finds "escaped.txt". Only direct children are
// listed, and a directory that does not exist gives an empty list.
QStringList entriesStartingWith(const QString &directory, const QString &prefix)
{
    return QDir(directory).entryList({ prefix + '*' }, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Unpack markers are empty files named after a SHA-1.
QStringList checksumMarkers(const QString &directory)
{
    static const QRegularExpression marker(QStringLiteral("^[0-9a-f]{40}\\.sha1$"));
    QStringList found;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (marker.match(it.fileName()).hasMatch())
            found.append(it.filePath());
    }
    return found;
}

struct Run
{
    int error = -1;
    QString errorString;
    int finished = 0;
    QStringList infoMessages;
    // The total amount when the unpack message came.
    qint64 totalWhileUnpacking = -1;
};

} // namespace

// addColumn() and QFETCH pass the entry lists of hostileArchives() through Qt's meta type system,
// which needs this declaration. It has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(QList<ArchiveFixture::Entry>)

class tst_CompressedRepositories : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Set by init() before each case and each data row, so the four rows of twoArchives() work in
    // four different directories.
    QString m_case;
    QString m_tmp;
    int m_caseNumber = 0;
    std::unique_ptr<PackageManagerCore> m_core;

    // The job lives in the engine of the current core, so the reference is valid only until
    // cleanup() resets m_core.
    MetadataJob &job() { return engineOf(*m_core)->m_metadataJob; }

    // A repository of the packages, packed into <name>.7z; filler makes the
    // archive slow to unpack.
    QString writeArchive(const QString &name, const QList<RepositoryPackage> &packages,
                         int fillerBytes = 0)
    {
        RepositorySpec spec;
        spec.packages = packages;
        const QString directory = m_case + "/" + name + "-source";
        QString error;
        // Failures here and in packing only warn, because QVERIFY cannot be used in a function
        // that returns a value. The path is returned all the same, and the case goes on with
        // whatever is there.
        if (!RepositoryBuilder::write(spec, directory, &error))
            qWarning() << "Cannot write repository:" << error;
        if (fillerBytes > 0)
            ArchiveFixture::writeFile(directory + "/filler.bin", ArchiveFixture::content(fillerBytes));
        const QString archivePath = m_case + "/" + name + ".7z";
        QStringList paths;
        // The directory's children are packed rather than the directory itself, since Updates.xml
        // has to end up at the top of the unpacked tree. Listing happens after the filler is
        // written, so that the filler is packed too.
        const QFileInfoList entries = QDir(directory).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries)
            paths.append(entry.absoluteFilePath());
        LibArchiveArchive archive(archivePath);
        if (!archive.create(paths))
            qWarning() << "Cannot pack repository:" << archive.errorString();
        return archivePath;
    }

    // Used both to register an archive and to look it up afterwards. The checks rely on the
    // enabled state being part of a Repository's equality: twoArchives() expects the disabled form
    // in the set and the enabled form absent.
    static Repository compressed(const QString &archivePath, bool enabled = true)
    {
        Repository repository(QUrl::fromLocalFile(archivePath), false, true);
        repository.setEnabled(enabled);
        return repository;
    }

    // Connects the spy and the message handler before starting, so that early messages are not
    // missed, and reads the error right after the call, which therefore has to return only once
    // the job has ended. The 30 second timer is bound to the job, so it lapses if the core is
    // destroyed first.
    Run runCompressed()
    {
        Run run;
        MetadataJob &metadataJob = job();
        QSignalSpy finished(&metadataJob, &Job::finished);
        // Ends the message connection when this function returns. The job lives on, and its
        // handler writes to the local run by reference.
        QObject context;
        connect(&metadataJob, &Job::infoMessage, &context,
                [&run, &metadataJob](Job *, const QString &text) {
            run.infoMessages.append(text);
            if (text.startsWith(QLatin1String("Unpacking")))
                run.totalWhileUnpacking = qint64(metadataJob.totalAmount());
        });
        // A run that never ends must not hang the test.
        QTimer::singleShot(30000, &metadataJob, [&metadataJob] { metadataJob.cancel(); });
        engineOf(*m_core)->fetchMetaInformationFromRepositories(CompressedRepositories);
        run.error = metadataJob.error();
        run.errorString = metadataJob.errorString();
        // Reports of tasks that were still running must not finish it again.
        QTest::qWait(200);
        // Counted only after the wait, during which events are processed, so a second finished
        // signal would show up as 2.
        run.finished = int(finished.count());
        return run;
    }

    // Picks out the items of compressed repositories and hands on the job's own pointers, not
    // copies.
    QList<Metadata *> compressedMetadata()
    {
        QList<Metadata *> items;
        const QList<Metadata *> all = job().metadata();
        for (Metadata *item : all) {
            if (item->repository().isCompressed())
                items.append(item);
        }
        return items;
    }

    bool hasTemporary(const QString &archivePath, bool enabled)
    {
        return m_core->settings().temporaryRepositories().contains(compressed(archivePath, enabled));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // m_root was created together with the test object, so changing TMPDIR below does not move
        // it.
        QVERIFY(m_root.isValid());
        m_tmp = m_root.filePath("tmp");
        QVERIFY(QDir().mkpath(m_tmp));
        // The run's directories land here, where the cases can see them.
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
    }

    void init()
    {
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        m_case = m_root.filePath(QString("case%1").arg(++m_caseNumber));
        QVERIFY(QDir().mkpath(m_case));
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        // With the cache below the case directory, metadata cached by one case is not found by the
        // next.
        m_core->settings().setLocalCachePath(m_case + "/cache");
        m_core->settings().setPersistentLocalCache(true);
    }

    void cleanup()
    {
        // noTemporaryDirectory() leaves TMPDIR pointing to a file, and cleanup() runs even after a
        // failed case, so the value is restored here.
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        m_core.reset();
        // The job's temporary directories go with it.
        QCOMPARE(entriesStartingWith(m_tmp, "compressedRepo-"), QStringList());
        QCOMPARE(entriesStartingWith(m_tmp, "remoterepo-"), QStringList());
    }

    // One archive: unpacked into a temporary directory, tested, its
    // description and metadata fetched like a plain repository's; the
    // archive stays and is disabled, and its packages build the tree.
    void unpacksAndFetches()
    {
        const QString archive = writeArchive("repo", { package("alpha"), package("beta") });
        m_core->settings().setTemporaryRepositories({ compressed(archive) }, false);

        QVERIFY2(m_core->fetchCompressedPackagesTree(), qPrintable(m_core->error()));
        QStringList names;
        for (Component *component : m_core->components(PackageManagerCore::All))
            names.append(component->name());
        // Sorted so that the comparison does not depend on the order in which the core lists its
        // components.
        names.sort();
        QCOMPARE(names, QStringList({ "alpha", "beta" }));

        const QList<Metadata *> items = compressedMetadata();
        QCOMPARE(items.size(), 1);
        // The item's repository refers to the unpacked directory, no longer to the archive.
        const QString unpacked = items.first()->repository().url().toLocalFile();
        QVERIFY2(unpacked.startsWith(m_tmp + "/compressedRepo-"), qPrintable(unpacked));
        QVERIFY(QFile::exists(unpacked + "/Updates.xml"));
        QVERIFY(QFile::exists(unpacked + "/alpha/1.0.0content.7z"));
        QCOMPARE(checksumMarkers(unpacked), QStringList());
        QVERIFY(!items.first()->repository().isDefault());

        QVERIFY(QFile::exists(archive));
        // Compares the whole set: the archive is there in its disabled form only, and the unpacked
        // directory has not been added.
        QCOMPARE(m_core->settings().temporaryRepositories(), QSet<Repository>({ compressed(archive, false) }));
        // disabledIsUntouched() registers its set with the same false and finds this still unset
        // after its run, so it is the fetch of an unpacked archive that turns it on.
        QVERIFY(m_core->settings().hasReplacementRepos());
    }

    void progressWhileUnpacking()
    {
        const QString archive = writeArchive("repo", { package("alpha") });
        m_core->settings().setTemporaryRepositories({ compressed(archive) }, false);
        const Run run = runCompressed();
        QVERIFY2(run.error == NoError, qPrintable(run.errorString));
        QCOMPARE(run.finished, 1);
        QVERIFY(run.infoMessages.contains("Unpacking compressed repositories. This may take a while..."));
        // The field starts at -1, so 0 also proves that the unpack message arrived.
        QCOMPARE(run.totalWhileUnpacking, qint64(0));
    }

    // Only enabled compressed repositories take part.
    void disabledIsUntouched()
    {
        const QString archive = writeArchive("repo", { package("alpha") });
        // The first is compressed but disabled and the second is not compressed, so neither
        // qualifies.
        const QSet<Repository> temporaries { compressed(archive, false),
                                             Repository(QUrl::fromLocalFile(m_case), false, false) };
        m_core->settings().setTemporaryRepositories(temporaries, false);
        const Run run = runCompressed();
        QVERIFY2(run.error == NoError, qPrintable(run.errorString));
        QCOMPARE(run.finished, 1);
        QVERIFY(!run.infoMessages.contains("Unpacking compressed repositories. This may take a while..."));
        QCOMPARE(m_core->settings().temporaryRepositories(), temporaries);
        QVERIFY(!m_core->settings().hasReplacementRepos());
        QCOMPARE(entriesStartingWith(m_tmp, "compressedRepo-"), QStringList());
        QCOMPARE(compressedMetadata().size(), 0);
    }

    // Two archives at once. One whose content is no repository fails its
    // test: it is dropped, and the run goes on with the other whichever
    // ends first. The descriptions are fetched in one batch once both are
    // tested.
    void twoArchives_data()
    {
        QTest::addColumn<bool>("firstIsRepository");
        QTest::addColumn<bool>("secondIsRepository");
        // Names the archive that gets the filler and so should end last: 1 is the first, 2 the
        // second, 0 neither.
        QTest::addColumn<int>("slowOne");
        QTest::addColumn<int>("error");

        QTest::newRow("both repositories") << true << true << 0 << int(NoError);
        QTest::newRow("failing one ends first") << true << false << 1 << int(NoError);
        QTest::newRow("failing one ends last") << true << false << 2 << int(NoError);
        QTest::newRow("both fail") << false << false << 1 << int(TransferFailure);
    }

    void twoArchives()
    {
        QFETCH(bool, firstIsRepository);
        QFETCH(bool, secondIsRepository);
        QFETCH(int, slowOne);
        QFETCH(int, error);

        const int filler = 256 * 1024;
        // The archive that is no repository is still a valid 7z file. It unpacks and fails only
        // afterwards for lack of an Updates.xml, unlike the broken file in unpackFailure().
        const auto make = [&](const QString &name, bool isRepository, bool slow) {
            if (isRepository)
                return writeArchive(name, { package(name) }, slow ? filler : 0);
            const QString path = m_case + "/" + name + ".7z";
            ArchiveFixture::write(path, "7zip", "", {
                ArchiveFixture::Entry::file("readme.txt", "no repository here"),
                ArchiveFixture::Entry::file("filler.bin",
                                            slow ? ArchiveFixture::content(filler) : QByteArray()) });
            return path;
        };
        const QString first = make("first", firstIsRepository, slowOne == 1);
        const QString second = make("second", secondIsRepository, slowOne == 2);
        m_core->settings().setTemporaryRepositories({ compressed(first), compressed(second) }, false);

        const Run run = runCompressed();
        QVERIFY2(run.error == error, qPrintable(run.errorString));
        QCOMPARE(run.finished, 1);
        // One message even for two good archives shows that their descriptions are fetched
        // together. If both fail, nothing is left to fetch and the message must not appear.
        QCOMPARE(run.infoMessages.count("Retrieving information from remote repositories..."),
                 error == NoError ? 1 : 0);
        if (error != NoError)
            QVERIFY2(run.errorString.startsWith("Cannot open Updates.xml for reading: "),
                     qPrintable(run.errorString));

        QCOMPARE(compressedMetadata().size(), int(firstIsRepository) + int(secondIsRepository));
        // A failed one leaves the temporary repositories; a passed one stays disabled.
        QCOMPARE(hasTemporary(first, false), firstIsRepository);
        QCOMPARE(hasTemporary(second, false), secondIsRepository);
        QVERIFY(!hasTemporary(first, true) && !hasTemporary(second, true));
    }

    // An archive that cannot be unpacked ends the run at once, once, while
    // the other unpack still runs.
    void unpackFailure()
    {
        // The filler keeps this archive unpacking while the broken one fails.
        const QString good = writeArchive("good", { package("alpha") }, 256 * 1024);
        const QString broken = m_case + "/broken.7z";
        QVERIFY(ArchiveFixture::writeFile(broken, "this is not an archive"));
        m_core->settings().setTemporaryRepositories({ compressed(good), compressed(broken) }, false);

        const Run run = runCompressed();
        QCOMPARE(run.error, int(UnpackError));
        QVERIFY2(run.errorString.contains("broken.7z"), qPrintable(run.errorString));
        QCOMPARE(run.finished, 1);
        QCOMPARE(compressedMetadata().size(), 0);
    }

    // Archives that try to write outside their directory fail to unpack
    // and leave nothing there; a link pointing out stays a link.
    void hostileArchives_data()
    {
        QTest::addColumn<QList<ArchiveFixture::Entry>>("entries");
        QTest::addColumn<int>("error");

        using Entry = ArchiveFixture::Entry;
        const QByteArray outside = m_root.filePath("outside").toUtf8();
        const Entry description = Entry::file("Updates.xml", "<Updates/>");
        // The job unpacks into a compressedRepo- directory below m_tmp, so "../escaped.txt" would
        // land in m_tmp itself. The deep variant enters "a" and climbs two levels, to the same
        // place.
        QTest::newRow("parent directory") << QList<Entry> { description,
            Entry::file("../escaped.txt", "out") } << int(UnpackError);
        QTest::newRow("deep parent directory") << QList<Entry> { description,
            Entry::file("a/../../escaped.txt", "out") } << int(UnpackError);
        // Order matters: the link has to be unpacked first for the file after it to be written
        // through it.
        QTest::newRow("through a link") << QList<Entry> { description,
            Entry::link("out", outside), Entry::file("out/escaped.txt", "out") } << int(UnpackError);
        QTest::newRow("link only") << QList<Entry> { description, Entry::link("out", outside) }
            << int(NoError);
    }

    void hostileArchives()
    {
        QFETCH(QList<ArchiveFixture::Entry>, entries);
        QFETCH(int, error);

        const QString outside = m_root.filePath("outside");
        // The link's target has to exist, otherwise writing through the link would fail for that
        // reason alone. The directory is shared by the rows, so a file left by one would also fail
        // those after it.
        QVERIFY(QDir().mkpath(outside));
        const QString archive = m_case + "/hostile.7z";
        QVERIFY(ArchiveFixture::write(archive, "7zip", "", entries));
        m_core->settings().setTemporaryRepositories({ compressed(archive) }, false);

        const Run run = runCompressed();
        QVERIFY2(run.error == error, qPrintable(run.errorString));
        QCOMPARE(run.finished, 1);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(entriesStartingWith(m_tmp, "escaped"), QStringList());
        QVERIFY(!QFile::exists(m_root.filePath("escaped.txt")));
    }

    // Nothing could be unpacked and nothing failed: the run still ends and
    // says why.
    void noTemporaryDirectory()
    {
        const QString archive = writeArchive("repo", { package("alpha") });
        m_core->settings().setTemporaryRepositories({ compressed(archive) }, false);
        // No directory can be made inside a file, whoever runs the test.
        const QString file = m_case + "/not-a-directory";
        QVERIFY(ArchiveFixture::writeFile(file, "x"));
        qputenv("TMPDIR", QFile::encodeName(file));

        const Run run = runCompressed();
        QCOMPARE(run.error, int(TransferFailure));
        QCOMPARE(run.errorString, QString("Cannot create unique temporary directory."));
        QCOMPARE(run.finished, 1);
        // The archive stays registered though disabled, whereas one that fails its test is
        // dropped, as twoArchives() checks.
        QVERIFY(hasTemporary(archive, false));
    }

    // Canceled while unpacking: the later report of the unpack task
    // neither tests nor starts anything.
    void cancelWhileUnpacking()
    {
        const QString archive = writeArchive("repo", { package("alpha") }, 256 * 1024);
        m_core->settings().setTemporaryRepositories({ compressed(archive) }, false);
        MetadataJob &metadataJob = job();
        QObject context;
        // The cancel is queued, so it runs from the event loop and not inside the job's own
        // signal. The filler gives it time to arrive before unpacking ends.
        connect(&metadataJob, &Job::infoMessage, &context, [&metadataJob](Job *, const QString &text) {
            if (text.startsWith(QLatin1String("Unpacking")))
                QMetaObject::invokeMethod(&metadataJob, &Job::cancel, Qt::QueuedConnection);
        });
        const Run run = runCompressed();
        QCOMPARE(run.error, int(Canceled));
        QVERIFY(!run.infoMessages.contains("Retrieving information from remote repositories..."));
        QCOMPARE(compressedMetadata().size(), 0);
    }
};

// Provides an application object without a GUI, which is enough for the timers and queued calls
// used here and needs no display.
QTEST_GUILESS_MAIN(tst_CompressedRepositories)
#include "tst_compressedrepositories.moc"
