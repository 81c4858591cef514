#include "constructor.h"
#include "enum.h"
#include "gesturebuilderclass.h"
#include "inspector.h"
#include "method.h"
#include "methodlist.h"
#include "namespace.h"
#include "property.h"
#include "touchbuilder.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
const Class *builderClass()
{
    return Inspector::self()->globalNamespace()->getClass(QStringLiteral("GestureBuilder"));
}

// Script values: whole numbers are ints, the rest doubles, texts strings.
SharedPtr<Object> valueOf(const QVariant &v)
{
    Inspector *inspector = Inspector::self();
    if (v.typeId() == QMetaType::QString)
        return inspector->createPrimitive(v.toString().toUtf8().constData());
    if (v.typeId() == QMetaType::Double)
        return inspector->createPrimitive(v.toDouble());
    return inspector->createPrimitive(v.toInt());
}

ObjectList argumentsOf(const QVariantList &values)
{
    ObjectList args;
    for (const QVariant &v : values)
        args.push_back(valueOf(v));
    return args;
}

// As the runner calls: the overload by the arguments, converting them.
SharedPtr<Object> call(const SharedPtr<Object> &self, const char *name, const QVariantList &values = {})
{
    bool found = false;
    const SharedPtr<Object> result =
        builderClass()->methods(QString::fromLatin1(name)).invoke(self, argumentsOf(values), &found);
    if (!found)
        qWarning("no overload of %s fits", name);
    return result;
}

SharedPtr<Object> create(const QVariantList &values = {})
{
    return builderClass()->construct(argumentsOf(values));
}

TouchBuilder *modelOf(const SharedPtr<Object> &object)
{
    return static_cast<TouchBuilder *>(object->data());
}

QByteArray xmlOf(const SharedPtr<Object> &object)
{
    const SharedPtr<Object> text = call(object, "toXml");
    return text ? text->toString().toUtf8() : QByteArray("<no text>");
}

// The steps of a script, "name arg arg ..." each; a step that fails ends the run.
SharedPtr<Object> run(SharedPtr<Object> builder, const QStringList &steps)
{
    for (const QString &step : steps) {
        QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QByteArray name = words.takeFirst().toLatin1();
        QVariantList values;
        for (const QString &w : words)
            values << (w.contains(QLatin1Char('.')) ? QVariant(w.toDouble()) : QVariant(w.toInt()));
        builder = call(builder, name.constData(), values);
        if (!builder)
            break;
    }
    return builder;
}
}

class tst_GestureBuilderClass : public QObject
{
    Q_OBJECT

private slots:
    void init() { Inspector::self()->lastError(); }
    void declaredMembers();
    void constructors_data();
    void constructors();
    void refusals_data();
    void refusals();
    void chainingAndSampling();
    void curves();
    void properties();
    void newBuilderXml();
    void xmlRoundTrip();
    void pinchRotatedEndToEnd();
};

void tst_GestureBuilderClass::declaredMembers()
{
    const Class *cls = builderClass();
    QVERIFY(cls);
    QCOMPARE(cls->classId(), 12);
    QCOMPARE(cls->numMethods(), 17);
    QCOMPARE(cls->numConstructors(), 3);
    QCOMPARE(cls->numProperties(), 3);
    QCOMPARE(cls->numEvents(), 0);
    QCOMPARE(cls->numEnums(), 1);
    const QStringList names{"fromXml", "toXml", "translate", "scale", "scale", "scale", "rotate", "rotate",
                            "accelerate", "addStroke", "addStroke", "addStroke", "addStroke", "lineTo",
                            "curveTo", "curveTo", "build"};
    const QList<int> arity{1, 0, 2, 4, 1, 2, 3, 1, 1, 2, 3, 4, 5, 3, 5, 7, 0};
    for (int i = 0; i < 17; ++i) {
        const Method *m = cls->method(i);
        QVERIFY(m);
        QCOMPARE(m->name(), names.at(i));
        QCOMPARE(m->signature().size(), arity.at(i));
        QVERIFY(!m->isStatic());
        QCOMPARE(m->returnType().type(), i == 1 ? Inspector::self()->type(Inspector::Void) : cls);
    }
    QCOMPARE(cls->method(10)->signature().first().type(), Inspector::self()->type(Inspector::Int));
    const Enum *unit = cls->enumerator(QStringLiteral("Unit"));
    QVERIFY(unit);
    QCOMPARE(unit->count(), 3);
    QCOMPARE(unit->key(0), QStringLiteral("Pixel"));
    QCOMPARE(unit->value(QStringLiteral("MilliMeter"), nullptr), 1);
    QCOMPARE(unit->value(QStringLiteral("LogicalPoint"), nullptr), 2);
    const QStringList properties{"areaWidth", "areaHeight", "unit"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(cls->property(i)->name(), properties.at(i));
        QVERIFY(cls->property(i)->isReadable());
        QVERIFY(!cls->property(i)->isWritable());
    }
    QCOMPARE(cls->constructor(2)->signature().first().name(), QStringLiteral("width"));
    QVERIFY(!cls->createMethod(17));
    QVERIFY(!cls->createConstructor(3));
}

