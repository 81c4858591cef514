#include "autprocess.h"
#include "stdoutcapture.h"
#include "tarnelinterface.h"

#include <QtTest/QtTest>

#include <cstdio>

#include <unistd.h>

using Wexel::AUTProcess;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void appendFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
}

// A stat line whose command name holds a blank and ")".
QByteArray statLine(const QByteArray &name, int user, int system, int start)
{
    QByteArray line = "4711 (" + name + ") S";
    for (int field = 4; field <= 30; ++field) {
        const int value = field == 14 ? user : field == 15 ? system : field == 22 ? start : field;
        line += ' ' + QByteArray::number(value);
    }
    return line + '\n';
}

const char *called = nullptr;
const char *calledWith = nullptr;
void recordSave() { called = "save"; }
void recordTestName(const char *name)
{
    called = "testname";
    calledWith = name;
}
const char *fixedFilename() { return "cov.csmes"; }
}

class tst_AUTProcess : public QObject
{
    Q_OBJECT

private slots:
    void statFields_data();
    void statFields();
    void residentBytes_data();
    void residentBytes();
    void timesFromProcFiles();
    void ownProcessUnderAnOddName();
    void capturedOutput();
    void bufferedOutputIsFlushed();
    void coverageBridge();
};

void tst_AUTProcess::statFields_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("sleep");
    QTest::newRow("blank and parenthesis") << QByteArray("a b)x");
    QTest::newRow("only parentheses") << QByteArray(") ) (");
}

// Fields are counted after the name's last ")", whatever it holds.
void tst_AUTProcess::statFields()
{
    QFETCH(QByteArray, name);
    const QList<QByteArray> fields = AUTProcess::statFields(statLine(name, 150, 50, 250));
    QCOMPARE(fields.size(), 28);
    QCOMPARE(fields.at(0), QByteArray("S"));
    QCOMPARE(fields.at(14 - 3), QByteArray("150"));
    QCOMPARE(fields.at(22 - 3), QByteArray("250"));
    QVERIFY(AUTProcess::statFields("no name at all").isEmpty());
}

void tst_AUTProcess::residentBytes_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("2048 kB") << QByteArray("Name:\tx\nVmRSS:\t    2048 kB\nVmData: 9 kB\n") << qint64(2097152);
    QTest::newRow("no VmRSS line") << QByteArray("Name:\tx\nVmData: 9 kB\n") << qint64(0);
    QTest::newRow("not a number") << QByteArray("VmRSS: lots kB\n") << qint64(0);
}

void tst_AUTProcess::residentBytes()
{
    QFETCH(QByteArray, status);
    QTEST(AUTProcess::residentBytes(status), "bytes");
}

void tst_AUTProcess::timesFromProcFiles()
{
    QTemporaryDir proc;
    const long rate = ::sysconf(_SC_CLK_TCK);
    QVERIFY(rate > 0);
    writeFile(proc.filePath("self/stat"), statLine("a b)x", int(3 * rate), int(rate), int(2 * rate + rate / 2)));
    writeFile(proc.filePath("stat"), "cpu  1 2 3\nbtime 1000\nprocesses 5\n");
    writeFile(proc.filePath("self/status"), "VmRSS:\t 2048 kB\n");
    AUTProcess::setProcRoot(proc.path());
    AUTProcess::clearCachedTimes();
    AUTProcess process;
    QCOMPARE(process.startTime(), quint64(1002500));
    QCOMPARE(process.totalTime(), qint64(4000));
    QCOMPARE(process.usedMemory(), qint64(2097152));

    // The start time is read once; the processor time every time.
    writeFile(proc.filePath("self/stat"), statLine("a b)x", int(rate), 0, 0));
    writeFile(proc.filePath("stat"), "btime 5\n");
    QCOMPARE(process.startTime(), quint64(1002500));
    QCOMPARE(process.totalTime(), qint64(1000));

    // Too few fields, or no boot time: unknown, and nothing cached.
    AUTProcess::clearCachedTimes();
    writeFile(proc.filePath("self/stat"), "4711 (x) S 1 2 3\n");
    QCOMPARE(process.startTime(), quint64(0));
    QCOMPARE(process.totalTime(), qint64(-1));
    writeFile(proc.filePath("self/stat"), statLine("x", 1, 1, 100));
    writeFile(proc.filePath("stat"), "cpu 1\n");
    QCOMPARE(process.startTime(), quint64(0));
    QFile::remove(proc.filePath("self/status"));
    QCOMPARE(process.usedMemory(), qint64(-1));

    AUTProcess::setProcRoot(QStringLiteral("/proc"));
    AUTProcess::clearCachedTimes();
}

