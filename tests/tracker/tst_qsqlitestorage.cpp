/*
 * Tests the plain, zlib and zstd event storages over SQLite, first through their common interface
 * and then by looking into the file. The file is read by a second connection, and the compressed
 * rows are compared with the output of direct zlib and zstd calls. Events are numbered so that a
 * row's id tells which bytes it must hold. An open storage uses the connection named "storage", so
 * a test destroys one storage before it opens the next. Destroying it also commits the adds still
 * pending, which the checks on the file depend on.
 */
#include "qsqlitestorage.h"
#include "qsqlitezlibstorage.h"
#include "qsqlitezstdstorage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

#include <zdict.h>
#include <zlib.h>
#include <zstd.h>

namespace {

enum class Kind { Plain, Zlib, Zstd };

// The names serve as data tags and, for zlib and zstd, are also the value stored under
// 'compression', which mixedFiles() compares with them.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::Zlib: return "zlib";
    case Kind::Zstd: return "zstd";
    }
    return "";
}

// The storage is returned closed, so the caller must call open(). The size is the number of events
// to keep, where 0 means no limit; see the rows of operations_data().
std::unique_ptr<QSQLiteStorage> makeStorage(Kind kind, const QString &path, int size)
{
    switch (kind) {
    case Kind::Plain: return std::make_unique<QSQLiteStorage>(path, size);
    case Kind::Zlib: return std::make_unique<QSQLiteZlibStorage>(path, size);
    case Kind::Zstd: return std::make_unique<QSQLiteZstdStorage>(path, size);
    }
    return nullptr;
}

// A screen view as the reporter sends it, about 600 bytes, all of one length;
// the number varies its ids and times.
QByteArray sampleEvent(int number)
{
    // Padded to six digits, 7 becoming "000007", so that events up to 999999 have the same length.
    // zlibStreams() needs this to cut a dictionary back into events.
    const QString n = QString::number(number).rightJustified(6, QLatin1Char('0'));
    const QJsonObject screen {
        { QStringLiteral("name"), QStringLiteral("ComponentSelectionPage") },
        { QStringLiteral("id"), QStringLiteral("a1b2c3d4-%1-4f00-8000-000000000000").arg(n) },
        { QStringLiteral("type"), QStringLiteral("page") },
        { QStringLiteral("previousName"), QStringLiteral("TargetDirectoryPage") },
    };
    const QJsonObject payload {
        { QStringLiteral("schema"),
          QStringLiteral("schema:example.tracker/unstructured_event/jsonschema/1-0-0") },
        { QStringLiteral("data"),
          QJsonObject { { QStringLiteral("schema"),
                          QStringLiteral("schema:example.tracker.installer/screen_view/jsonschema/1-0-0") },
                        { QStringLiteral("data"), screen } } },
    };
    // QJsonObject keeps its keys sorted, so the same number gives the same bytes at each call and
    // tests can compare whole events. The payload goes in as a string of JSON, not as a nested
    // object.
    const QJsonObject event {
        { QStringLiteral("e"), QStringLiteral("ue") },
        { QStringLiteral("eid"), QStringLiteral("3f0c2a4e-%1-4d6b-9a51-7c2e11b0a9d4").arg(n) },
        { QStringLiteral("dtm"), QStringLiteral("1765970%1").arg(n) },
        { QStringLiteral("stm"), QStringLiteral("1765970%1").arg(n) },
        { QStringLiteral("tv"), QStringLiteral("qt-0.1.0") },
        { QStringLiteral("p"), QStringLiteral("app") },
        { QStringLiteral("aid"), QStringLiteral("installer") },
        { QStringLiteral("uid"), QStringLiteral("8d2b6a0e-5c1f-4e3a-b7d9-0f4c2e6a1b38") },
        { QStringLiteral("ue_pr"), QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)) },
    };
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// A second connection to the same file, to see what is stored.
class RawFile
{
public:
    explicit RawFile(const QString &path)
    {
        // The counter gives each object a connection name of its own; adding a connection under a
        // name in use would replace the other one.
        m_name = QStringLiteral("raw%1").arg(++s_count);
        // The handle is local, so none is left when the destructor removes the connection. Qt
        // warns about a connection that is removed while still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        database.setDatabaseName(path);
        database.open();
    }
    ~RawFile() { QSqlDatabase::removeDatabase(m_name); }

