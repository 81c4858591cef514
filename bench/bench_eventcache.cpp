// Adding events to the tracker's event cache, against the sqlite3 C API doing
// the same inserts on the same filesystem: write-ahead journal, full auto
// vacuum, SQLite's default syncing, one transaction per hundred events.
// Pairs alternate, each run on a fresh file. Also printed, without a peer:
// the compressing caches and a cache that keeps the newest 1,000 events.
//   BENCH_RUNS    pairs (default 3)
//   BENCH_EVENTS  events per run (default 100000)

#include "benchutils.h"
#include "qsqlitestorage.h"
#include "qsqlitezlibstorage.h"
#include "qsqlitezstdstorage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// About 500 bytes, like a screen view; ids and times vary.
QByteArray screenView(int number)
{
    const QByteArray n = QByteArray::number(number).rightJustified(8, '0');
    return "{\"e\":\"ue\",\"eid\":\"3f0c2a4e-" + n + "-4d6b-9a51-7c2e11b0\",\"dtm\":\"17659" + n
        + "\",\"stm\":\"17659" + n + "\",\"tv\":\"qt-0.1.0\",\"p\":\"app\",\"aid\":\"installer\","
          "\"uid\":\"8d2b6a0e-5c1f-4e3a-b7d9-0f4c2e6a1b38\",\"ue_pr\":\"{\\\"schema\\\":\\\"schema:example."
          "tracker/unstructured_event/jsonschema/1-0-0\\\",\\\"data\\\":{\\\"schema\\\":\\\"schema:"
          "example.tracker.installer/screen_view/jsonschema/1-0-0\\\",\\\"data\\\":{\\\"name\\\":\\\""
          "ComponentSelectionPage\\\",\\\"id\\\":\\\"a1b2c3d4-" + n
        + "-4f00-8000\\\",\\\"type\\\":\\\"page\\\",\\\"previousName\\\":\\\"TargetDirectoryPage\\\"}}}\"}";
}

double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Bench::Run measure(const std::function<bool()> &work)
{
    Bench::Run run;
    const double wall = Bench::nowMs();
    const double cpu = cpuMs();
    run.ok = work();
    run.wallMs = Bench::nowMs() - wall;
    run.cpuMs = cpuMs() - cpu;
    return run;
}

template<typename Storage>
bool addThroughStorage(const QString &path, int size, int events)
{
    auto storage = std::make_unique<Storage>(path, size);
    if (!storage->open())
        return false;
    for (int i = 0; i < events; ++i) {
        if (!storage->add(screenView(i)))
            return false;
    }
    // The last adds are committed as the storage goes.
    storage.reset();
    return true;
}

bool addThroughSqlite(const QString &path, int events)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const char *setup = "PRAGMA journal_mode=WAL; PRAGMA auto_vacuum=full; VACUUM;"
                        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, data BLOB);";
    bool ok = sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO events(data) VALUES(?)", -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < events; ++i) {
        if (i % 100 == 0)
            ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        const QByteArray data = screenView(i);
        sqlite3_bind_blob(insert, 1, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (i % 100 == 99 || i == events - 1)
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = Bench::runsFromEnvironment(3);
    const int fromEnvironment = qEnvironmentVariableIntValue("BENCH_EVENTS");
    const int events = fromEnvironment > 0 ? fromEnvironment : 100000;
    QTemporaryDir dir;
    int file = 0;
    const auto freshPath = [&dir, &file] {
        return dir.filePath(QStringLiteral("cache%1.db").arg(++file));
    };

    Bench::Pairs pairs;
    for (int i = 0; i < runs; ++i) {
        const Bench::Run ours = measure([&] { return addThroughStorage<QSQLiteStorage>(freshPath(), 0, events); });
        const Bench::Run peer = measure([&] { return addThroughSqlite(freshPath(), events); });
        pairs.add(ours, peer);
    }
    Bench::print(QStringLiteral("eventcache_events"), events, "events");
    pairs.printTime(QStringLiteral("eventcache_add"), QStringLiteral("sqlite3"));
    pairs.printCpu(QStringLiteral("eventcache_add"), QStringLiteral("sqlite3"));

    const auto printMedian = [&](const char *name, const std::function<bool()> &work) {
        QList<double> times;
        bool ok = true;
        for (int i = 0; i < runs; ++i) {
            const Bench::Run run = measure(work);
            ok = ok && run.ok;
            times.append(run.wallMs);
        }
        Bench::print(QLatin1String(name), ok ? Bench::median(times) : -1, "ms");
    };
    printMedian("eventcache_add_zlib", [&] { return addThroughStorage<QSQLiteZlibStorage>(freshPath(), 0, events); });
    printMedian("eventcache_add_zstd", [&] { return addThroughStorage<QSQLiteZstdStorage>(freshPath(), 0, events); });
    printMedian("eventcache_add_keep1000", [&] { return addThroughStorage<QSQLiteStorage>(freshPath(), 1000, events); });
    return pairs.ok ? 0 : 1;
}