void tst_GestureBuilderClass::constructors_data()
{
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("error");
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("unit");

    QTest::newRow("default") << QVariantList{} << "" << 0.0f << 1;
    QTest::newRow("area") << QVariantList{200.0, 100.0, 0} << "" << 200.0f << 0;
    QTest::newRow("smallest area") << QVariantList{0.001, 0.001, 0} << "" << 0.001f << 0;
    QTest::newRow("too narrow") << QVariantList{0.0005, 100.0, 0} << "Invalid area sizes" << 0.0f << 0;
    QTest::newRow("too low") << QVariantList{100.0, 0.0, 2} << "Invalid area sizes" << 0.0f << 0;
    QTest::newRow("any unit") << QVariantList{10.0, 10.0, 9} << "" << 10.0f << 9;
    QTest::newRow("xml") << QVariantList{"<gestures><multi-point area-width='5' unit='pt'/></gestures>"} << ""
                         << 0.0f << 1;
    QTest::newRow("bad xml") << QVariantList{"<gestures>"}
                             << "Error in XML data Error reading Element value." << 0.0f << 0;
}

void tst_GestureBuilderClass::constructors()
{
    QFETCH(QVariantList, args);
    QFETCH(QString, error);
    QFETCH(float, width);
    QFETCH(int, unit);
    const SharedPtr<Object> builder = create(args);
    QCOMPARE(Inspector::self()->lastError(), error);
    QCOMPARE(!builder, !error.isEmpty());
    if (!builder)
        return;
    QCOMPARE(builder->type(), builderClass());
    QVERIFY(builder->objectAttribute().isPointer());
    QVERIFY(builder->isAutoDelete());
    const TouchBuilder *model = modelOf(builder);
    QCOMPARE(model->areaWidth, width);
    QCOMPARE(model->unit, unit);
    QVERIFY(model->strokes.empty());
    QCOMPARE(model->gestures.size(), size_t(args.size() == 1 ? 1 : 0));
}

void tst_GestureBuilderClass::refusals_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("strokesLeft");

    QTest::newRow("first stroke after 0") << QStringList{"addStroke 5 10 10"} << "Time must be 0 for first stroke"
                                          << 0;
    QTest::newRow("first stroke at 0") << QStringList{"addStroke 0 10.0 10.0", "addStroke 5 10.0 10.0"} << ""
                                       << 2;
    QTest::newRow("negative time") << QStringList{"addStroke -1 10.0 10.0"} << "Time must be 0 or above" << 0;
    QTest::newRow("negative time, later stroke")
        << QStringList{"addStroke 10.0 10.0", "addStroke -1 10.0 10.0"} << "Time must be 0 or above" << 1;
    QTest::newRow("pressure 1") << QStringList{"addStroke 0 10.0 10.0 1.0"}
                                << "Pressure must be between 0.0 and 1.0" << 0;
    QTest::newRow("pressure 0") << QStringList{"addStroke 0 10.0 10.0 0.0"}
                                << "Pressure must be between 0.0 and 1.0" << 0;
    QTest::newRow("pressure at the edges") << QStringList{"addStroke 0 1.0 1.0 0.0001", "addStroke 0 1.0 1.0 0.9999"}
                                           << "" << 2;
    QTest::newRow("size 1") << QStringList{"addStroke 0 10.0 10.0 0.5 1.0"} << "Size must be between 0.0 and 1.0"
                            << 0;
    QTest::newRow("size below") << QStringList{"addStroke 0 10.0 10.0 0.5 0.00001"}
                                << "Size must be between 0.0 and 1.0" << 0;
    QTest::newRow("line without stroke") << QStringList{"lineTo 100 50.0 50.0"}
                                         << "addStroke must be called before lineTo" << 0;
    QTest::newRow("curve without stroke") << QStringList{"curveTo 100 1.0 1.0 50.0 50.0"}
                                          << "addStroke must be called before curveTo" << 0;
    QTest::newRow("long curve without stroke") << QStringList{"curveTo 100 1.0 1.0 2.0 2.0 50.0 50.0"}
                                               << "addStroke must be called before curveTo" << 0;
    QTest::newRow("line of no duration") << QStringList{"addStroke 0.0 0.0", "lineTo 0 5.0 5.0"}
                                         << "Duration must be above 0" << 1;
    QTest::newRow("curve of negative duration") << QStringList{"addStroke 0.0 0.0", "curveTo -25 1.0 1.0 5.0 5.0"}
                                                << "Duration must be above 0" << 1;
    QTest::newRow("stroke without movement") << QStringList{"addStroke 0 0.0 0.0", "build"}
                                             << "Stroke added without a movement" << 1;
    QTest::newRow("no pointers down")
        << QStringList{"addStroke 0.0 0.0", "lineTo 100 1.0 1.0", "addStroke 150 0.0 0.0", "lineTo 10 1.0 1.0",
                       "build"}
        << "No pointers down at 125" << 1;
    QTest::newRow("negative acceleration") << QStringList{"accelerate -2.0"} << "Factor must be 0 or above" << 0;
    QTest::newRow("first stroke again after a build")
        << QStringList{"addStroke 0.0 0.0", "lineTo 10 1.0 1.0", "build", "addStroke 25 0.0 0.0"}
        << "Time must be 0 for first stroke" << 0;
}

