/*
 * Drives MetadataJob, alone or through PackageManagerCore, against repositories written to disk or
 * served by a local HTTP server. The checks cover error codes, messages, cached items and the list
 * of remote packages. init() gives every test row its own folder, core and cache path; cleanup()
 * destroys the core and then looks for temporary folders left by the job. Tests that need a
 * certain batch size build their own job, because the size is read from the environment on
 * construction; others use the core's job. Log output is collected in s_messages by a handler
 * installed for the whole run.
 */
#include "binarymarker.h"
#include "credentialsprompt.h"
#include "engineaccess.h"
#include "joberror.h"
#include "longwait.h"
#include "metadata.h"
#include "metadatajob.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "repositorybuilder.h"
#include "settings.h"
#include "testhttpserver.h"
#include "update.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/private/qobject_p.h>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace Tavlo;
using namespace TestSupport;

namespace {

// Emptied by init() before every row, and by a test itself when only the messages of its next step
// matter.
QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

// Passes each message on to the handler that was there before, so QtTest still prints it and can
// match it against expected ones.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_messages.append(message);
    s_previousHandler(type, context, message);
}

// A file that cannot be opened reads as empty. Tests that go on to change the content first check
// that it is not empty or contains what they want to replace.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing cuts the file to nothing first, so the old content is replaced as a whole. A
// short write counts as failure; a missing parent folder is not created.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Sets no version, so paths such as alpha/1.0.0meta.7z rely on the builder's default. Only with a
// script does the package get a file for its meta archive; without one, its folder in the cache
// stays empty.
RepositoryPackage package(const QString &name, bool withScript)
{
    RepositoryPackage result;
    result.name = name;
    result.displayName = name.toUpper();
    // Relies on a new RepositoryPackage already having one archive, as first() must not be called
    // on an empty list.
    result.archives.first().files = { { "share/" + name + ".txt", name.toUtf8(), 0644, {} } };
    if (withScript) {
        result.scriptFile = "installscript.qs";
        result.scriptText = "function Component() {}";
    }
    return result;
}

// The star turns the prefix into a wildcard pattern, and files and folders both count. A directory
// that does not exist gives an empty list.
QStringList entriesStartingWith(const QString &directory, const QString &prefix)
{
    return QDir(directory).entryList({ prefix + '*' }, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Cancels the job just before a queued call of the named method reaches it.
class CancelAtQueuedCall : public QObject
{
public:
    CancelAtQueuedCall(Job *job, const char *method)
        : m_job(job)
        , m_method(job->metaObject()->indexOfMethod(method))
    {
        job->installEventFilter(this);
    }

    // To be checked before the job starts: with a wrong method name the filter would never fire
    // and the test would run without its cancel.
    bool found() const { return m_method >= 0; }
    bool canceled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested before the cast, since only a MetaCall event is a QMetaCallEvent.
        // That class comes from Qt's private headers, and its id() is the same absolute index that
        // indexOfMethod() returns.
        if (!canceled && watched == m_job && event->type() == QEvent::MetaCall
                && static_cast<QMetaCallEvent *>(event)->id() == m_method) {
            // Set before cancel() is called, so that events delivered during the cancel cannot
            // trigger it a second time.
            canceled = true;
            m_job->cancel();
        }
        return false; // the call itself is still delivered
    }

private:
    // Not owned. The job may outlive this object, as Qt drops an event filter when it is
    // destroyed.
    Job *m_job;
    int m_method;
};

// Answers every login with one user name and password.
class LoginPrompt : public CredentialsPrompt
{
public:
    // Refuses proxy logins and leaves the counter alone, so that it counts server logins only.
    bool askProxyCredentials(const QNetworkProxy &, QString *, QString *) override { return false; }
    bool askServerCredentials(const QString &, QString *user, QString *password) override
    {
        ++asked;
        *user = QStringLiteral("user");
        *password = QStringLiteral("secret");
        return true;
    }
    // Lets a test tell a login that was asked for once and then reused from one that was asked for
    // again.
    int asked = 0;
};

} // namespace

