#include "beziermovement.h"
#include "linemovement.h"
#include "touchbuilder.h"

#include <tinyxml.h>

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
using Builder = TouchBuilder;

// One stroke: start time and position, then straight moves of (duration, x, y).
struct Line
{
    int duration;
    float x;
    float y;
};

void addStroke(Builder &builder, quint32 start, float x, float y, const QList<Line> &lines)
{
    Builder::Stroke stroke(Builder::Point(-1, x, y, -1, -1, Builder::Unset), start);
    quint32 t = start;
    for (const Line &line : lines) {
        stroke.movements.push_back(std::make_unique<LineMovement>(t, quint32(line.duration), x, y, line.x, line.y));
        t += quint32(line.duration);
        x = line.x;
        y = line.y;
    }
    builder.strokes.push_back(std::move(stroke));
}

// "time:id@x,y" for every point, in order, e.g. "0:0@0,0".
QStringList pointsOf(const Builder::MultiTouchInfo &gesture)
{
    QStringList list;
    for (const Builder::Sample &sample : gesture.samples) {
        for (const Builder::Point &p : sample.points)
            list << QStringLiteral("%1:%2@%3,%4").arg(sample.timestamp).arg(p.pointer).arg(p.x).arg(p.y);
    }
    return list;
}

// "id:state" for every point, samples separated by "|".
QString statesOf(const Builder::MultiTouchInfo &gesture)
{
    QStringList samples;
    for (const Builder::Sample &sample : gesture.samples) {
        QStringList points;
        for (const Builder::Point &p : sample.points)
            points << QStringLiteral("%1:%2").arg(p.pointer).arg(int(p.state));
        samples << points.join(QLatin1Char(' '));
    }
    return samples.join(QLatin1Char('|'));
}

Builder::MultiTouchInfo onePoint(float x, float y, quint32 time = 25)
{
    Builder::MultiTouchInfo gesture;
    gesture.areaWidth = 100;
    gesture.areaHeight = 50;
    gesture.samples.emplace_back(time);
    gesture.samples.back().points.emplace_back(0, x, y, -1, -1, Builder::Unset);
    return gesture;
}
}

class tst_TouchBuilder : public QObject
{
    Q_OBJECT

private slots:
    void sampling_data();
    void sampling();
    void pointerStates_data();
    void pointerStates();
    void samplingFailures_data();
    void samplingFailures();
    void emptyBuild();
    void curves();
    void edits_data();
    void edits();
    void matrixProduct();
    void accelerate_data();
    void accelerate();
    void editsAreAppliedOnce();
    void writer();
    void reader_data();
    void reader();
    void readerFailures_data();
    void readerFailures();
    void attributeValues_data();
    void attributeValues();
};

void tst_TouchBuilder::sampling_data()
{
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("points");

    QTest::newRow("one movement, sampled at both ends")
        << QList<Line>{{100, 100, 0}}
        << QStringList{"0:0@0,0", "25:0@25,0", "50:0@50,0", "75:0@75,0", "100:0@100,0"};
    QTest::newRow("second movement first at 125")
        << QList<Line>{{100, 100, 0}, {100, 100, 100}}
        << QStringList{"0:0@0,0",     "25:0@25,0",     "50:0@50,0",     "75:0@75,0",    "100:0@100,0",
                       "125:0@100,25", "150:0@100,50", "175:0@100,75", "200:0@100,100"};
    QTest::newRow("fraction of a longer second movement")
        << QList<Line>{{10, 10, 0}, {40, 10, 40}}
        << QStringList{"0:0@0,0", "25:0@10,15", "50:0@10,40"};
}

void tst_TouchBuilder::sampling()
{
    QFETCH(QList<Line>, lines);
    QFETCH(QStringList, points);
    Builder builder;
    builder.areaWidth = 200;
    builder.areaHeight = 100;
    builder.unit = Builder::LogicalPoint;
    addStroke(builder, 0, 0, 0, lines);
    QByteArray error;
    QVERIFY(builder.generateSamples(25, &error));
    QVERIFY(builder.strokes.empty());
    QCOMPARE(builder.gestures.size(), size_t(1));
    const Builder::MultiTouchInfo &gesture = builder.gestures.front();
    QCOMPARE(pointsOf(gesture), points);
    QCOMPARE(gesture.areaWidth, 200.0f);
    QCOMPARE(gesture.areaHeight, 100.0f);
    QCOMPARE(gesture.unit, int(Builder::LogicalPoint));
    QVERIFY(!gesture.transformPending);
    QVERIFY(!gesture.timeFactorPending);
}