    // Returns the first column of the first row. A failed statement and an empty result both give
    // an invalid QVariant, which callers read as 0 or as an empty byte array.
    QVariant value(const QString &statement, const QVariantList &values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(statement);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec() || !query.next())
            return QVariant();
        return query.value(0);
    }

    // The bytes as they are in the file, still compressed if the storage compressed them.
    QByteArray blob(quint64 id) const
    {
        return value(QStringLiteral("SELECT data FROM events WHERE id = ?"), { id }).toByteArray();
    }
    // Changes the file behind the storage's back; zstdFrames() uses it while no storage is open.
    bool exec(const QString &statement, const QVariantList &values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(statement);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        return query.exec();
    }
    // Sees committed rows alone, because it reads through another connection than the storage.
    // groupedCommits() is built on that difference.
    int count() const { return value(QStringLiteral("SELECT COUNT(*) FROM events")).toInt(); }

private:
    static int s_count;
    QString m_name;
};
int RawFile::s_count = 0;

// Compresses in one step to a raw deflate stream, for comparison with a stored row. An empty
// result means that the stream was not finished.
QByteArray rawDeflate(const QByteArray &data, const QByteArray &dictionary)
{
    z_stream stream {};
    // Negative window bits ask for a raw stream without zlib header and checksum; 11 gives a
    // window of 2048 bytes. Of a longer dictionary only the tail within that window can be used.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -11, 8, Z_DEFAULT_STRATEGY);
    // Must come before the first deflate() call. An empty dictionary has no effect, which
    // zlibStreams() uses for the rows stored before there was one.
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.constData()),
                         uInt(dictionary.size()));
    // deflateBound() gives the worst case for this stream, so a single call with Z_FINISH has
    // enough room to end it.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    // The cast is there for the type of next_in; zlib does not write to its input.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? int(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

QByteArray rawInflate(const QByteArray &data, const QByteArray &dictionary)
{
    z_stream stream {};
    inflateInit2(&stream, -11);
    // A raw stream has no header that could ask for a dictionary, so it is set before any input is
    // read. It has to be the one used for compressing.
    inflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary.constData()),
                         uInt(dictionary.size()));
    // Room for 1 MiB, far more than a sample event needs. A stream that does not end within it
    // gives an empty result.
    QByteArray out(1 << 20, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? int(stream.total_out) : 0);
    inflateEnd(&stream);
    return out;
}

QList<quint64> ids(const QList<QOvaloStorage::EventData> &events)
{
    QList<quint64> list;
    for (const auto &event : events)
        list.append(event.id);
    return list;
}

// Both ends are included, and nothing is added when last is below first, as with moreAdds at 0. A
// failed QVERIFY leaves this helper but not the calling test, which goes on and is still reported
// as failed.
void addEvents(QOvaloStorage *storage, int first, int last)
{
    for (int i = first; i <= last; ++i)
        QVERIFY(storage->add(sampleEvent(i)));
}

// Every stored event reads back as it was added, sampleEvent(id).
void verifyReadBack(QOvaloStorage *storage, int count)
{
    // Asks for ten more than expected, so that surplus rows show up in the size instead of being
    // cut off by the limit.
    const QList<QOvaloStorage::EventData> events = storage->get(count + 10, 0);
    QCOMPARE(events.size(), count);
    // This holds as long as the table was empty at the start and event 1 was added first, so that
    // ids and sample numbers run together.
    for (const auto &stored : events)
        QCOMPARE(stored.data, sampleEvent(int(stored.id)));
}