// The test binary, started under the name "a b)x", reads its own facts.
void tst_AUTProcess::ownProcessUnderAnOddName()
{
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("a b)x"));
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), odd));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QProcess child;
    child.start(odd, {QStringLiteral("--facts")});
    QVERIFY(child.waitForFinished(30000));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QList<QByteArray> facts = child.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(facts.size(), 4);
    QCOMPARE(facts.at(0), QByteArray("a b)x"));
    // The kernel counts the start in clock ticks: allow one tick and the
    // boot time's rounding to the second.
    const qint64 start = facts.at(1).toLongLong();
    QVERIFY2(start >= before - 1000 && start <= after + 10, facts.at(1).constData());
    QVERIFY(facts.at(2).toLongLong() >= 0);
    QVERIFY(facts.at(3).toLongLong() > 0);

    const QString tool = dir.filePath(QStringLiteral("tool.bin"));
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), tool));
    child.start(tool, {QStringLiteral("--facts")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardOutput().split('\n').value(0), QByteArray("tool.bin"));
}

void tst_AUTProcess::capturedOutput()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    writeFile(out, "before\n");
    qputenv("WEXEL_LOG_AUTSTDOUT_FILE", out.toUtf8());
    qputenv("WEXEL_LOG_AUTSTDERR_FILE", dir.filePath(QStringLiteral("missing.txt")).toUtf8());
    AUTProcess process;
    qunsetenv("WEXEL_LOG_AUTSTDOUT_FILE");
    qunsetenv("WEXEL_LOG_AUTSTDERR_FILE");

    QCOMPARE(process.readStdout(), QStringLiteral("before\n"));
    const QString nothing = process.readStdout();
    QVERIFY(!nothing.isNull());
    QVERIFY(nothing.isEmpty());
    // Long lines come in pieces; a zero byte ends its piece.
    const QByteArray longLine(10000, 'y');
    appendFile(out, longLine + "\nab\0cd\n" + QByteArray("tail", 4));
    QCOMPARE(process.readStdout(), QString::fromLatin1(longLine + "\nab" + "tail"));
    QVERIFY(process.readStderr().isNull());
    QVERIFY(process.readStderr().isNull());
}

// What the application still buffers reaches the captured file before it
// is read.
void tst_AUTProcess::bufferedOutputIsFlushed()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WEXEL_LOG_AUTSTDOUT_FILE"), out);
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(out);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--captured")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardError(), QByteArray("[pending]"));
}

void tst_AUTProcess::coverageBridge()
{
    TarnelInterface *tarnel = TarnelInterface::instance();
    QVERIFY(!tarnel->registered());
    QCOMPARE(TestSupport::captureStderr([&] { tarnel->save(); }),
             QByteArray("TarnelInterface: __tarnelprobe_save() is not set by AUT\n"));
    std::string name = "unset";
    QCOMPARE(TestSupport::captureStderr([&] { name = tarnel->get_filename(); }),
             QByteArray("TarnelInterface: __tarnelprobe_get_filename() is not set by AUT\n"));
    QCOMPARE(name, std::string());

    const TarnelInterface::entry_t empty[] = {{nullptr, nullptr}};
    registertarnel(empty, "empty");
    QVERIFY(tarnel->registered());
    QCOMPARE(TestSupport::captureStderr([&] { tarnel->clear(); }),
             QByteArray("TarnelInterface: __tarnelprobe_clear() is not set by AUT\n"));

    const TarnelInterface::entry_t table[] = {
        {"__tarnelprobe_save", recordSave},
        {"__tarnelprobe_nosuch", recordSave},
        {"__tarnelprobe_testname", reinterpret_cast<void (*)()>(recordTestName)},
        {"__TARNELPROBE_SAVE", recordSave},
        {"__tarnelprobe_get_filename", reinterpret_cast<void (*)()>(fixedFilename)},
        {nullptr, nullptr}};
    QCOMPARE(TestSupport::captureStderr([&] { registertarnel(table, "app"); }),
             QByteArray("TarnelInterface: Trying to register nonexisting function '__tarnelprobe_nosuch'\n"
                        "TarnelInterface: Trying to register nonexisting function '__TARNELPROBE_SAVE'\n"));
    tarnel->save();
    QCOMPARE(QByteArray(called), QByteArray("save"));
    tarnel->testname("t1");
    QCOMPARE(QByteArray(calledWith), QByteArray("t1"));
    QCOMPARE(tarnel->get_filename(), std::string("cov.csmes"));
    // A later table keeps what it does not name.
    registertarnel(empty, "again");
    QCOMPARE(tarnel->get_filename(), std::string("cov.csmes"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--facts") == 0) {
        AUTProcess process;
        // Some processor time to count.
        volatile quint64 sum = 0;
        for (quint64 i = 0; i < 20000000; ++i)
            sum = sum + i;
        std::printf("%s\n%llu\n%lld\n%lld\n", process.name().toLocal8Bit().constData(),
                    static_cast<unsigned long long>(process.startTime()),
                    static_cast<long long>(process.totalTime()), static_cast<long long>(process.usedMemory()));
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--captured") == 0) {
        // Standard output is a file here, so this stays in the buffer.
        std::printf("pending");
        AUTProcess process;
        std::fprintf(stderr, "[%s]", process.readStdout().toLocal8Bit().constData());
        return 0;
    }
    tst_AUTProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_autprocess.moc"