void tst_TouchBuilder::pointerStates_data()
{
    // Strokes as "start:duration" straight moves from 0,0 to 10,0.
    QTest::addColumn<QList<QPair<int, int>>>("strokes");
    QTest::addColumn<QString>("states");

    using Strokes = QList<QPair<int, int>>;
    QTest::newRow("one sample: down only") << Strokes{{0, 10}, {0, 20}} << "0:1 1:1";
    QTest::newRow("one finger") << Strokes{{0, 50}} << "0:1|0:2|0:3";
    QTest::newRow("freed id taken at the next sample: one finger")
        << Strokes{{0, 50}, {75, 25}} << "0:1|0:2|0:2|0:2|0:3";
    // The third stroke takes the first one's id, so by its id one finger
    // stays down.
    QTest::newRow("freed id before a new one")
        << Strokes{{0, 25}, {0, 100}, {50, 25}} << "0:1 1:1|0:2 1:2|1:2 0:2|1:2 0:3|1:3";
    QTest::newRow("smallest free id")
        << Strokes{{0, 25}, {0, 25}, {0, 100}, {50, 25}} << "0:1 1:1 2:1|0:2 1:3 2:2|2:2 0:2|2:2 0:3|2:3";
    QTest::newRow("two fingers, one longer") << Strokes{{0, 25}, {0, 50}} << "0:1 1:1|0:3 1:2|1:3";
}

void tst_TouchBuilder::pointerStates()
{
    using Strokes = QList<QPair<int, int>>;
    QFETCH(Strokes, strokes);
    QFETCH(QString, states);
    Builder builder;
    for (const auto &s : strokes)
        addStroke(builder, quint32(s.first), 0, 0, {{s.second, 10, 0}});
    QByteArray error;
    QVERIFY2(builder.generateSamples(25, &error), error.constData());
    Builder::MultiTouchInfo &gesture = builder.gestures.back();
    for (const Builder::Sample &sample : gesture.samples) {
        for (const Builder::Point &p : sample.points)
            QCOMPARE(int(p.state), int(Builder::Unset));
    }
    gesture.updatePointerStates();
    QCOMPARE(statesOf(gesture), states);
}

void tst_TouchBuilder::samplingFailures_data()
{
    QTest::addColumn<QList<QPair<int, int>>>("strokes");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("samplesMade");

    using Strokes = QList<QPair<int, int>>;
    QTest::newRow("stroke without movement") << Strokes{{0, 50}, {0, 0}} << QByteArray("Stroke added without a movement")
                                             << 0;
    QTest::newRow("gap between strokes") << Strokes{{0, 100}, {150, 50}} << QByteArray("No pointers down at 125")
                                         << 5;
    QTest::newRow("first stroke after 0") << Strokes{{5, 50}} << QByteArray("No pointers down at 0") << 0;
}

void tst_TouchBuilder::samplingFailures()
{
    using Strokes = QList<QPair<int, int>>;
    QFETCH(Strokes, strokes);
    QFETCH(QByteArray, error);
    QFETCH(int, samplesMade);
    Builder builder;
    // A duration of 0 here stands for no movement at all.
    for (const auto &s : strokes)
        addStroke(builder, quint32(s.first), 0, 0, s.second ? QList<Line>{{s.second, 10, 0}} : QList<Line>{});
    QByteArray message = "earlier text";
    QVERIFY(!builder.generateSamples(25, &message));
    QCOMPARE(message, error);
    // The gesture begun stays with what was sampled.
    QCOMPARE(builder.gestures.size(), size_t(1));
    QCOMPARE(int(builder.gestures.front().samples.size()), samplesMade);
    QVERIFY(!builder.strokes.empty());
}

void tst_TouchBuilder::emptyBuild()
{
    Builder builder;
    QByteArray error;
    QVERIFY(builder.generateSamples(25, &error));
    QVERIFY(builder.generateSamples(25, &error));
    QCOMPARE(builder.gestures.size(), size_t(2));
    QCOMPARE(builder.toXml(), QByteArray("<gestures version='1.0'>\n"
                                         "  <multi-point area-width='0.00' area-height='0.00' unit='mm'>\n"
                                         "  </multi-point>\n"
                                         "  <multi-point area-width='0.00' area-height='0.00' unit='mm'>\n"
                                         "  </multi-point>\n"
                                         "</gestures>\n"));
}

