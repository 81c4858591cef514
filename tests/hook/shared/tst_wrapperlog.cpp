#include "inputconstants.h"
#include "spyobject.h"
#include "stdoutcapture.h"
#include "wrapperlog.h"

#include <QtTest/QtTest>

#include <memory>

#include <sys/stat.h>

using namespace Wexel;

namespace {
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void logTo(LogInterface *log, int level, const QByteArray &message)
{
    log->log(level, "%s", message.constData());
}
}

class tst_WrapperLog : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void standardStreams();
    void spyRecords_data();
    void spyRecords();
    void spyListFromOtherValues();
    void constants_data();
    void constants();
    void constantTables();
};

void tst_WrapperLog::lines_data()
{
    QTest::addColumn<bool>("fileSet");
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("messageLevel");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("written");

    const QByteArray longest(8191, 'x');
    QTest::newRow("no file variable") << false << QByteArray() << "p" << 0 << QByteArray("msg") << QByteArray();
    QTest::newRow("level unset: level 0 written") << true << QByteArray() << "p" << 0 << QByteArray("msg")
                                                  << QByteArray("p: msg\n");
    QTest::newRow("level unset: level 1 dropped") << true << QByteArray() << "p" << 1 << QByteArray("msg")
                                                  << QByteArray();
    QTest::newRow("empty prefix") << true << QByteArray("1") << "" << 1 << QByteArray("msg") << QByteArray("msg\n");
    QTest::newRow("above the level") << true << QByteArray("1") << "" << 2 << QByteArray("msg") << QByteArray();
    QTest::newRow("own line feed kept single") << true << QByteArray("0") << "p" << 0 << QByteArray("msg\n")
                                               << QByteArray("p: msg\n");
    QTest::newRow("8191 characters") << true << QByteArray() << "" << 0 << longest << longest + '\n';
    QTest::newRow("8191 characters with a prefix") << true << QByteArray() << "name[1]" << 0 << longest
                                                   << "name[1]: " + longest + '\n';
    QTest::newRow("8192 characters dropped whole") << true << QByteArray() << "" << 0 << longest + 'x'
                                                   << QByteArray();
    QTest::newRow("empty message dropped") << true << QByteArray() << "p" << 0 << QByteArray() << QByteArray();
}

// The log as the environment configures it, on a new file each time.
void tst_WrapperLog::lines()
{
    QFETCH(bool, fileSet);
    QFETCH(QByteArray, level);
    QFETCH(QString, prefix);
    QFETCH(int, messageLevel);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, written);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wrapper.log"));
    if (fileSet)
        qputenv("WEXEL_LOG_WRAPPER_FILE", path.toUtf8());
    else
        qunsetenv("WEXEL_LOG_WRAPPER_FILE");
    if (level.isNull())
        qunsetenv("WEXEL_LOG_WRAPPER_LEVEL");
    else
        qputenv("WEXEL_LOG_WRAPPER_LEVEL", level);

    const mode_t oldMask = ::umask(0);
    std::unique_ptr<WrapperLog> log(WrapperLog::createWrapperLog(prefix.toStdString()));
    ::umask(oldMask);
    QCOMPARE(log->isValid(), fileSet);
    logTo(log.get(), messageLevel, message);
    if (!fileSet) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(fileText(path), written);
    // A second line is appended to the first.
    logTo(log.get(), 0, "again");
    QVERIFY(fileText(path).endsWith("again\n"));
    QCOMPARE(QFileInfo(path).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                 | QFile::ReadOther);
    qunsetenv("WEXEL_LOG_WRAPPER_FILE");
    qunsetenv("WEXEL_LOG_WRAPPER_LEVEL");
}

void tst_WrapperLog::standardStreams()
{
    WrapperLog out("", "<stdout>", 0);
    QCOMPARE(TestSupport::captureStdout([&] { logTo(&out, 0, "to out"); }), QByteArray("to out\n"));
    {
        WrapperLog err("e", "<stderr>", 0);
        QCOMPARE(TestSupport::captureStderr([&] { logTo(&err, 0, "to err"); }), QByteArray("e: to err\n"));
    }
    // Closing a log on a standard stream leaves the stream open.
    QCOMPARE(TestSupport::captureStderr([] { std::fprintf(stderr, "still open"); }), QByteArray("still open"));
    WrapperLog none("p", "", 0);
    QVERIFY(!none.isValid());
    WrapperLog unopenable("p", "/nonexistent-dir/x.log", 0);
    QVERIFY(!unopenable.isValid());
}