void tst_GestureBuilderClass::refusals()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, error);
    QFETCH(int, strokesLeft);
    const SharedPtr<Object> builder = create();
    const SharedPtr<Object> result = run(builder, steps);
    QCOMPARE(Inspector::self()->lastError(), error);
    QCOMPARE(!result, !error.isEmpty());
    QCOMPARE(int(modelOf(builder)->strokes.size()), strokesLeft);
}

void tst_GestureBuilderClass::chainingAndSampling()
{
    const SharedPtr<Object> builder = create({200.0, 100.0, 1});
    // Each call works on what the one before returned.
    SharedPtr<Object> next = builder;
    for (const char *step : {"addStroke 0 0 0 0.5", "lineTo 100 100 0", "lineTo 100 100 100", "build",
                             "translate 0.0 0.0", "scale 1.0", "scale 1.0 1.0", "scale 1.0 1.0 0.0 0.0",
                             "rotate 0.0", "rotate 0.0 0.0 0.0", "accelerate 0.0"}) {
        next = run(next, {QString::fromLatin1(step)});
        QVERIFY2(next == builder, step);
    }
    const TouchBuilder *model = modelOf(builder);
    QCOMPARE(model->gestures.size(), size_t(1));
    const auto &samples = model->gestures[0].samples;
    QCOMPARE(samples.size(), size_t(9));
    for (size_t k = 0; k < samples.size(); ++k)
        QCOMPARE(samples[k].timestamp, quint32(25 * k));
    QCOMPARE(samples[5].points.size(), size_t(1));
    QCOMPARE(QPointF(samples[5].points[0].x, samples[5].points[0].y), QPointF(100, 25));
    QCOMPARE(samples[5].points[0].pressure, 0.5f);
    QVERIFY(xmlOf(builder).contains("<point pointer='0' x='100.00' y='25.00' pressure='0.50'/>"));
    QVERIFY(model->strokes.empty());
}

void tst_GestureBuilderClass::curves()
{
    const SharedPtr<Object> builder =
        run(create(), {"addStroke 0.0 0.0", "curveTo 100 50.0 100.0 100.0 0.0", "lineTo 50 100.0 50.0",
                       "addStroke 0 0.0 0.0", "curveTo 100 0.0 100.0 100.0 100.0 100.0 0.0", "build"});
    QVERIFY2(builder, qPrintable(Inspector::self()->lastError()));
    const auto &samples = modelOf(builder)->gestures[0].samples;
    QCOMPARE(samples.size(), size_t(7));
    // Half-way both curves are at (50, 75); the line starts where the curve ended.
    QCOMPARE(QPointF(samples[2].points[0].x, samples[2].points[0].y), QPointF(50, 75));
    QCOMPARE(QPointF(samples[2].points[1].x, samples[2].points[1].y), QPointF(50, 75));
    QCOMPARE(QPointF(samples[5].points[0].x, samples[5].points[0].y), QPointF(100, 25));
    QCOMPARE(samples[5].points.size(), size_t(1));
}