void tst_TouchBuilder::curves()
{
    // Both control points at (50, 100): half-way the curve is at (50, 75).
    const BezierMovement curve(0, 100, 0, 0, 50, 100, 50, 100, 100, 0);
    Builder::Point p(0, -5, -5, 0.5f, 0.25f, Builder::Move);
    const QList<QPair<float, QPointF>> expected{{0, {0, 0}}, {0.5f, {50, 75}}, {1, {100, 0}}};
    for (const auto &e : expected) {
        curve.sample(e.first, p);
        QCOMPARE(QPointF(p.x, p.y), e.second);
    }
    QCOMPARE(p.pressure, 0.5f);
    QCOMPARE(p.size, 0.25f);
    QCOMPARE(int(p.state), int(Builder::Move));
    // Distinct control points: (0,0) (0,100) (100,100) (100,0) at 0.5 is (50, 75) too.
    const BezierMovement arch(0, 100, 0, 0, 0, 100, 100, 100, 100, 0);
    arch.sample(0.5f, p);
    QCOMPARE(QPointF(p.x, p.y), QPointF(50, 75));
    arch.sample(0.25f, p);
    QCOMPARE(QPointF(p.x, p.y), QPointF(15.625, 56.25));
}

void tst_TouchBuilder::edits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");

    QTest::newRow("rotate 90 about origin") << "rotate 90 0 0" << QPointF(1, 0) << QPointF(0, -1);
    QTest::newRow("rotate -90 about origin") << "rotate -90 0 0" << QPointF(1, 0) << QPointF(0, 1);
    QTest::newRow("rotate 180 about (10, 10)") << "rotate 180 10 10" << QPointF(11, 10) << QPointF(9, 10);
    QTest::newRow("rotate about the area centre") << "rotate 90 centre" << QPointF(60, 25) << QPointF(50, 15);
    QTest::newRow("scale keeps the centre") << "scale 2 2 10 10" << QPointF(10, 10) << QPointF(10, 10);
    QTest::newRow("scale moves others") << "scale 2 2 10 10" << QPointF(11, 10) << QPointF(12, 10);
    QTest::newRow("scale about the area centre") << "scale 2 3 centre" << QPointF(60, 26) << QPointF(70, 28);
    QTest::newRow("translate") << "translate 5 -7" << QPointF(1, 2) << QPointF(6, -5);
    QTest::newRow("translate, then scale about origin") << "translate 1 0;scale 2 2 0 0" << QPointF(1, 1)
                                                        << QPointF(4, 2);
    QTest::newRow("scale, then translate") << "scale 2 2 0 0;translate 1 0" << QPointF(1, 1) << QPointF(3, 2);
}

void tst_TouchBuilder::edits()
{
    QFETCH(QString, edit);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    Builder builder;
    builder.gestures.push_back(onePoint(float(from.x()), float(from.y())));
    for (const QString &step : edit.split(QLatin1Char(';'))) {
        const QStringList w = step.split(QLatin1Char(' '));
        const bool centre = w.last() == QLatin1String("centre");
        const auto f = [&w](int i) { return w.value(i).toFloat(); };
        if (w[0] == QLatin1String("rotate"))
            builder.rotate(f(1), f(2), f(3), centre);
        else if (w[0] == QLatin1String("scale"))
            builder.scale(f(1), f(2), f(3), f(4), centre);
        else
            builder.translate(f(1), f(2));
    }
    Builder::MultiTouchInfo &gesture = builder.gestures.front();
    // Pending until written or prepared for replay.
    QVERIFY(gesture.transformPending);
    QCOMPARE(QPointF(gesture.samples[0].points[0].x, gesture.samples[0].points[0].y), from);
    gesture.updatePointerStates();
    const Builder::Point &p = gesture.samples[0].points[0];
    QVERIFY2(qAbs(p.x - to.x()) < 1e-5 && qAbs(p.y - to.y()) < 1e-5,
             qPrintable(QStringLiteral("%1,%2").arg(double(p.x)).arg(double(p.y))));
    QCOMPARE(int(p.state), int(Builder::Down));
    QVERIFY(!gesture.transformPending);
    QCOMPARE(gesture.samples[0].timestamp, 25u);
}