// Each call replaces the rules set before. Debug is switched on just around an open() whose
// "dictionary loaded" line is expected, and info stays on in both cases because several tests wait
// for info lines.
void enableStorageDebug(bool enable)
{
    QLoggingCategory::setFilterRules(enable ? QStringLiteral("qt.ovalo.storage=true")
                                            : QStringLiteral("qt.ovalo.storage.info=true"));
}

} // namespace

// Lets Kind be stored in a QVariant, as test data columns do. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Kind)

class tst_QSQLiteStorage : public QObject
{
    Q_OBJECT

private:
    // Removed with its files when the test object goes.
    QTemporaryDir m_dir;
    QString m_path;

    // Adds the same case once for each kind, tagged for example "zlib keeps the newest", or just
    // "zlib" when the name is empty. The kind is filled in first, so it must be the first column;
    // fill adds the values of the others in column order.
    static void addKindRows(const char *name, const std::function<void(QTestData &)> &fill)
    {
        for (const Kind kind : { Kind::Plain, Kind::Zlib, Kind::Zstd }) {
            QTestData &row = *name ? QTest::addRow("%s %s", kindName(kind), name)
                                   : QTest::addRow("%s", kindName(kind));
            fill(row << kind);
        }
    }

private Q_SLOTS:
    void init()
    {
        // Makes the path from the row's tag, so "zlib keeps the newest" gives
        // zlib_keeps_the_newest.db. A function without data rows uses its own name.
        m_path = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()
                                                               ? QString::fromLatin1(QTest::currentDataTag())
                                                                     .replace(QLatin1Char(' '), QLatin1Char('_'))
                                                               : QLatin1String(QTest::currentTestFunction())));
        // The tag "plain" occurs in both removal() and largeEvent(), so a file may be left from
        // before. The write-ahead log and its index go too, as they belong to the old database.
        for (const char *suffix : { "", "-wal", "-shm" })
            QFile::remove(m_path + QLatin1String(suffix));
    }

    // A case opens a storage with size, makes adds, reopens it with reopenSize unless that is -1,
    // and makes moreAdds. The result of get(limit, offset) must then have the expected ids, and
    // trigger tells whether the cleanup trigger must exist.
    void operations_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("adds");
        QTest::addColumn<int>("reopenSize");
        QTest::addColumn<int>("moreAdds");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QList<quint64>>("expected");
        QTest::addColumn<bool>("trigger");

        // Five adds at size 3 push out 1 and 2.
        addKindRows("keeps the newest", [](QTestData &row) {
            row << 3 << 5 << -1 << 0 << qint64(10) << qint64(0) << QList<quint64> { 3, 4, 5 } << true;
        });
        // The first storage creates the trigger. The reopening with 0 must remove it, or the five
        // adds would be cut to three.
        addKindRows("size 0 drops the trigger", [](QTestData &row) {
            row << 3 << 0 << 0 << 5 << qint64(10) << qint64(0) << QList<quint64> { 1, 2, 3, 4, 5 } << false;
        });
        // Of the ids 1 to 4, offset 1 skips the first and limit 2 takes the next two.
        addKindRows("limit and offset", [](QTestData &row) {
            row << 0 << 4 << -1 << 0 << qint64(2) << qint64(1) << QList<quint64> { 2, 3 } << false;
        });
        // Five events are there when the size falls from 10 to 2. The sixth add then trims them to
        // 5 and 6.
        addKindRows("a lower size trims at the next insert", [](QTestData &row) {
            row << 10 << 5 << 2 << 1 << qint64(10) << qint64(0) << QList<quint64> { 5, 6 } << true;
        });
    }

    void operations()
    {
        QFETCH(Kind, kind);
        QFETCH(int, size);
        QFETCH(int, adds);
        QFETCH(int, reopenSize);
        QFETCH(int, moreAdds);
        QFETCH(qint64, limit);
        QFETCH(qint64, offset);
        QFETCH(QList<quint64>, expected);
        QFETCH(bool, trigger);

        auto storage = makeStorage(kind, m_path, size);
        QVERIFY(storage->open());
        addEvents(storage.get(), 1, adds);
        if (reopenSize >= 0) {
            // The old storage must be gone before the new one exists. A plain assignment would
            // create the new one first, while the old still held the connection.
            storage.reset();
            storage = makeStorage(kind, m_path, reopenSize);
            QVERIFY(storage->open());
            // Opening with a lower size does not trim by itself: in the last case the size is 2
            // and still five events are counted here.
            QCOMPARE(storage->size(), quint64(adds));
        }
        const RawFile raw(m_path);
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                          "AND name = 'events_cleanup'")).toInt(), trigger ? 1 : 0);
        // Goes on with the next number, so that ids and sample numbers still match after the
        // reopening.
        addEvents(storage.get(), adds + 1, adds + moreAdds);
        const QList<QOvaloStorage::EventData> events = storage->get(limit, offset);
        QCOMPARE(ids(events), expected);
        for (const auto &stored : events)
            QCOMPARE(stored.data, sampleEvent(int(stored.id)));
    }

    void removal_data()
    {
        QTest::addColumn<Kind>("kind");
        addKindRows("", [](QTestData &) {});
    }

    void removal()
    {
        QFETCH(Kind, kind);
        auto storage = makeStorage(kind, m_path, 0);
        QVERIFY(storage->open());
        addEvents(storage.get(), 1, 5);
        QSet<quint64> batch;
        // Takes the ids 1 and 2, the oldest two, which leaves 3, 4 and 5 after the removal.
        for (const auto &stored : storage->get(2, 0))
            batch.insert(stored.id);
        QVERIFY(storage->remove(batch));
        QCOMPARE(storage->size(), quint64(3));
        // The cast picks the overload for a single id.
        QVERIFY(storage->remove(quint64(4)));
        QCOMPARE(ids(storage->get(10, 0)), QList<quint64>({ 3, 5 }));

        // Must be announced before the call. Qt Test also fails the function if the message does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to remove events:")));
        // An empty set is refused with a warning, and the two events left stay in place.
        QVERIFY(!storage->remove(QSet<quint64>()));
        QCOMPARE(storage->size(), quint64(2));
        QVERIFY(storage->removeAll());
        QCOMPARE(storage->size(), quint64(0));
    }

    void largeEvent_data()
    {
        QTest::addColumn<Kind>("kind");
        addKindRows("", [](QTestData &) {});
    }

    // Random bytes do not shrink: the buffers must hold them whole.
    void largeEvent()
    {
        QFETCH(Kind, kind);
        QByteArray data(1 << 20, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run.
        QRandomGenerator generator(42);
        // Fills in units of four bytes, 262144 of them for 1 MiB, so the size has to be a multiple
        // of four.
        generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
        auto storage = makeStorage(kind, m_path, 0);
        QVERIFY(storage->open());
        QVERIFY(storage->add(data));
        // A small event after the large one shows that nothing of the large one stays behind in
        // its data.
        QVERIFY(storage->add(sampleEvent(2)));
        const QList<QOvaloStorage::EventData> events = storage->get(10, 0);
        QCOMPARE(events.size(), 2);
        QVERIFY(events.at(0).data == data);
        QCOMPARE(events.at(1).data, sampleEvent(2));
    }

    void openFailures_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("underFile");
        QTest::addColumn<QString>("warning");
        addKindRows("not a database", [](QTestData &row) {
            // SQLite reads the header when a statement first needs it, not on opening. So the open
            // succeeds and the failure appears when the table is created.
            row << QByteArray("this is no database, just text that is long enough to be a header. ").repeated(20)
                << false << "^Failed to create events table:";
        });
        addKindRows("path under a regular file", [](QTestData &row) {
            row << QByteArray("a file") << true << "^Failed to open the storage at";
        });
    }

    void openFailures()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, underFile);
        QFETCH(QString, warning);
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // With underFile the path treats the regular file as a directory, so no database can be
        // opened or created there.
        const QString path = underFile ? m_path + QStringLiteral("/OvaloTracker.db") : m_path;
        auto storage = makeStorage(kind, path, 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!storage->open());
        // A storage that failed to open can still be asked for its size and answers 0.
        QCOMPARE(storage->size(), quint64(0));
    }

    // Adds are committed after a hundred, at the next turn of the event
    // loop and when the storage goes; a reader of the file sees them then.
    void groupedCommits()
    {
        auto storage = makeStorage(Kind::Plain, m_path, 0);
        QVERIFY(storage->open());
        {
            // The synchronous setting belongs to a connection, so it is read on the storage's own
            // and not through RawFile. The block ends the query before storage.reset() removes
            // that connection.
            QSqlQuery pragma(QSqlDatabase::database(QStringLiteral("storage")));
            QVERIFY(pragma.exec(QStringLiteral("PRAGMA synchronous")) && pragma.next());
            // SQLite's number for NORMAL.
            QCOMPARE(pragma.value(0).toInt(), 1);
            QVERIFY(pragma.exec(QStringLiteral("PRAGMA journal_mode")) && pragma.next());
            // In this mode a reader is not blocked by an open write transaction, so raw can count
            // rows while adds are pending.
            QCOMPARE(pragma.value(0).toString(), QStringLiteral("wal"));
        }

        const RawFile raw(m_path);
        addEvents(storage.get(), 1, 99);
        // The 99 adds wait in an open transaction: the other connection sees none of them, while
        // the storage counts its own.
        QCOMPARE(raw.count(), 0);
        QCOMPARE(storage->size(), quint64(99));
        // The hundredth add completes the group and commits it; the three after it start a new
        // one.
        QVERIFY(storage->add(sampleEvent(100)));
        QCOMPARE(raw.count(), 100);
        addEvents(storage.get(), 101, 103);
        QCOMPARE(raw.count(), 100);
        // One turn of the event loop commits a group that is not full.
        QCoreApplication::processEvents();
        QCOMPARE(raw.count(), 103);
        // A removal is committed at once, with the adds before it.
        QVERIFY(storage->add(sampleEvent(104)));
        QVERIFY(storage->remove(quint64(1)));
        // 103 rows plus event 104 less event 1 gives 103 again. Had the add stayed pending, 102
        // would be seen.
        QCOMPARE(raw.count(), 103);
        QVERIFY(storage->add(sampleEvent(105)));
        storage.reset();
        // Event 105 was pending when the storage was destroyed, and the destruction committed it.
        QCOMPARE(raw.count(), 104);
    }

    void zlibStreams()
    {
        auto storage = makeStorage(Kind::Zlib, m_path, 0);
        QVERIFY(storage->open());
        // These hundred are stored without a dictionary. The next add finds enough events to build
        // one and is the first to use it.
        addEvents(storage.get(), 1, 100);
        QTest::ignoreMessage(QtInfoMsg, "Creating Zlib dictionary from 8 samples out of 100 events");
        QVERIFY(storage->add(sampleEvent(101)));
        // Commits event 101 and the dictionary's row, so that the second connection can read them.
        storage.reset();

        const RawFile raw(m_path);
        QCOMPARE(raw.value(QStringLiteral("SELECT value FROM configuration WHERE item = 'compression'"))
                     .toByteArray(), QByteArray("zlib"));
        const QByteArray dictionary =
            raw.value(QStringLiteral("SELECT value FROM configuration WHERE item = 'zlib_dictionary'"))
                .toByteArray();
        // Eight stored events, one after the other.
        const int length = sampleEvent(1).size();
        // The dictionary is the plain text of eight events without separators, which can be cut
        // apart because they are equally long.
        QCOMPARE(dictionary.size(), 8 * length);
        for (int i = 0; i < 8; ++i) {
            const QByteArray sample = dictionary.mid(i * length, length);
            // Which events were picked is not known beforehand, so the number is read from the
            // sample itself. In "eid" it follows eight characters and a hyphen, so it starts at
            // index 9 and has six digits.
            const QString id = QJsonDocument::fromJson(sample).object().value(QLatin1String("eid")).toString();
            QCOMPARE(sample, sampleEvent(id.mid(9, 6).toInt()));
        }
        // Raw deflate streams with the defaults, the dictionary preset once
        // there is one.
        QCOMPARE(raw.blob(1), rawDeflate(sampleEvent(1), QByteArray()));
        QCOMPARE(raw.blob(101), rawDeflate(sampleEvent(101), dictionary));
        // The dictionary has to pay off: the row written with it takes less than a third of the
        // space of the one without.
        QVERIFY(raw.blob(101).size() < raw.blob(1).size() / 3);
        QCOMPARE(rawInflate(raw.blob(101), dictionary), sampleEvent(101));

        storage = makeStorage(Kind::Zlib, m_path, 0);
        enableStorageDebug(true);
        // The dictionary now comes from the file. Without it the row of event 101 could not be
        // read back.
        QTest::ignoreMessage(QtDebugMsg, "Zlib dictionary loaded");
        QVERIFY(storage->open());
        enableStorageDebug(false);
        // Covers both sorts of rows, 1 to 100 without the dictionary and 101 with it.
        verifyReadBack(storage.get(), 101);
    }

    void zstdFrames()
    {
        auto storage = makeStorage(Kind::Zstd, m_path, 0);
        QVERIFY(storage->open());
        addEvents(storage.get(), 1, 100);
        // The samples are equally long, so one length times 100 is the total the log line reports
        // in units of 1024 bytes.
        const qsizetype total = 100 * sampleEvent(1).size();
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Training Zstd with 100 samples ( %1 kb ) of event data")
                                                       .arg(total / 1024)));
        // The add that finds a hundred events stored trains the dictionary and then uses it for
        // its own event.
        QVERIFY(storage->add(sampleEvent(101)));
        verifyReadBack(storage.get(), 101);
        storage.reset();

        const RawFile raw(m_path);
        QCOMPARE(raw.value(QStringLiteral("SELECT value FROM configuration WHERE item = 'compression'"))
                     .toByteArray(), QByteArray("zstd"));
        const QByteArray dictionary =
            raw.value(QStringLiteral("SELECT value FROM configuration WHERE item = 'zstd_dictionary'"))
                .toByteArray();
        QVERIFY(!dictionary.isEmpty());
        // The dictionary may take up to a tenth of the sample bytes it was trained from.
        QVERIFY(dictionary.size() <= qsizetype(total * 0.1));
        // A trained dictionary carries an id in its header; 0 would mean that the bytes are not in
        // zstd's dictionary format.
        const unsigned dictionaryId = ZDICT_getDictID(dictionary.constData(), size_t(dictionary.size()));
        QVERIFY(dictionaryId != 0);

        for (const int id : { 1, 101 }) {
            const QByteArray frame = raw.blob(quint64(id));
            // The frame header states the uncompressed size, so a reader can size its buffer from
            // the frame alone.
            QCOMPARE(ZSTD_getFrameContentSize(frame.constData(), size_t(frame.size())),
                     (unsigned long long)sampleEvent(id).size());
            // Row 1 was written before the training and names no dictionary, which reads as 0. Row
            // 101 names the stored one.
            QCOMPARE(ZSTD_getDictID_fromFrame(frame.constData(), size_t(frame.size())),
                     id == 1 ? 0u : dictionaryId);
            // The checksum flag of the frame header's descriptor, after the magic number.
            QCOMPARE(frame.at(4) & 0x04, 0);
        }
        // Level 5 with the stored dictionary gives the same frame.
        ZSTD_CDict *cdict = ZSTD_createCDict(dictionary.constData(), size_t(dictionary.size()), 5);
        ZSTD_CCtx *context = ZSTD_createCCtx();
        QByteArray expected(int(ZSTD_compressBound(size_t(sampleEvent(101).size()))), Qt::Uninitialized);
        expected.resize(int(ZSTD_compress_usingCDict(context, expected.data(), size_t(expected.size()),
                                                     sampleEvent(101).constData(), size_t(sampleEvent(101).size()), cdict)));
        ZSTD_freeCCtx(context);
        ZSTD_freeCDict(cdict);
        QCOMPARE(raw.blob(101), expected);

        // Plain bytes read back as they are.
        QVERIFY(raw.exec(QStringLiteral("INSERT INTO events(data) VALUES(?)"), { QByteArray("plain") }));
        storage = makeStorage(Kind::Zstd, m_path, 0);
        enableStorageDebug(true);
        QTest::ignoreMessage(QtDebugMsg, "Zstd dictionary loaded");
        QVERIFY(storage->open());
        enableStorageDebug(false);
        // Comes for the plain row, which is no zstd frame. The read does not fail for it but hands
        // the stored bytes back.
        QTest::ignoreMessage(QtInfoMsg, "Zstd uncompression failed");
        const QList<QOvaloStorage::EventData> events = storage->get(200, 0);
        QCOMPARE(events.size(), 102);
        QCOMPARE(events.last().data, QByteArray("plain"));
        for (int i = 0; i < 101; ++i)
            QCOMPARE(events.at(i).data, sampleEvent(i + 1));
    }

    // Samples too small to train from: the training is tried again at the
    // next add, and the events are kept all the same.
    void zstdTrainingFailure()
    {
        auto storage = makeStorage(Kind::Zstd, m_path, 0);
        QVERIFY(storage->open());
        for (int i = 0; i < 100; ++i)
            QVERIFY(storage->add("{}"));
        // Adds 101 and 102 both try the training and fail. Each must still return true and keep
        // its event.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Training Zstd with")));
            QTest::ignoreMessage(QtWarningMsg, "Failed to train Zstd dictionary");
            QVERIFY(storage->add("{}"));
        }
        QCOMPARE(storage->size(), quint64(102));
        // Offset 101 is the last of the 102 events. value(0) gives a default entry if the list is
        // empty, so the comparison fails instead of reading past the end.
        QCOMPARE(storage->get(1, 101).value(0).data, QByteArray("{}"));
    }

    // A file opened by another kind takes its name; the rows stay as stored.
    void mixedFiles()
    {
        auto storage = makeStorage(Kind::Plain, m_path, 0);
        QVERIFY(storage->open());
        addEvents(storage.get(), 1, 2);
        storage.reset();
        // The connection has to go with the storage, or the next one would meet a name already in
        // use.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("storage")));
        const RawFile raw(m_path);
        // Plain comes last, after zstd has left its name in the file, to show that the entry is
        // taken out again.
        for (const Kind kind : { Kind::Zlib, Kind::Zstd, Kind::Plain }) {
            storage = makeStorage(kind, m_path, 0);
            QVERIFY(storage->open());
            // For the plain kind no row is found, and value() then gives an empty array.
            QCOMPARE(raw.value(QStringLiteral("SELECT value FROM configuration WHERE item = 'compression'"))
                         .toByteArray(),
                     kind == Kind::Plain ? QByteArray() : QByteArray(kindName(kind)));
            storage.reset();
            // Read after each opening: the rows written by the plain storage are not compressed
            // later on.
            QCOMPARE(raw.blob(1), sampleEvent(1));
            QCOMPARE(raw.blob(2), sampleEvent(2));
        }
    }
};

int main(int argc, char *argv[])
{
    // groupedCommits() needs the application object for its turn of the event loop.
    QCoreApplication app(argc, argv);
    enableStorageDebug(false);
    tst_QSQLiteStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qsqlitestorage.moc"