void tst_GestureBuilderClass::properties()
{
    const SharedPtr<Object> builder = create({200.0, 100.0, 1});
    const auto read = [&builder](const char *name) {
        const SharedPtr<Object> v = builderClass()->property(QString::fromLatin1(name))->get(builder);
        return v ? v->toDouble() : -1.0;
    };
    QCOMPARE(read("areaWidth"), 0.0);
    QCOMPARE(read("areaHeight"), 0.0);
    QCOMPARE(read("unit"), 0.0);
    QVERIFY(run(builder, {"build"}));
    QCOMPARE(read("areaWidth"), 200.0);
    QCOMPARE(read("areaHeight"), 100.0);
    QCOMPARE(read("unit"), 1.0);
    QVERIFY(!builderClass()->getProperty(3, builder, nullptr));
}

void tst_GestureBuilderClass::newBuilderXml()
{
    const SharedPtr<Object> text = call(create(), "toXml");
    QVERIFY(text);
    QCOMPARE(text->type(), Inspector::self()->type(Inspector::Char));
    QCOMPARE(text->toString(), QStringLiteral("<gestures version='1.0'>\n</gestures>\n"));
}

void tst_GestureBuilderClass::xmlRoundTrip()
{
    const QByteArray xml = "<gestures version='1.0'>\n"
                           "  <multi-point area-width='10.00' area-height='20.00' unit='pt'>\n"
                           "    <sample timestamp='0'>\n"
                           "      <point pointer='3' x='1.00' y='2.00' size='0.50'/>\n"
                           "    </sample>\n"
                           "  </multi-point>\n"
                           "</gestures>\n";
    const SharedPtr<Object> builder = create({QString::fromUtf8(xml)});
    QVERIFY(builder);
    QCOMPARE(xmlOf(builder), xml);
    QVERIFY(run(builder, {"addStroke 1.0 1.0"}));
    // The gestures go, the strokes stay; a failed read keeps what was there.
    QVERIFY(call(builder, "fromXml", {QStringLiteral("<gestures/>")}) == builder);
    QCOMPARE(xmlOf(builder), QByteArray("<gestures version='1.0'>\n</gestures>\n"));
    QCOMPARE(modelOf(builder)->strokes.size(), size_t(1));
    QVERIFY(call(builder, "fromXml", {QString::fromUtf8(xml)}));
    QVERIFY(!call(builder, "fromXml", {QStringLiteral("<gestures><sample>")}));
    QVERIFY(Inspector::self()->lastError().startsWith(QLatin1String("Error in XML data Error")));
    QCOMPARE(xmlOf(builder), xml);

    // A null text is no text at all.
    const SharedPtr<Object> none = Inspector::self()->createNull(Inspector::self()->type(Inspector::Char));
    QVERIFY(!builderClass()->constructor(1)->construct(ObjectList{none}));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Error in XML data Error document empty."));
    QVERIFY(!builderClass()->methods(QStringLiteral("fromXml")).front()->invoke(builder, ObjectList{none}));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Error in XML data Error document empty."));
}

// Two fingers pinch towards the middle of a 200 × 100 area; the gesture is
// then turned by 90 degrees about the area's centre (100, 50).
void tst_GestureBuilderClass::pinchRotatedEndToEnd()
{
    const SharedPtr<Object> builder =
        run(create({200.0, 100.0, 0}), {"addStroke 0 20.0 50.0 0.5", "lineTo 50 90.0 50.0", "addStroke 0 180.0 50.0",
                                        "lineTo 50 110.0 50.0", "build", "rotate 90.0"});
    QVERIFY2(builder, qPrintable(Inspector::self()->lastError()));
    QCOMPARE(xmlOf(builder), QByteArray("<gestures version='1.0'>\n"
                                        "  <multi-point area-width='200.00' area-height='100.00' unit='px'>\n"
                                        "    <sample timestamp='0'>\n"
                                        "      <point pointer='0' x='100.00' y='130.00' pressure='0.50'/>\n"
                                        "      <point pointer='1' x='100.00' y='-30.00'/>\n"
                                        "    </sample>\n"
                                        "    <sample timestamp='25'>\n"
                                        "      <point pointer='0' x='100.00' y='95.00' pressure='0.50'/>\n"
                                        "      <point pointer='1' x='100.00' y='5.00'/>\n"
                                        "    </sample>\n"
                                        "    <sample timestamp='50'>\n"
                                        "      <point pointer='0' x='100.00' y='60.00' pressure='0.50'/>\n"
                                        "      <point pointer='1' x='100.00' y='40.00'/>\n"
                                        "    </sample>\n"
                                        "  </multi-point>\n"
                                        "</gestures>\n"));
}

QTEST_GUILESS_MAIN(tst_GestureBuilderClass)
#include "tst_gesturebuilderclass.moc"