void tst_TouchBuilder::matrixProduct()
{
    Builder::Matrix shift;
    shift.c = 3;
    Builder::Matrix twice;
    twice.a = 2;
    twice.e = 2;
    Builder::Point p(0, 1, 1, -1, -1, Builder::Unset);
    (twice * shift).map(p);
    QCOMPARE(QPointF(p.x, p.y), QPointF(8, 2));
    Builder::Point q(0, 1, 1, -1, -1, Builder::Unset);
    (shift * twice).map(q);
    QCOMPARE(QPointF(q.x, q.y), QPointF(5, 2));
}

void tst_TouchBuilder::accelerate_data()
{
    QTest::addColumn<QList<float>>("factors");
    QTest::addColumn<quint32>("timestamp");
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<float>("factor");

    QTest::newRow("twice as fast") << QList<float>{2} << 25u << 12u << true << 0.5f;
    QTest::newRow("twice, twice") << QList<float>{2, 2} << 100u << 25u << true << 0.25f;
    QTest::newRow("half as fast") << QList<float>{0.5f} << 25u << 51u << true << 2.0f;
    QTest::newRow("zero changes nothing") << QList<float>{0} << 25u << 25u << false << 1.0f;
    QTest::newRow("stamp 0 stays") << QList<float>{4} << 0u << 0u << true << 0.25f;
    QTest::newRow("beyond the range of a stamp") << QList<float>{1e-9f} << 4000000000u << 4294967295u << true
                                                 << 1e9f;
}

void tst_TouchBuilder::accelerate()
{
    QFETCH(QList<float>, factors);
    QFETCH(quint32, timestamp);
    QFETCH(quint32, expected);
    QFETCH(bool, pending);
    QFETCH(float, factor);
    Builder builder;
    builder.gestures.push_back(onePoint(1, 1, timestamp));
    for (float f : factors)
        QVERIFY(builder.accelerate(f));
    QCOMPARE(builder.gestures[0].timeFactorPending, pending);
    QCOMPARE(builder.gestures[0].timeFactor, factor);
    builder.toXml();
    QCOMPARE(builder.gestures[0].samples[0].timestamp, expected);
    QVERIFY(!builder.gestures[0].timeFactorPending);

    // Refused: the stamps would turn negative.
    QVERIFY(!builder.accelerate(-2));
    QVERIFY(!builder.accelerate(std::numeric_limits<float>::quiet_NaN()));
    QVERIFY(!builder.gestures[0].timeFactorPending);
}

void tst_TouchBuilder::editsAreAppliedOnce()
{
    Builder builder;
    builder.gestures.push_back(onePoint(1, 0, 100));
    builder.rotate(90, 0, 0, false);
    builder.accelerate(2);
    builder.translate(10, 0);
    const QByteArray first = builder.toXml();
    QCOMPARE(builder.toXml(), first);
    QVERIFY(first.contains("<sample timestamp='50'>"));
    QVERIFY(first.contains("x='10.00' y='-1.00'"));
    // Replay's preparation after writing changes nothing either.
    builder.gestures[0].updatePointerStates();
    QCOMPARE(builder.toXml(), first);
    // A new edit reaches the written values once more.
    builder.translate(1, 1);
    builder.gestures[0].updatePointerStates();
    QCOMPARE(builder.gestures[0].samples[0].points[0].x, 11.0f);
    QCOMPARE(builder.toXml(), QByteArray(first).replace("x='10.00' y='-1.00'", "x='11.00' y='0.00'"));
}

void tst_TouchBuilder::writer()
{
    Builder builder;
    Builder::MultiTouchInfo gesture;
    gesture.areaWidth = 12.5f;
    gesture.areaHeight = 100;
    gesture.unit = Builder::MilliMeter;
    gesture.samples.emplace_back(0);
    gesture.samples.back().points.emplace_back(0, 1.005f, -2, 0.5f, -1, Builder::Unset);
    gesture.samples.back().points.emplace_back(1, 3, 4, -1, 0.25f, Builder::Down);
    gesture.samples.emplace_back(4294967295u);
    gesture.samples.back().points.emplace_back(-7, 0, 0, 0, 0, Builder::Up);
    builder.gestures.push_back(gesture);
    gesture.samples.clear();
    gesture.unit = 7;
    builder.gestures.push_back(gesture);
    gesture.unit = Builder::LogicalPoint;
    builder.gestures.push_back(gesture);
    QCOMPARE(builder.toXml(),
             QByteArray("<gestures version='1.0'>\n"
                        "  <multi-point area-width='12.50' area-height='100.00' unit='mm'>\n"
                        "    <sample timestamp='0'>\n"
                        "      <point pointer='0' x='1.00' y='-2.00' pressure='0.50'/>\n"
                        "      <point pointer='1' x='3.00' y='4.00' size='0.25'/>\n"
                        "    </sample>\n"
                        "    <sample timestamp='4294967295'>\n"
                        "      <point pointer='-7' x='0.00' y='0.00' pressure='0.00' size='0.00'/>\n"
                        "    </sample>\n"
                        "  </multi-point>\n"
                        "  <multi-point area-width='12.50' area-height='100.00' unit='px'>\n"
                        "  </multi-point>\n"
                        "  <multi-point area-width='12.50' area-height='100.00' unit='pt'>\n"
                        "  </multi-point>\n"
                        "</gestures>\n"));
    // Without flag 1 only the samples are written.
    QCOMPARE(builder.gestures[0].toXml("", 0).left(25), QByteArray("  <sample timestamp='0'>\n"));
}