void tst_WrapperLog::spyRecords_data()
{
    QTest::addColumn<QList<SpyObject>>("records");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list") << QList<SpyObject>() << QByteArray();
    QTest::newRow("one record") << QList<SpyObject>{SpyObject(QStringLiteral("a"), QStringLiteral("B"), true, false)}
                                << QByteArray::fromHex("00000002 0061 00000002 0042 00000001 00000000");
    QTest::newRow("null name, two records")
        << QList<SpyObject>{SpyObject(QString(), QStringLiteral(""), false, true), SpyObject()}
        << QByteArray::fromHex("ffffffff 00000000 00000000 00000001  ffffffff ffffffff 00000000 00000000");
}

void tst_WrapperLog::spyRecords()
{
    QFETCH(QList<SpyObject>, records);
    QFETCH(QByteArray, bytes);
    const std::list<SpyObject> list(records.cbegin(), records.cend());
    const QVariant value = SpyObject::listToVariant(list);
    QCOMPARE(value.typeId(), int(QMetaType::QByteArray));
    QCOMPARE(value.toByteArray().toHex(' '), bytes.toHex(' '));

    std::list<SpyObject> back;
    QVERIFY(SpyObject::listFromVariant(value, &back));
    QCOMPARE(int(back.size()), records.size());
    auto it = back.cbegin();
    for (const SpyObject &expected : records) {
        QCOMPARE(it->name(), expected.name());
        QCOMPARE(it->name().isNull(), expected.name().isNull());
        QCOMPARE(it->className(), expected.className());
        QCOMPARE(it->isReported(), expected.isReported());
        QCOMPARE(it->supportsHighlight(), expected.supportsHighlight());
        ++it;
    }
}

void tst_WrapperLog::spyListFromOtherValues()
{
    std::list<SpyObject> list{SpyObject(QStringLiteral("kept"), QString(), true, true)};
    QVERIFY(!SpyObject::listFromVariant(QVariant(QStringLiteral("text")), &list));
    QVERIFY(!SpyObject::listFromVariant(QVariant(), &list));
    QCOMPARE(int(list.size()), 1);
    // Records are appended; a cut-off last one is left out.
    QVERIFY(SpyObject::listFromVariant(QVariant(QByteArray::fromHex("00000002 0061 00000000 00000001 00000000"
                                                                     "00000002 0062")),
                                       &list));
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list.back().name(), QStringLiteral("a"));
}

void tst_WrapperLog::constants_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("no button") << true << 0 << "NoButton";
    QTest::newRow("left") << true << 1 << "LeftButton";
    QTest::newRow("left and middle") << true << 3 << QString();
    QTest::newRow("x button 2") << true << 128 << "XButton2";
    QTest::newRow("no modifier") << false << 0 << "NoModifier";
    QTest::newRow("command") << false << 2048 << "Command";
    QTest::newRow("control and shift") << false << 384 << QString();
    QTest::newRow("no such modifier") << false << 1 << QString();
}

void tst_WrapperLog::constants()
{
    QFETCH(bool, mouse);
    QFETCH(int, value);
    QFETCH(QString, name);
    const QString found = mouse ? MouseButton::valueAsString(value) : Modifier::valueAsString(value);
    QCOMPARE(found, name);
    QCOMPARE(found.isNull(), name.isNull());
}

void tst_WrapperLog::constantTables()
{
    auto names = [](const NamedConstant *table) {
        QStringList list;
        for (; table->name; ++table)
            list << QStringLiteral("%1=%2").arg(QLatin1String(table->name)).arg(table->value);
        list << QString::number(table->value);
        return list;
    };
    QCOMPARE(names(MouseButton::constants()).join(' '),
             QStringLiteral("NoButton=0 None=0 LeftButton=1 MiddleButton=2 RightButton=4 Wheel=8 PrimaryButton=16 "
                            "SecondaryButton=32 XButton1=64 XButton2=128 -1"));
    QCOMPARE(names(Modifier::constants()).join(' '),
             QStringLiteral("NoModifier=0 None=0 Control=128 Shift=256 Alt=512 Win=1024 Command=2048 -1"));
}

QTEST_GUILESS_MAIN(tst_WrapperLog)

#include "tst_wrapperlog.moc"