class tst_MetadataJob : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Built anew by init() and destroyed by cleanup() or earlier by a test that plays the end of
    // the program.
    std::unique_ptr<PackageManagerCore> m_core;
    QString m_case;
    // Grows with every row and is never reset, so no two rows share a folder or a cache.
    int m_caseNumber = 0;

    // A repository of packages in this case's folder, with its description's
    // checksum configured as the repository's.
    Repository writeRepository(const QString &name, const QList<RepositoryPackage> &packages,
                               QList<WrittenPackage> *written = nullptr)
    {
        RepositorySpec spec;
        spec.packages = packages;
        const QString directory = m_case + '/' + name;
        QString error;
        // A failed write gives only a warning, as this helper returns a value and cannot use the
        // QVERIFY macros. The test that uses the repository fails later.
        if (!RepositoryBuilder::write(spec, directory, &error, written))
            qWarning() << "Cannot write repository:" << error;
        Repository repository(QUrl::fromLocalFile(directory), true, false);
        // Read from the finished file, so it must follow the write. A test that edits Updates.xml
        // afterwards has to recompute or clear this checksum, or use a Repository made from the
        // URL alone; otherwise the job rejects the description itself.
        repository.setXmlChecksum(RepositoryBuilder::sha1Hex(directory + "/Updates.xml").toLower());
        return repository;
    }

    void useRepositories(const QSet<Repository> &repositories)
    {
        // Replaces the whole set of defaults, so a test names all its repositories in one call.
        m_core->settings().setDefaultRepositories(repositories);
    }

    int runJob(MetadataJob &job, QStringList *infoMessages = nullptr)
    {
        // Ends the connection when this function returns. The lambda holds a pointer to the
        // caller's list and must not be called after that.
        QObject context;
        if (infoMessages) {
            connect(&job, &Job::infoMessage, &context, [infoMessages](Job *, const QString &text) {
                infoMessages->append(text);
            });
        }
        // The job is a member of the core or a local variable, and its error is read after it has
        // finished, so it must not delete itself.
        job.setAutoDelete(false);
        job.start();
        job.waitForFinished();
        return job.error();
    }

    // The reference is valid only as long as m_core. A test that resets the core must copy what it
    // needs beforehand, as cacheLifetime() does with the item's path.
    MetadataJob &coreJob() { return engineOf(*m_core)->m_metadataJob; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Temporary folders of the job land here, where the tests can see them.
        qputenv("TMPDIR", m_root.filePath("tmp").toLocal8Bit());
        // Temporary directories are created inside this folder, and the folder itself is not made
        // on the way, so it has to exist first.
        QVERIFY(QDir().mkpath(m_root.filePath("tmp")));
        // Debug output of this category is switched on so that it reaches collectMessages() as
        // well.
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
        // Installed once for all tests. The handler returned here is the one collectMessages()
        // forwards to and cleanupTestCase() puts back.
        s_previousHandler = qInstallMessageHandler(collectMessages);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(s_previousHandler);
    }

    void init()
    {
        // The number is raised before use, so the first row works in "case1". QtTest calls init()
        // for each data row, not just for each test function.
        m_case = m_root.filePath(QString("case%1").arg(++m_caseNumber));
        QVERIFY(QDir().mkpath(m_case));
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        m_core->settings().setLocalCachePath(m_case + "/cache");
        // A persistent cache is the default for these tests; cacheLifetime() turns it off for the
        // row in which the items must disappear with the core.
        m_core->settings().setPersistentLocalCache(true);
        // Comes last, so messages from building the core are not mistaken for those of the test.
        s_messages.clear();
    }

    void cleanup()
    {
        // The job goes away together with the core. Only after that is it fair to demand that none
        // of its folders remain; a leftover fails the row that has just run.
        m_core.reset();
        QCOMPARE(entriesStartingWith(m_root.filePath("tmp"), "remoterepo-"), QStringList());
    }

    void batchSizeFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("size");
        // A null byte array means that the variable is not set at all, unlike an empty one.
        QTest::newRow("unset") << QByteArray() << 1000;
        QTest::newRow("zero") << QByteArray("0") << 1000;
        QTest::newRow("negative") << QByteArray("-5") << 1000;
        QTest::newRow("not a number") << QByteArray("abc") << 1000;
        // Larger than 2147483647, the highest value of a 32-bit int, so the number cannot be
        // converted and the default of 1000 applies, as it does for zero and negative values.
        QTest::newRow("above int") << QByteArray("99999999999") << 1000;
        QTest::newRow("three") << QByteArray("3") << 3;
    }

    void batchSizeFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, size);
        // Tests for null, not for empty, since only the null value of the first row stands for an
        // unset variable.
        if (value.isNull())
            qunsetenv("TAVLO_METADATA_SIZE");
        else
            qputenv("TAVLO_METADATA_SIZE", value);
        MetadataJob job;
        // Unset before the size is asked for, which shows that the constructor has read it. It
        // also keeps the value away from jobs of later tests.
        qunsetenv("TAVLO_METADATA_SIZE");
        QCOMPARE(job.batchSize(), size);
    }

    void missingCore()
    {
        MetadataJob job;
        // No core was set, and the run ends with Canceled and a message rather than using a null
        // pointer.
        QCOMPARE(runJob(job), int(Canceled));
        QCOMPARE(job.errorString(), QString("Missing package manager core engine."));
    }

    // Three file:// repositories: fetched into the cache, listed as remote
    // packages, and served from the cache by the next run.
    void fileRepositoriesFillTheCacheAndAreListed()
    {
        QList<WrittenPackage> written;
        const Repository first = writeRepository("first", { package("alpha", true),
                                                            package("beta", false) }, &written);
        const Repository second = writeRepository("second", { package("gamma", true) });
        const Repository third = writeRepository("third", { package("delta", false) });
        useRepositories({ first, second, third });

        PackageManagerCorePrivate *engine = engineOf(*m_core);
        // The plain fetch fills the cache. The compressed one after it has no repository to work
        // on and must still succeed; the sources are added only after both.
        QVERIFY2(engine->fetchMetaInformationFromRepositories(PlainRepositories),
                 qPrintable(m_core->error()));
        QVERIFY(engine->fetchMetaInformationFromRepositories(CompressedRepositories));
        QVERIFY2(engine->addUpdateResourcesFromRepositories(false), qPrintable(m_core->error()));
        QCOMPARE(engine->m_packageSources.count(), 4); // three items and the installer's own

        const QList<LumoUpdater::Update *> updates = m_core->remotePackages();
        QStringList names;
        for (const LumoUpdater::Update *update : updates)
            names.append(update->data("Name").toString());
        // Repositories are kept in a set, so the order of the packages is not fixed.
        names.sort();
        QCOMPARE(names, QStringList({ "alpha", "beta", "delta", "gamma" }));
        QCOMPARE(m_core->remotePackages(), updates); // no second read of the sources

        // Each item holds its description and the unpacked meta files with
        // their markers; packages without meta files get an empty folder.
        const QList<Metadata *> items = coreJob().metadata();
        QCOMPARE(items.count(), 3);
        for (const Metadata *item : items) {
            QVERIFY(item->path().startsWith(m_case + "/cache/"));
            // Only the first repository has both kinds of package, alpha with a script and beta
            // without, so the detailed checks are limited to its item.
            if (item->repository() != first)
                continue;
            const QByteArray script = readAll(item->path() + "/alpha/installscript.qs");
            QCOMPARE(script, QByteArray("function Component() {}"));
            // The marker's name is the SHA-1 of the file's content in hex, followed by the suffix,
            // and it lies beside the file.
            const QByteArray marker = QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex();
            QVERIFY(QFile::exists(item->path() + "/alpha/" + marker + ".sha1"));
            QVERIFY(QDir(item->path() + "/beta").exists());
            QVERIFY(QDir(item->path() + "/beta").isEmpty());
            // The downloaded archive is gone once it has been unpacked; only its content belongs
            // to the item.
            QVERIFY(!QFile::exists(item->path() + "/alpha-1.0.0-meta.7z"));
        }

        // Emptied so that the cache message found below can come only from the second fetch.
        s_messages.clear();
        QStringList infoMessages;
        QObject context;
        connect(m_core.get(), &PackageManagerCore::metaJobInfoMessage, &context,
                [&infoMessages](const QString &text) { infoMessages.append(text); });
        QVERIFY(engine->fetchMetaInformationFromRepositories(PlainRepositories));
        QVERIFY2(s_messages.contains("Loaded from cache 3/3. Downloading remaining 0/3."),
                 qPrintable(s_messages.join('\n')));
        // One message and no "Retrieving" after it: with three of three items taken from the cache
        // there is nothing left to download.
        QCOMPARE(infoMessages, QStringList("Fetching latest update information..."));
        QCOMPARE(coreJob().metadata().count(), 3);
    }

    // What stays of the cache: cleared on request, kept at exit only when
    // it is persistent.
    void cacheLifetime_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("itemsLeft");
        // The step name is what the test branches on: "clear" clears through the core, while the
        // other two destroy it and differ only in the persistent setting.
        QTest::newRow("cleared") << "clear" << false;
        QTest::newRow("persistent at exit") << "persistent" << true;
        QTest::newRow("not persistent at exit") << "volatile" << false;
    }

    void cacheLifetime()
    {
        QFETCH(QString, step);
        QFETCH(bool, itemsLeft);
        useRepositories({ writeRepository("repo", { package("alpha", true) }) });
        m_core->settings().setPersistentLocalCache(step != "volatile");
        QCOMPARE(runJob(coreJob()), int(NoError));
        const QList<Metadata *> items = coreJob().metadata();
        QCOMPARE(items.count(), 1);
        const QString itemPath = items.first()->path();
        // Proves that the item was there before the step, without which its absence afterwards
        // would say nothing.
        QVERIFY(QFile::exists(itemPath + "/alpha/installscript.qs"));

        if (step == "clear") {
            QString error;
            QVERIFY2(m_core->clearLocalCache(&error), qPrintable(error));
            // Besides the files, the job's own list must be empty, or it would hold on to items
            // that no longer exist.
            QVERIFY(coreJob().metadata().isEmpty());
        } else {
            // Destroying the core stands for the end of the program. cleanup() resets the pointer
            // again, which does no harm when it is already null.
            m_core.reset();
        }
        QCOMPARE(QFileInfo::exists(itemPath), itemsLeft);
    }

    // Descriptions in three batches of at most three, each announced with
    // its number; the archives follow in one batch.
    void descriptionsGoInBatches()
    {
        if (longWaitRunsApart())
            QSKIP("runs as metadata_tst_metadatajob_archives");
        // Seven repositories at three per batch give batches of three, three and one, hence the
        // counters 1/3 to 3/3 expected below.
        qputenv("TAVLO_METADATA_SIZE", "3");
        MetadataJob job;
        qunsetenv("TAVLO_METADATA_SIZE");
        job.setPackageManagerCore(m_core.get());

        QSet<Repository> repositories;
        // Only p0 gets a script, so a single meta archive is left to download after the
        // descriptions.
        for (int i = 0; i < 7; ++i)
            repositories.insert(writeRepository(QString("r%1").arg(i), { package(QString("p%1").arg(i), i == 0) }));
        useRepositories(repositories);

        QStringList infoMessages;
        QCOMPARE(runJob(job, &infoMessages), int(NoError));
        const QString retrieving = "Retrieving information from remote repositories...";
        // Compared as a whole list, so the order counts too. The step for the one archive fits
        // into one batch and is announced without a counter or the spaces around it.
        QCOMPARE(infoMessages, QStringList({ "Fetching latest update information...",
                                             " " + retrieving + " 1/3 ",
                                             " " + retrieving + " 2/3 ",
                                             " " + retrieving + " 3/3 ",
                                             "Retrieving meta information from remote repository...",
                                             "Extracting meta information...",
                                             "Updating local cache with 7 new items..." }));
        QVERIFY(s_messages.contains("Downloading 7 items to cache."));
        QCOMPARE(job.metadata().count(), 7);
    }

    void requestUrls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("queryString");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/repo" << QString() << "/repo/Updates.xml?%1";
        // The slash at the end of the repository's URL must not lead to a double slash before
        // Updates.xml.
        QTest::newRow("trailing slash") << "/repo/" << QString() << "/repo/Updates.xml?%1";
        // The configured query string comes first, and the number is joined to it with an
        // ampersand instead of a question mark.
        QTest::newRow("query string") << "/repo" << "a=1&b=2" << "/repo/Updates.xml?a=1&b=2&%1";
    }

    void requestUrls()
    {
        QFETCH(QString, path);
        QFETCH(QString, queryString);
        QFETCH(QString, expected);

        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // The description lists no packages, which is enough for a run without error and leaves
        // Updates.xml as the only thing to request.
        server.serveFile("/repo/Updates.xml",
                         "<Updates><ApplicationName>{AnyApplication}</ApplicationName>"
                         "<ApplicationVersion>1.0.0</ApplicationVersion></Updates>");
        // Built from the URL alone, so no checksum is configured for this handwritten description.
        useRepositories({ Repository(server.url(path), true, false) });
        if (!queryString.isEmpty())
            m_core->setValue("UrlQueryString", queryString);

        QCOMPARE(runJob(coreJob()), int(NoError));
        const QList<TestHttpServer::Request> requests = server.requests("/repo/Updates.xml");
        QCOMPARE(requests.count(), 1);
        const QByteArray target = requests.first().target;
        // The number is whatever follows the last separator. For "/repo/Updates.xml?a=1&b=2&77"
        // the last ampersand is found and "77" remains; without a query string the question mark
        // is the separator.
        const QByteArray number = target.mid(target.lastIndexOf(queryString.isEmpty() ? '?' : '&') + 1);
        bool ok = false;
        number.toUInt(&ok);
        QVERIFY2(ok, target.constData());
        // The number changes from run to run, so it is taken from the request and put into the
        // expected text; the rest must match exactly.
        QCOMPARE(QString::fromLatin1(target), expected.arg(QString::fromLatin1(number)));

        // Every request of the process carries the same number.
        static QByteArray s_number;
        // Being static, the variable survives from row to row: the first row that runs stores its
        // number, and the later ones are compared with it.
        if (s_number.isEmpty())
            s_number = number;
        QCOMPARE(number, s_number);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The hash is right except for its letter case, and the job still treats it as a mismatch.
        QTest::newRow("archive checksum in uppercase") << "uppercase sha1" << int(TransferFailure)
            << "Checksum mismatch detected for \"%1/alpha/1.0.0meta.7z\".";
        QTest::newRow("description differs from configured") << "description checksum"
            << int(TransferFailure) << "Checksum mismatch detected for \"%1\".";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, text);

        QList<WrittenPackage> written;
        Repository repository = writeRepository("repo", { package("alpha", true) }, &written);
        const QString directory = repository.url().toLocalFile();
        if (kind == "uppercase sha1") {
            const QByteArray sha1 = written.first().metaSha1;
            QByteArray updates = readAll(directory + "/Updates.xml");
            // replace() changes nothing when the text is not found, and the test would then run on
            // an intact repository.
            QVERIFY(updates.contains(sha1));
            QVERIFY(writeAll(directory + "/Updates.xml", updates.replace(sha1, sha1.toUpper())));
            // Editing the description has changed its hash. The configured checksum is cleared so
            // that the run gets past the description and reaches the archive.
            repository.setXmlChecksum(QByteArray());
        } else if (kind == "description checksum") {
            // Has the length of a SHA-1 in hex but does not match the file, so the description
            // itself is refused.
            repository.setXmlChecksum(QByteArray(40, 'a'));
        }
        useRepositories({ repository });

        QVERIFY(!engineOf(*m_core)->fetchMetaInformationFromRepositories(PlainRepositories));
        QCOMPARE(coreJob().error(), code);
        const QString expected = text.contains("%1") ? text.arg(repository.url().toString()) : text;
        QVERIFY2(coreJob().errorString().startsWith(expected), qPrintable(coreJob().errorString()));
        // The job's failure must also show on the core, which takes over the text unchanged.
        QCOMPARE(m_core->status(), int(PackageManagerCore::Failure));
        QCOMPARE(m_core->error(), coreJob().errorString());
        QVERIFY(coreJob().metadata().isEmpty());
    }

    // Names that would leave the item directory are skipped; the others
    // of the same description are fetched.
    void unsafeNamesAreSkipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("dot dot name") << ".." << "1.0.0";
        QTest::newRow("slash in name") << "a/b" << "1.0.0";
        // After C++ unescaping the version is 1\0, with one backslash. The name is harmless here,
        // so this row shows that the version is checked as well.
        QTest::newRow("backslash in version") << "alpha" << "1\\0";
        QTest::newRow("dot version") << "alpha" << ".";
    }

    void unsafeNamesAreSkipped()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        const Repository repository = writeRepository("repo", { package("good", true) });
        const QString directory = repository.url().toLocalFile();
        QByteArray updates = readAll(directory + "/Updates.xml");
        // Added to the finished XML as text, beside the package that the builder wrote itself.
        const QByteArray hostile = "<PackageUpdate><Name>" + name.toUtf8() + "</Name><Version>"
            + version.toUtf8() + "</Version><Script>installscript.qs</Script></PackageUpdate>";
        updates.replace("</Updates>", hostile + "</Updates>");
        QVERIFY(writeAll(directory + "/Updates.xml", updates));
        // A new Repository from the same URL carries no checksum. The one from writeRepository()
        // belongs to the description before the edit and would end the run.
        useRepositories({ Repository(repository.url(), true, false) });

        QCOMPARE(runJob(coreJob()), int(NoError));
        const QList<Metadata *> items = coreJob().metadata();
        QCOMPARE(items.count(), 1);
        QVERIFY(QFile::exists(items.first()->path() + "/good/installscript.qs"));
        // The message shows that the entry was seen and left out because of its name, not just
        // overlooked.
        QVERIFY(std::any_of(s_messages.cbegin(), s_messages.cend(), [](const QString &message) {
            return message.contains("cannot be used as a file name");
        }));
    }

    // A repository whose description holds no package gives no remote tree,
    // and the message names the repository, not a cache file; one whose
    // description cannot be had fails the fetch itself, naming it with the reason.
    void noRemoteTree()
    {
        const Repository repository = writeRepository("empty", {});
        useRepositories({ repository });
        PackageManagerCorePrivate *engine = engineOf(*m_core);
        // Fetching works and gives one cached item, since a description without packages is still
        // valid. The failure shows up only once the remote packages are asked for.
        QVERIFY(engine->fetchMetaInformationFromRepositories(PlainRepositories));
        QCOMPARE(coreJob().metadata().count(), 1);
        QVERIFY(engine->addUpdateResourcesFromRepositories(false));
        QVERIFY(m_core->remotePackages().isEmpty());
        QCOMPARE(m_core->status(), int(PackageManagerCore::Failure));
        QCOMPARE(m_core->error(), QStringLiteral("Cannot retrieve remote tree: no packages in %1.")
                                      .arg(repository.url().toString()));
    }

    void unreachableRepositories_data()
    {
        QTest::addColumn<QStringList>("kinds"); // per repository: missing, not-xml or good
        QTest::addColumn<bool>("fetched");
        QTest::newRow("missing") << QStringList { "missing" } << false;
        QTest::newRow("not XML") << QStringList { "not-xml" } << false;
        QTest::newRow("both") << QStringList { "missing", "not-xml" } << false;
        // One repository that answers is enough: the others only warn.
        QTest::newRow("one good") << QStringList { "missing", "good", "not-xml" } << true;
    }

    void unreachableRepositories()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, fetched);
        QList<Repository> repositories;
        QStringList expected;
        for (int i = 0; i < kinds.size(); ++i) {
            // The index makes the names unique, so a row may contain the same kind more than once.
            const QString name = QStringLiteral("repo%1").arg(i);
            if (kinds.at(i) == QLatin1String("good")) {
                RepositoryPackage a;
                a.name = QStringLiteral("A");
                a.version = QStringLiteral("1.0");
                repositories.append(writeRepository(name, { a }));
                continue;
            }
            Repository repository = writeRepository(name, {});
            if (kinds.at(i) == QLatin1String("missing")) {
                // Points at a folder that was never written, in place of the empty repository made
                // just before.
                repository = Repository(QUrl::fromLocalFile(m_case + "/nothing" + QString::number(i)), true, false);
                // Expected lines are regular expressions. The reason for a missing file is left
                // open, as its wording is not fixed.
                expected.append(repository.url().toString() + QStringLiteral(": .*"));
            } else {
                QVERIFY(writeAll(repository.url().toLocalFile() + "/Updates.xml", "this is not XML\n"));
                // Without this the changed file would fail on its checksum and never be read as
                // XML.
                repository.setXmlChecksum(QByteArray());
                expected.append(repository.url().toString() + QStringLiteral(": Updates.xml is not valid XML: .*"));
            }
            repositories.append(repository);
        }
        useRepositories(QSet<Repository>(repositories.cbegin(), repositories.cend()));
        PackageManagerCorePrivate *engine = engineOf(*m_core);
        QCOMPARE(engine->fetchMetaInformationFromRepositories(PlainRepositories), fetched);
        if (fetched) {
            // Only the repository that answered has an item; the two others leave nothing in the
            // list.
            QCOMPARE(coreJob().metadata().count(), 1);
            return;
        }
        QCOMPARE(m_core->status(), int(PackageManagerCore::Failure));
        // The error is one headline followed by one line per repository, so the row with two bad
        // ones gives three lines.
        QStringList lines = m_core->error().split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("Failure to fetch repositories."));
        // The repositories come from a set, so the lines arrive in any order. The expected list is
        // not sorted but kept in table order, so a new row must list its repositories in the order
        // of their URLs; in "both", nothing0 comes before repo1.
        lines.sort();
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            // Anchored, so the pattern has to cover the whole line and not just a part of it.
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected.at(i))).match(lines.at(i)).hasMatch(),
                     qPrintable(lines.at(i)));
        }
    }

    // Repository updates in a description change the configured
    // repositories and start the fetch over; relative URLs are resolved
    // against the description's own URL.
    void repositoryUpdates_data()
    {
        QTest::addColumn<QString>("firstUpdate");
        QTest::addColumn<QString>("secondUpdate");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<int>("code");
        // The description lies at first/Updates.xml, so "../second" resolves to the folder beside
        // first. Both repositories are then configured and fetched.
        QTest::newRow("add") << "<Repository action=\"add\" url=\"../second\" displayname=\"B\"/>"
                             << QString() << QStringList({ "first", "second" }) << int(NoError);
        // The old URL is resolved in the same way and must match the configured repository; after
        // that, only second is left.
        QTest::newRow("replace") << "<Repository action=\"replace\" oldUrl=\"../first\" newUrl=\"../second\"/>"
                                 << QString() << QStringList("second") << int(NoError);
        // An action that is not known changes nothing and is no error: the run ends normally with
        // first alone.
        QTest::newRow("unknown action") << "<Repository action=\"update\" url=\"../second\"/>"
                                        << QString() << QStringList("first") << int(NoError);
        // Each description replaces its own repository with the other, so every fetch causes
        // another one until the limit on restarts ends the run.
        QTest::newRow("endless replacing")
            << "<Repository action=\"replace\" oldUrl=\"../first\" newUrl=\"../second\"/>"
            << "<Repository action=\"replace\" oldUrl=\"../second\" newUrl=\"../first\"/>"
            << QStringList() << int(TransferFailure);
    }

    void repositoryUpdates()
    {
        QFETCH(QString, firstUpdate);
        QFETCH(QString, secondUpdate);
        QFETCH(QStringList, fetched);
        QFETCH(int, code);

        // Both repositories are written for every row, although second is reached only if an
        // update leads to it.
        for (const auto &[name, update] : { std::pair(QString("first"), firstUpdate),
                                            std::pair(QString("second"), secondUpdate) }) {
            RepositorySpec spec;
            spec.packages = { package(name + "pkg", true) };
            if (!update.isEmpty())
                spec.extraXml = "<RepositoryUpdate>" + update + "</RepositoryUpdate>";
            QString error;
            QVERIFY2(RepositoryBuilder::write(spec, m_case + '/' + name, &error), qPrintable(error));
        }
        // Only first is configured at the start. It is given without a checksum, so the extra XML
        // in its description needs no further care.
        useRepositories({ Repository(QUrl::fromLocalFile(m_case + "/first"), true, false) });

        QCOMPARE(runJob(coreJob()), code);
        if (code != NoError) {
            QCOMPARE(coreJob().errorString(),
                     QString("Fetching repositories restarted more than 10 times."));
            return;
        }
        QStringList names;
        for (const Metadata *item : coreJob().metadata())
            names.append(QFileInfo(item->repository().url().toLocalFile()).fileName());
        names.sort();
        QCOMPARE(names, fetched);
        // The settings are checked as well as the items, since an update has to change the
        // configured repositories and not only what this run fetches.
        QStringList configured;
        for (const Repository &repository : m_core->settings().defaultRepositories())
            configured.append(QFileInfo(repository.url().toLocalFile()).fileName());
        configured.sort();
        QCOMPARE(configured, fetched);
    }

    // A repository update queues a new fetch; a cancel that comes before
    // it ends the job for good: Canceled, and nothing is fetched again.
    void cancelWhileRestartIsQueued()
    {
        for (const QString &name : { QString("first"), QString("second") }) {
            RepositorySpec spec;
            spec.packages = { package(name + "pkg", true) };
            // Only first has an update, so exactly one restart gets queued, and a second fetch
            // would find nothing that restarts it again.
            if (name == "first") {
                spec.extraXml = "<RepositoryUpdate><Repository action=\"replace\" oldUrl=\"../first\" "
                                "newUrl=\"../second\"/></RepositoryUpdate>";
            }
            QString error;
            QVERIFY2(RepositoryBuilder::write(spec, m_case + '/' + name, &error), qPrintable(error));
        }
        useRepositories({ Repository(QUrl::fromLocalFile(m_case + "/first"), true, false) });

        MetadataJob &job = coreJob();
        // The queued restart itself is what the cancel meets.
        CancelAtQueuedCall canceler(&job, "restartFetch()");
        // If the slot is renamed, the test stops here with a clear cause instead of running
        // through without any cancel.
        QVERIFY(canceler.found());
        QStringList messages;
        QList<int> finishedWith;
        QObject context;
        connect(&job, &Job::infoMessage, &context, [&](Job *, const QString &text) {
            messages.append(text);
        });
        // Records the error at the moment of each signal, so a later change to the job's error
        // cannot hide what listeners were told.
        connect(&job, &Job::finished, &context, [&](Job *finished) {
            finishedWith.append(finished->error());
        });
        QCOMPARE(runJob(job), int(Canceled));
        QVERIFY(canceler.canceled);
        // Delivers whatever is still queued after the job has finished. A fetch that was to start
        // despite the cancel would run now and add to the messages checked below.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // Both signals must carry Canceled; neither may report success or another error.
        QCOMPARE(finishedWith, QList<int>({ int(Canceled), int(Canceled) }));
        QCOMPARE(job.errorString(), QString("Metadata download canceled."));
        // The list ends with the first download of descriptions. A restart would have added
        // "Fetching latest update information..." a second time.
        QCOMPARE(messages, QStringList({ "Fetching latest update information...",
                                         "Retrieving information from remote repositories..." }));
        QVERIFY(job.metadata().isEmpty());
    }

    // With unstable components allowed, a failed archive checksum drops
    // that repository's new metadata and names the package; the other
    // repository is cached.
    // Meta archives of several batches download at once and unpack while
    // later batches still download; a failure in any of them ends the run
    // with nothing left writing into its temporary folders.
    void metaArchiveBatchesOverlap_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("every batch unpacked") << QString() << QString() << int(NoError) << QString();
        // With one archive per batch, p5 is in the last of six batches, so the others are under
        // way or done when the fault appears.
        QTest::newRow("checksum mismatch in the last batch") << "p5" << "checksum"
            << int(TransferFailure) << "Checksum mismatch detected for";
        QTest::newRow("checksum mismatch in the first batch") << "p0" << "checksum"
            << int(TransferFailure) << "Checksum mismatch detected for";
        // Here the download succeeds and the unpacking fails, so the code is UnpackError and the
        // text names the local file.
        QTest::newRow("unreadable archive in a middle batch") << "p3" << "content"
            << int(UnpackError) << "p3-1.0.0-meta.7z";
    }

    void metaArchiveBatchesOverlap()
    {
        if (longWaitRunsApart())
            QSKIP("runs as metadata_tst_metadatajob_archives");
        QFETCH(QString, broken);
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, text);

        // Only meta archives: the content archives would cost the fixture time.
        QList<RepositoryPackage> packages;
        for (int i = 0; i < 6; ++i) {
            packages.append(package(QString("p%1").arg(i), true));
            // Removes the archive that package() has set up and leaves the script, which is what
            // the meta archive is made for.
            packages.last().archives.clear();
        }
        QList<WrittenPackage> written;
        Repository repository = writeRepository("repo", packages, &written);
        const QString directory = repository.url().toLocalFile();
        if (!broken.isEmpty()) {
            const QString archive = directory + '/' + broken + "/1.0.0meta.7z";
            const QByteArray original = readAll(archive);
            QVERIFY(!original.isEmpty());
            // One extra byte is enough to change the hash. For the content fault all bytes are
            // replaced at the same length, so what is left is no archive at all.
            const QByteArray changed = fault == "checksum" ? original + 'x' : QByteArray(original.size(), 'x');
            QVERIFY(writeAll(archive, changed));
            if (fault == "content") {
                // The description names the new content, so that only the unpacking fails.
                const QByteArray sha1 = QCryptographicHash::hash(changed, QCryptographicHash::Sha1).toHex();
                QByteArray updates = readAll(directory + "/Updates.xml");
                // The written packages are taken to be in the order they were given: "p3" without
                // its first letter gives index 3.
                const QByteArray old = written.at(broken.mid(1).toInt()).metaSha1;
                QVERIFY(updates.contains(old));
                QVERIFY(writeAll(directory + "/Updates.xml", updates.replace(old, sha1)));
                // The description was just edited, so its checksum is computed again; otherwise
                // the run would fail on it before any archive is requested.
                repository.setXmlChecksum(RepositoryBuilder::sha1Hex(directory + "/Updates.xml").toLower());
            }
        }
        useRepositories({ repository });

        // More batches than run at once, so that finished ones make room.
        qputenv("TAVLO_METADATA_SIZE", "1");
        MetadataJob job;
        qunsetenv("TAVLO_METADATA_SIZE");
        job.setPackageManagerCore(m_core.get());
        QStringList infoMessages;
        QCOMPARE(runJob(job, &infoMessages), code);
        QVERIFY2(job.errorString().contains(text), qPrintable(job.errorString()));
        if (code != NoError) {
            // A single broken archive leaves the list empty, even though other packages of the
            // repository may already have been unpacked.
            QVERIFY(job.metadata().isEmpty());
            return;
        }
        const QString retrieving = " Retrieving meta information from remote repository... %1/6 ";
        // Looks for each message separately, because batches overlap and the order of their
        // messages among the others is not fixed.
        for (int i = 1; i <= 6; ++i)
            QVERIFY2(infoMessages.contains(retrieving.arg(i)), qPrintable(infoMessages.join('\n')));
        // Unpacking starts several times but is announced only once for the whole run.
        QCOMPARE(infoMessages.count("Extracting meta information..."), 1);
        const QList<Metadata *> items = job.metadata();
        // Items stand for repositories, not packages: six packages of one repository give one item
        // with six folders.
        QCOMPARE(items.count(), 1);
        for (int i = 0; i < 6; ++i) {
            const QString script = items.first()->path() + QString("/p%1/installscript.qs").arg(i);
            QCOMPARE(readAll(script), QByteArray("function Component() {}"));
        }
    }

    void checksumMismatchWithUnstableComponents()
    {
        QList<WrittenPackage> written;
        const Repository broken = writeRepository("broken", { package("alpha", true) }, &written);
        const Repository good = writeRepository("good", { package("beta", true) });
        const QString metaArchive = broken.url().toLocalFile() + "/alpha/1.0.0meta.7z";
        QByteArray archive = readAll(metaArchive);
        QVERIFY(!archive.isEmpty());
        // The description keeps the old hash and is itself unchanged, so its own checksum still
        // holds and only the archive fails.
        archive.append('x');
        QVERIFY(writeAll(metaArchive, archive));
        useRepositories({ broken, good });
        // Without this setting the same mismatch ends the whole run with TransferFailure, as the
        // test failures() shows.
        m_core->settings().setAllowUnstableComponents(true);

        QCOMPARE(runJob(coreJob()), int(NoError));
        // The package is reported by name although the run counts as successful, so that the
        // caller can tell what is missing.
        QCOMPARE(coreJob().shaMismatchPackages(), QStringList("alpha"));
        const QList<Metadata *> items = coreJob().metadata();
        // The broken repository gets no item at all, not one without the affected package.
        QCOMPARE(items.count(), 1);
        QCOMPARE(items.first()->repository(), good);
    }

    // The compressed run cannot unpack an archive that is gone; the core
    // takes over the job's message.
    void missingCompressedRepository()
    {
        // No file is ever written at this path, so it is the unpacking that reports the problem
        // and the code is UnpackError rather than TransferFailure.
        Repository compressed(QUrl::fromLocalFile(m_case + "/repo.7z"), false, true);
        m_core->settings().setTemporaryRepositories({ compressed }, false);
        PackageManagerCorePrivate *engine = engineOf(*m_core);
        QVERIFY(!engine->fetchMetaInformationFromRepositories(CompressedRepositories));
        QCOMPARE(coreJob().error(), int(UnpackError));
        QVERIFY2(m_core->error().contains(m_case + "/repo.7z"), qPrintable(m_core->error()));
        QCOMPARE(m_core->error(), coreJob().errorString());
    }

    // Outside the command-line instance nobody can be asked for a login.
    // A login typed for a repository given for this run takes the place of
    // the one without it: the run asks once, keeps one repository, and
    // keeps the defaults if it was given beside them.
    void serverLoginOnTemporaryRepository_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("instead of the defaults") << true;
        QTest::newRow("beside the defaults") << false;
    }

    void serverLoginOnTemporaryRepository()
    {
        QFETCH(bool, replace);
        const Repository local = writeRepository("local", { package("localpkg", false) });
        // Written to disk only to have its files built; the core is never told of this folder and
        // reaches them over HTTP.
        const Repository served = writeRepository("served", { package("servedpkg", false) });
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QDirIterator files(served.url().toLocalFile(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QByteArray body = readAll(path);
            const QByteArray name = QDir(served.url().toLocalFile()).relativeFilePath(path).toUtf8();
            // The body is captured by value because the handler runs long after this loop
            // iteration. Every file asks for the login, so credentials have to be sent with each
            // request.
            server.route("/repo/" + name, [body](const TestHttpServer::Request &request) {
                if (!TestHttpServer::hasBasicCredentials(request, "authorization", "user", "secret"))
                    return TestHttpServer::authenticationRequired("repository");
                return TestHttpServer::file(request, body);
            });
        }
        useRepositories({ local });
        m_core->setTemporaryRepositories({ server.url("/repo").toString() }, replace);
        LoginPrompt prompt;
        CredentialsPrompt::setDialogPrompt(&prompt);
        const bool fetched = engineOf(*m_core)->fetchMetaInformationFromRepositories(PlainRepositories);
        // The prompt is a local object and must be unregistered before it goes out of scope. This
        // happens ahead of the first check, since a failing check returns at once; the result of
        // the fetch is kept in a variable until then.
        CredentialsPrompt::setDialogPrompt(nullptr);

        QVERIFY2(fetched, qPrintable(m_core->error()));
        QCOMPARE(prompt.asked, 1);
        const QSet<Repository> temporaries = m_core->settings().temporaryRepositories();
        // The repository with the login must replace the one without it. Kept side by side, the
        // set would hold two entries for one address.
        QCOMPARE(temporaries.size(), 1);
        QCOMPARE(temporaries.begin()->username(), QStringLiteral("user"));
        // The restart after the login must not change whether the temporary repositories stand in
        // for the defaults.
        QCOMPARE(m_core->settings().hasReplacementRepos(), replace);
        QVERIFY2(engineOf(*m_core)->addUpdateResourcesFromRepositories(false), qPrintable(m_core->error()));
        QStringList names;
        for (const LumoUpdater::Update *update : m_core->remotePackages())
            names.append(update->data("Name").toString());
        names.sort();
        // With replacement only the served package is listed; otherwise the local default
        // contributes its own as well.
        const QStringList expected = replace ? QStringList { "servedpkg" } : QStringList { "localpkg", "servedpkg" };
        QCOMPARE(names, expected);
    }

    void serverLoginWithoutPrompt()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Asks for a login on every request, whatever is sent, and no prompt is registered here
        // that could answer.
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &) {
            return TestHttpServer::authenticationRequired("repository");
        });
        useRepositories({ Repository(server.url("/repo"), true, false) });
        QCOMPARE(runJob(coreJob()), int(TransferFailure));
        QCOMPARE(coreJob().errorString(), QString("Authentication failed."));
    }

    // Canceled while a batch waits for a stalled server: nothing of the run
    // stays behind (cleanup() checks the temporary folders).
    void cancelDuringDescriptionBatch()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &) {
            TestHttpServer::Response response;
            response.body = QByteArray(4096, ' ');
            // Far less than the body is sent before the server stalls, so the download cannot
            // finish by itself and the cancel is sure to find it waiting.
            response.stallAfter = 10;
            return response;
        });
        useRepositories({ Repository(server.url("/repo"), true, false) });

        MetadataJob &job = coreJob();
        QObject context;
        connect(&job, &Job::infoMessage, &context, [&job](Job *, const QString &text) {
            // The timer lets the request reach the server first and keeps cancel() out of the
            // signal handler. The job is the timer's context, so nothing fires on a job that no
            // longer exists.
            if (text.startsWith("Retrieving information"))
                QTimer::singleShot(200, &job, &Job::cancel);
        });
        QCOMPARE(runJob(job), int(Canceled));
        // The stalled transfer must not turn the result into a transfer error: the cancel decides
        // both code and text.
        QCOMPARE(job.errorString(), QString("Metadata download canceled."));
    }
    // A description that stalls on every request ends the run by name after
    // a bounded number of requests, and its temporary folder goes with it
    // (cleanup() checks).
    void stalledDescription()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &request) {
            // Stalls in the same way on every request, so repeating the download never gets it any
            // further.
            TestHttpServer::Response response = TestHttpServer::file(request, QByteArray(4096, ' '));
            response.stallAfter = 10;
            return response;
        });
        useRepositories({ Repository(server.url("/repo"), true, false) });

        MetadataJob &job = coreJob();
        // 300 milliseconds without data and three attempts keep the test short. The same two
        // values come back in the message as "0.3 seconds, 3 times".
        job.setStallLimits(300, 3);
        QCOMPARE(runJob(job), int(TransferFailure));
        // Start and end are compared separately, which leaves the words between the URL and the
        // reason open. The URL is that of the description, not the repository's.
        QVERIFY2(job.errorString().startsWith(QStringLiteral("Download of \"%1")
                                                  .arg(server.url("/repo/Updates.xml").toString())),
                 qPrintable(job.errorString()));
        QVERIFY2(job.errorString().endsWith(QLatin1String("no data arrived within 0.3 seconds, 3 times.")),
                 qPrintable(job.errorString()));
        // Counted on the server's side: the third stall ends the run, and no fourth request
        // follows.
        QCOMPARE(server.requests("/repo/Updates.xml").size(), 3);
    }
};

// Supplies a main() with a QCoreApplication, which is enough for the event loop that timers,
// queued calls and network requests need.
QTEST_GUILESS_MAIN(tst_MetadataJob)

#include "tst_metadatajob.moc"