void tst_TouchBuilder::reader_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("written");

    const QByteArray head = "<gestures version='1.0'>\n";
    const QByteArray tail = "</gestures>\n";
    const auto mp = [](const char *unit) {
        return QByteArray("  <multi-point area-width='10.00' area-height='20.00' unit='") + unit + "'>\n";
    };
    const QByteArray end = "  </multi-point>\n";
    const QByteArray sample0 = "    <sample timestamp='0'>\n";
    const QByteArray sampleEnd = "    </sample>\n";

    const QByteArray full = head + mp("mm") + sample0
        + "      <point pointer='2' x='1.50' y='2.25' pressure='0.50' size='0.75'/>\n" + sampleEnd + end + tail;
    QTest::newRow("written text reads back") << full << full;
    QTest::newRow("pressure and size left out read as -1")
        << QByteArray("<gestures><multi-point area-width='10' area-height='20' unit='pt'><sample timestamp='0'>"
                      "<point pointer='1' x='3' y='4'/></sample></multi-point></gestures>")
        << head + mp("pt") + sample0 + "      <point pointer='1' x='3.00' y='4.00'/>\n" + sampleEnd + end + tail;
    for (const char *unit : {"px", "MM", "cm", ""})
        QTest::newRow(qPrintable(QStringLiteral("unit '%1' is pixels").arg(QLatin1String(unit))))
            << QByteArray("<gestures><multi-point area-width='10' area-height='20' unit='") + unit
                + "'/></gestures>"
            << head + mp("px") + end + tail;
    QTest::newRow("no unit is pixels") << QByteArray("<gestures><multi-point area-width='10' area-height='20'/></gestures>")
                                       << head + mp("px") + end + tail;
    QTest::newRow("first word of the unit")
        << QByteArray("<gestures><multi-point area-width='10' area-height='20' unit=' mm extra'/></gestures>")
        << head + mp("mm") + end + tail;
    QTest::newRow("numbers with trailing text, defaults for no number")
        << QByteArray("<gestures><multi-point area-width='10abc' area-height='20' unit='mm'><sample timestamp='x'>"
                      "<point pointer='y' x=' 7px' y='' pressure='none'/></sample></multi-point></gestures>")
        << head + mp("mm") + sample0 + "      <point pointer='0' x='7.00' y='0.00'/>\n" + sampleEnd + end + tail;
    QTest::newRow("point before any sample is ignored")
        << QByteArray("<gestures><multi-point area-width='10' area-height='20' unit='mm'><point x='1' y='1'/>"
                      "<sample timestamp='0'/></multi-point></gestures>")
        << head + mp("mm") + sample0 + sampleEnd + end + tail;
    QTest::newRow("sample before any gesture is ignored")
        << QByteArray("<gestures><sample timestamp='5'><point x='1' y='1'/></sample></gestures>") << head + tail;
    QTest::newRow("byte order mark, non-ASCII elsewhere")
        << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><gestures><n\xC3\xA9 a='\xE2\x82\xAC'/>"
                      "<multi-point area-width='10' area-height='20' unit='mm \xC3\xA9'/></gestures>")
        << head + mp("mm") + end + tail;
    // The nesting check counts such a name as an element, as the parser does.
    QTest::newRow("non-ASCII element skipped with its content")
        << QByteArray("<gestures><\xC3\xA9t\xC3\xA9><multi-point area-width='10' area-height='20'/></\xC3\xA9t\xC3\xA9>"
                      "</gestures>")
        << head + tail;
    QTest::newRow("instruction and nameless tag end at their first '>'")
        << QByteArray("<gestures><?x '><1 '><multi-point area-width='10' area-height='20' unit='mm'/></gestures>")
        << head + mp("mm") + end + tail;
    QTest::newRow("quoted '>' in a declaration's version")
        << QByteArray("<?xml version='>'?><gestures><multi-point area-width='10' area-height='20' unit='mm'/>"
                      "</gestures>")
        << head + mp("mm") + end + tail;
    QTest::newRow("other root: no gestures")
        << QByteArray("<other><multi-point area-width='10' area-height='20'/></other>") << head + tail;
    QTest::newRow("unknown elements skipped with their content")
        << QByteArray("<gestures><note><multi-point/></note><multi-point area-width='10' area-height='20' "
                      "unit='mm'/></gestures>")
        << head + mp("mm") + end + tail;
}

