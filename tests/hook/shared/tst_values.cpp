#include "functioncallresult.h"
#include "inspector.h"
#include "log.h"
#include "point.h"
#include "qtlogger.h"
#include "screenshot.h"
#include "stringconversion.h"

#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>

#include <unistd.h>

using namespace Wexel;

class tst_Values : public QObject
{
    Q_OBJECT

private slots:
    void results();
    void logLinesEndToEnd_data();
    void logLinesEndToEnd();
    void screenshotTransform();
    void screenshotVariant();
    void localeEncoding();
};

void tst_Values::results()
{
    QVERIFY(!FunctionCallResult<void>::error(QString()).isError());
    QVERIFY(!FunctionCallResult<void>::error(QStringLiteral("")).isError());
    QVERIFY(FunctionCallResult<void>::error(QStringLiteral("no")).isError());
    const FunctionCallResult<Point<1>> failed = FunctionCallResult<Point<1>>::error(QStringLiteral("gone"));
    QVERIFY(failed.isError());
    QVERIFY(!failed.value().isValid());
    QCOMPARE(failed.value().extra, -1);
    QCOMPARE(FunctionCallResult<Point<1>>::success(Point<1>(1, 2, 0)).value().extra, 0);
}

void tst_Values::logLinesEndToEnd_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<QStringList>("lines");
    const QString x1022(1022, QLatin1Char('x'));
    QTest::newRow("level 1") << QByteArray("1")
                             << QStringList{"info " + x1022.left(1017), "careful", "broken 7"};
    QTest::newRow("level unset: no info") << QByteArray() << QStringList{"careful", "broken 7"};
}

// A child logs through the current environment into the configured file.
void tst_Values::logLinesEndToEnd()
{
    QFETCH(QByteArray, level);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ext.log"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), path);
    if (level.isEmpty())
        env.remove(QStringLiteral("WEXEL_LOG_WRAPPER_LEVEL"));
    else
        env.insert(QStringLiteral("WEXEL_LOG_WRAPPER_LEVEL"), QString::fromLatin1(level));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--log")});
    QVERIFY(child.waitForStarted(30000));
    const qint64 pid = child.processId();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString prefix = QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        + QStringLiteral("[%1]: ").arg(pid);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const QString &line : lines)
        expected << prefix + line;
    QCOMPARE(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), expected);
    // The error text became the inspector's last error.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("broken 7"));
}

void tst_Values::screenshotTransform()
{
    const QTransform t = Screenshot::makeTransform(QPoint(10, 20), 2);
    QCOMPARE(t.map(QPointF(0, 0)), QPointF(5, 10));
    QCOMPARE(t.map(QPointF(4, 2)), QPointF(7, 11));
    QTransform reference;
    reference.scale(0.5, 0.5);
    reference.translate(10, 20);
    QCOMPARE(t, reference);
}

void tst_Values::screenshotVariant()
{
    QVERIFY(!Screenshot().toVariant().isValid());
    QVERIFY(!richImageToVariant(QImage(), QPoint(), 1, 1).isValid());

    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(2, 1, qRgb(0, 0, 255));
    const QVariant value = richImageToVariant(image, QPoint(10, 20), 2, 1.5);
    QCOMPARE(value.typeId(), int(QMetaType::QVariantMap));
    const QVariantMap map = value.toMap();
    QCOMPARE(map.keys(), (QStringList{"density", "image", "transform"}));
    QCOMPARE(map.value("density").toDouble(), 1.5);
    const QVariantList transform = map.value("transform").toList();
    QCOMPARE(transform.size(), 6);
    const double expected[] = {0.5, 0, 0, 0.5, 5, 10};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(transform.at(i).toDouble(), expected[i]);
    const QByteArray bmp = qUncompress(map.value("image").toByteArray());
    QVERIFY(bmp.startsWith("BM"));
    QImage back;
    QVERIFY(back.loadFromData(bmp, "BMP"));
    QCOMPARE(back.size(), image.size());
    QCOMPARE(back.pixel(2, 1), qRgb(0, 0, 255));
}

void tst_Values::localeEncoding()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_CTYPE"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--locale")});
    QVERIFY(child.waitForFinished(30000));
    // Until the locale is taken from the environment the codeset is ASCII.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("before: 0\nafter: c3a9\n"));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--locale") == 0) {
        std::printf("before: %zu\n", Wexel::utf8ToLocal8Bit("\xc3\xa9").size());
        std::setlocale(LC_ALL, "");
        std::printf("after: %s\n", QByteArray::fromStdString(Wexel::utf8ToLocal8Bit("\xc3\xa9")).toHex().constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--log") == 0) {
        Log::info("info %s", QByteArray(2000, 'x').constData());
        Log::warning("careful");
        Log::error("broken %d", 7);
        std::printf("%s", Inspector::self()->lastError().toUtf8().constData());
        return 0;
    }
    tst_Values test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_values.moc"
