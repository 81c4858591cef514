#include "binarymarker.h"
#include "engineaccess.h"
#include "interruptsignalhandler.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "repositorybuilder.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace Tavlo;
using namespace TestSupport;

namespace {

// The metadata job's watcher of its cache update: running while the update
// still works on a pool thread. Explicit instantiation may name the member.
template <auto Member>
struct CacheUpdateAccess
{
    friend const QFutureWatcher<void> &cacheUpdateOf(const MetadataJob &job) { return job.*Member; }
};
template struct CacheUpdateAccess<&MetadataJob::m_updateCacheTask>;
const QFutureWatcher<void> &cacheUpdateOf(const MetadataJob &job);

} // namespace

// A cancel that reaches the metadata job while its cache update still runs on
// a pool thread: by a signal, as a user's Ctrl+C or a SIGTERM brings it, or
// by a cancel posted from another thread. The moment is random within the
// update, and the round is repeated so that some land inside it: at least
// one must reach the job while the update still runs.
class tst_CacheInterrupts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QSet<Repository> m_repositories;

    // The cache's folders and its manifest agree, and nobody holds its lock.
    static QString cacheInconsistency(const QString &cache)
    {
        if (QFile::exists(cache + "/cache.lock"))
            return "cache.lock left behind";
        QFile file(cache + "/manifest.json");
        if (!file.open(QIODevice::ReadOnly))
            return QDir(cache).exists() && !QDir(cache).isEmpty() ? "items without a manifest" : QString();
        QStringList listed;
        const QJsonArray items = QJsonDocument::fromJson(file.readAll()).object().value("items").toArray();
        for (const QJsonValue &item : items)
            listed.append(item.toString());
        listed.sort();
        QStringList folders = QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.sort();
        if (listed != folders)
            return "manifest lists " + listed.join(' ') + ", folders are " + folders.join(' ');
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        qputenv("TMPDIR", m_root.filePath("tmp").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_root.filePath("tmp")));
        QVERIFY(InterruptSignalHandler::catchSignals());
        // Several repositories, so that the update has several items to move.
        for (int i = 0; i < 8; ++i) {
            RepositoryPackage package;
            package.name = QString("p%1").arg(i);
            package.displayName = package.name;
            package.scriptFile = "installscript.qs";
            package.scriptText = "function Component() {}";
            package.archives.first().files = { { "share/" + package.name, "x", 0644, {} } };
            RepositorySpec spec;
            spec.packages = { package };
            const QString directory = m_root.filePath(QString("repo%1").arg(i));
            QString error;
            QVERIFY2(RepositoryBuilder::write(spec, directory, &error), qPrintable(error));
            Repository repository(QUrl::fromLocalFile(directory), true, false);
            repository.setXmlChecksum(RepositoryBuilder::sha1Hex(directory + "/Updates.xml").toLower());
            m_repositories.insert(repository);
        }
    }

    void cancelWhileTheCacheIsUpdated_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("SIGTERM, persistent cache") << true << true;
        QTest::newRow("SIGTERM, cache cleared at exit") << true << false;
        QTest::newRow("cancel from another thread") << false << true;
    }

    void cancelWhileTheCacheIsUpdated()
    {
        QFETCH(bool, bySignal);
        QFETCH(bool, persistent);
        int canceled = 0;
        int landedInside = 0;
        const int rounds = 40;
        for (int round = 0; round < rounds; ++round) {
            const QString cache = m_root.filePath(QString("%1-%2/cache").arg(QTest::currentDataTag()).arg(round));
            std::thread canceler;
            {
                PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>());
                core.settings().setLocalCachePath(cache);
                core.settings().setPersistentLocalCache(persistent);
                core.settings().setDefaultRepositories(m_repositories);
                PackageManagerCorePrivate *engine = engineOf(core);
                // Whether the cancel reached the job while its update ran.
                bool inside = false;
                const auto noteWhereItLands = [&inside, engine]() {
                    inside = cacheUpdateOf(engine->m_metadataJob).isRunning();
                };
                InterruptSignalHandler handler;
                connect(&handler, &InterruptSignalHandler::received, &core,
                        [&handler, &core, noteWhereItLands]() {
                    noteWhereItLands();
                    handler.stopCore(&core);
                });
                connect(&core, &PackageManagerCore::metaJobInfoMessage, &core,
                        [&](const QString &text) {
                    if (!text.startsWith("Updating local cache") || canceler.joinable())
                        return;
                    const int delayUs = QRandomGenerator::global()->bounded(1500);
                    canceler = std::thread([&core, bySignal, delayUs, noteWhereItLands]() {
                        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                        if (bySignal) {
                            ::kill(::getpid(), SIGTERM);
                            return;
                        }
                        QMetaObject::invokeMethod(&core, [&core, noteWhereItLands]() {
                            noteWhereItLands();
                            core.setCanceled();
                        }, Qt::QueuedConnection);
                    });
                });
                const bool fetched = engine->fetchMetaInformationFromRepositories(PlainRepositories);
                if (!fetched) {
                    QCOMPARE(core.status(), int(PackageManagerCore::Canceled));
                    ++canceled;
                }
                if (inside) {
                    QVERIFY2(!fetched, qPrintable(QString("round %1: a cancel inside the update "
                                                          "let the fetch succeed").arg(round)));
                    ++landedInside;
                }
                QVERIFY2(canceler.joinable(), "the cache update never started");
                canceler.join();
                // A signal that came after the fetch is read here, not in the next round.
                QCoreApplication::processEvents();
                handler.readPending();
                QCoreApplication::processEvents();
            }
            const QString inconsistency = cacheInconsistency(cache);
            QVERIFY2(inconsistency.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(inconsistency)));
        }
        qInfo("%d of %d rounds canceled the fetch, %d inside the cache update", canceled, rounds,
              landedInside);
        QVERIFY2(landedInside > 0, "no cancel landed inside the cache update");
    }
};

QTEST_GUILESS_MAIN(tst_CacheInterrupts)
#include "tst_cacheinterrupts.moc"