void tst_TouchBuilder::reader()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, written);
    Builder builder;
    builder.gestures.push_back(onePoint(1, 1));
    addStroke(builder, 0, 0, 0, {{10, 1, 1}});
    QByteArray error;
    QVERIFY2(builder.fromXml(xml, &error), error.constData());
    QCOMPARE(builder.toXml(), written);
    // Strokes are no part of the text.
    QCOMPARE(builder.strokes.size(), size_t(1));
    for (const Builder::MultiTouchInfo &g : builder.gestures) {
        QVERIFY(!g.transformPending && !g.timeFactorPending);
        for (const Builder::Sample &s : g.samples) {
            for (const Builder::Point &p : s.points)
                QCOMPARE(int(p.state), int(Builder::Unset));
        }
    }
}

void tst_TouchBuilder::readerFailures_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("unclosed") << QByteArray("<gestures><multi-point>")
                              << QByteArray("Error in XML data Error reading Element value.");
    QTest::newRow("mismatched") << QByteArray("<gestures></other>")
                                << QByteArray("Error in XML data Error reading end tag.");
    QTest::newRow("empty") << QByteArray() << QByteArray("Error in XML data Error document empty.");
    QTest::newRow("bad attribute") << QByteArray("<gestures a=b'/>")
                                   << QByteArray("Error in XML data Error reading Attributes.");
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += "<gestures>";
    QTest::newRow("nested too deeply") << deep << QByteArray("Error in XML data elements nested too deeply");
    QTest::newRow("nested too deeply after an instruction")
        << "<?x>" + deep + "?>" << QByteArray("Error in XML data elements nested too deeply");
}

void tst_TouchBuilder::readerFailures()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, error);
    Builder builder;
    builder.gestures.push_back(onePoint(1, 1));
    const QByteArray before = builder.toXml();
    QByteArray message;
    QVERIFY(!builder.fromXml(xml, &message));
    QCOMPARE(message, error);
    QCOMPARE(builder.toXml(), before);
}

void tst_TouchBuilder::attributeValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<float>("real");
    QTest::addColumn<int>("status");

    QTest::newRow("number") << QByteArray("12") << 12 << 12.0f << 0;
    QTest::newRow("trailing text") << QByteArray("12abc") << 12 << 12.0f << 0;
    QTest::newRow("leading blanks, sign") << QByteArray("  -3.5") << -3 << -3.5f << 0;
    QTest::newRow("no number") << QByteArray("abc") << 42 << 4.5f << 2;
    QTest::newRow("empty") << QByteArray("") << 42 << 4.5f << 2;
}

void tst_TouchBuilder::attributeValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, integer);
    QFETCH(float, real);
    QFETCH(int, status);
    TiXmlElement element("point");
    element.SetAttribute("v", text.constData());
    int intStatus = 0;
    int realStatus = 0;
    QCOMPARE(attributeValue(&element, "v", 42, &intStatus), integer);
    QCOMPARE(attributeValue(&element, "v", 4.5f, &realStatus), real);
    QCOMPARE(realStatus, status);
    if (status == 2)
        QCOMPARE(intStatus, 2);
    int untouched = 0;
    QCOMPARE(attributeValue(&element, "absent", 42, &untouched), 42);
    QCOMPARE(attributeValue(&element, "absent", 4.5f, &untouched), 4.5f);
    QCOMPARE(untouched, 0);
}

QTEST_GUILESS_MAIN(tst_TouchBuilder)
#include "tst_touchbuilder.moc"
