#include "gesturebuilderclass.h"

#include "argument.h"
#include "beziermovement.h"
#include "constructor.h"
#include "enum.h"
#include "inspector.h"
#include "linemovement.h"
#include "method.h"
#include "property.h"
#include "touchbuilder.h"

namespace Wexel {

namespace {
// Milliseconds between two samples of a build.
constexpr int SamplingInterval = 25;

enum MethodIndex {
    FromXml, ToXml, Translate, Scale4, Scale1, Scale2, Rotate3, Rotate1, Accelerate, AddStroke2, AddStroke3,
    AddStroke4, AddStroke5, LineTo, CurveTo5, CurveTo7, Build, MethodCount
};

const Enum::Item unitItems[] = {{"Pixel", TouchBuilder::Pixel},
                                {"MilliMeter", TouchBuilder::MilliMeter},
                                {"LogicalPoint", TouchBuilder::LogicalPoint},
                                {nullptr, 0}};

const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

Argument value(int primitiveId)
{
    return Argument(primitive(primitiveId), ObjectAttribute::Value());
}

Argument text()
{
    return Argument(primitive(Inspector::Char), ObjectAttribute::Pointer());
}

Argument named(const char *name, int primitiveId, const ObjectAttribute &attribute)
{
    return Argument(QString::fromLatin1(name), primitive(primitiveId), attribute, nullptr);
}

Signature doubles(int n)
{
    Signature signature;
    for (int i = 0; i < n; ++i)
        signature.append(value(Inspector::Double));
    return signature;
}

// A time or a duration (int), then n doubles.
Signature timed(int n)
{
    Signature signature(value(Inspector::Int));
    for (int i = 0; i < n; ++i)
        signature.append(value(Inspector::Double));
    return signature;
}

SharedPtr<Object> fail(const QString &message)
{
    Inspector::self()->setError(message);
    return SharedPtr<Object>();
}

// A null text object reads as no text at all.
QByteArray utf8Of(const SharedPtr<Object> &object)
{
    return object->isNull() ? QByteArray() : object->toString().toUtf8();
}

// Where the last stroke now ends, in time and place.
struct End
{
    quint32 time;
    float x;
    float y;
};

End endOf(const TouchBuilder::Stroke &stroke)
{
    if (stroke.movements.empty())
        return {stroke.startTime, stroke.point.x, stroke.point.y};
    const TouchBuilder::Movement *last = stroke.movements.back().get();
    const quint32 time = last->startTime + last->duration;
    if (const auto *line = dynamic_cast<const LineMovement *>(last))
        return {time, line->x1, line->y1};
    if (const auto *curve = dynamic_cast<const BezierMovement *>(last))
        return {time, curve->x3, curve->y3};
    TouchBuilder::Point at = stroke.point;
    last->sample(1, at);
    return {time, at.x, at.y};
}
}

GestureBuilderClass::GestureBuilderClass(Namespace *ns) : Class("GestureBuilder", ns, true)
{
    setNumMethods(MethodCount);
    setNumConstructors(3);
    setNumProperties(3);
    setNumEvents(0);
    setNumEnums(1);
}

GestureBuilderClass::~GestureBuilderClass() = default;

void GestureBuilderClass::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<TouchBuilder *>(data);
}

Constructor *GestureBuilderClass::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(this, Signature(named("xml", Inspector::Char, ObjectAttribute::Pointer())), 1);
    case 2:
        return new Constructor(this,
                               Signature(named("width", Inspector::Double, ObjectAttribute::Value()),
                                         named("height", Inspector::Double, ObjectAttribute::Value()),
                                         named("unit", Inspector::Int, ObjectAttribute::Value())),
                               2);
    default:
        return nullptr;
    }
}

Method *GestureBuilderClass::createMethod(int index) const
{
    const Argument builder(this, ObjectAttribute::Pointer());
    const auto method = [&](const char *name, const Signature &signature) {
        return new Method(this, builder, QString::fromLatin1(name), signature, false, index);
    };
    switch (index) {
    case FromXml:
        return method("fromXml", Signature(text()));
    case ToXml:
        return new Method(this, value(Inspector::Void), QStringLiteral("toXml"), Signature(), false, index);
    case Translate:
        return method("translate", doubles(2));
    case Scale4:
        return method("scale", doubles(4));
    case Scale1:
        return method("scale", doubles(1));
    case Scale2:
        return method("scale", doubles(2));
    case Rotate3:
        return method("rotate", doubles(3));
    case Rotate1:
        return method("rotate", doubles(1));
    case Accelerate:
        return method("accelerate", doubles(1));
    case AddStroke2:
        return method("addStroke", doubles(2));
    case AddStroke3:
        return method("addStroke", timed(2));
    case AddStroke4:
        return method("addStroke", timed(3));
    case AddStroke5:
        return method("addStroke", timed(4));
    case LineTo:
        return method("lineTo", timed(2));
    case CurveTo5:
        return method("curveTo", timed(4));
    case CurveTo7:
        return method("curveTo", timed(6));
    case Build:
        return method("build", Signature());
    default:
        return nullptr;
    }
}

Property *GestureBuilderClass::createProperty(int index) const
{
    switch (index) {
    case 0:
        return new Property(this, value(Inspector::Double), QStringLiteral("areaWidth"), Property::Readable, 0);
    case 1:
        return new Property(this, Argument(primitive(Inspector::Double), ObjectAttribute::Pointer()),
                            QStringLiteral("areaHeight"), Property::Readable, 1);
    case 2:
        return new Property(this, Argument(primitive(Inspector::Int), ObjectAttribute::Pointer()),
                            QStringLiteral("unit"), Property::Readable, 2);
    default:
        return nullptr;
    }
}

Enum *GestureBuilderClass::createEnum(int index) const
{
    return index == 0 ? new Enum(this, QStringLiteral("Unit"), unitItems, index) : nullptr;
}

// The first gesture's area and unit; 0 before the first build.
SharedPtr<Object> GestureBuilderClass::getProperty(int index, SharedPtr<Object> object, const Property *) const
{
    const TouchBuilder *builder =
        object && object->isA(this) ? static_cast<const TouchBuilder *>(object->data()) : nullptr;
    if (!builder)
        return SharedPtr<Object>();
    const TouchBuilder::MultiTouchInfo *first = builder->gestures.empty() ? nullptr : &builder->gestures.front();
    Inspector *inspector = Inspector::self();
    switch (index) {
    case 0:
        return inspector->createPrimitive(first ? double(first->areaWidth) : 0.0);
    case 1:
        return inspector->createPrimitive(first ? double(first->areaHeight) : 0.0);
    case 2:
        return inspector->createPrimitive(first ? first->unit : 0);
    default:
        return SharedPtr<Object>();
    }
}

SharedPtr<Object> GestureBuilderClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                              const Method *method) const
{
    if (!verifyMethodInvocation(self, method) || !verifyMethodArgumentCount(className(), method, args))
        return SharedPtr<Object>();
    TouchBuilder *builder = self && self->isA(this) ? static_cast<TouchBuilder *>(self->data()) : nullptr;
    if (!builder)
        return SharedPtr<Object>();
    for (const SharedPtr<Object> &a : args) {
        if (!a)
            return fail(QStringLiteral("%1.%2: an argument is an empty handle").arg(className(), method->name()));
    }
    const auto real = [&args](int k) { return float(args.at(k)->toDouble()); };
    const auto whole = [&args](int k) { return args.at(k)->toInteger(); };
    QString error;
    QByteArray modelError;

    switch (index) {
    case FromXml:
        if (!builder->fromXml(utf8Of(args.at(0)), &modelError))
            return fail(QString::fromUtf8(modelError));
        return self;
    case ToXml:
        return Inspector::self()->createPrimitive(builder->toXml().constData());
    case Translate:
        builder->translate(real(0), real(1));
        return self;
    case Scale4:
        builder->scale(real(0), real(1), real(2), real(3), false);
        return self;
    case Scale1:
        builder->scale(real(0), real(0), 0, 0, true);
        return self;
    case Scale2:
        builder->scale(real(0), real(1), 0, 0, true);
        return self;
    case Rotate3:
        builder->rotate(real(0), real(1), real(2), false);
        return self;
    case Rotate1:
        builder->rotate(real(0), 0, 0, true);
        return self;
    case Accelerate:
        // A negative factor would turn the time stamps negative.
        if (!builder->accelerate(real(0)))
            return fail(QStringLiteral("Factor must be 0 or above"));
        return self;
    case AddStroke2:
    case AddStroke3:
    case AddStroke4:
    case AddStroke5: {
        const int first = index == AddStroke2 ? 0 : 1;
        const int time = index == AddStroke2 ? 0 : whole(0);
        std::optional<double> pressure;
        std::optional<double> size;
        if (index >= AddStroke4)
            pressure = args.at(3)->toDouble();
        if (index == AddStroke5)
            size = args.at(4)->toDouble();
        if (!addStroke(builder, time, real(first), real(first + 1), &error, pressure, size))
            return fail(error);
        return self;
    }
    case LineTo:
    case CurveTo5:
    case CurveTo7: {
        const bool line = index == LineTo;
        if (builder->strokes.empty())
            return fail(line ? QStringLiteral("addStroke must be called before lineTo")
                             : QStringLiteral("addStroke must be called before curveTo"));
        // Sampling needs a movement that ends, after its start.
        const int duration = whole(0);
        if (duration <= 0)
            return fail(QStringLiteral("Duration must be above 0"));
        TouchBuilder::Stroke &stroke = builder->strokes.back();
        const End from = endOf(stroke);
        const quint32 length = quint32(duration);
        if (line) {
            stroke.movements.push_back(
                std::make_unique<LineMovement>(from.time, length, from.x, from.y, real(1), real(2)));
        } else if (index == CurveTo5) {
            stroke.movements.push_back(std::make_unique<BezierMovement>(from.time, length, from.x, from.y, real(1),
                                                                        real(2), real(1), real(2), real(3),
                                                                        real(4)));
        } else {
            stroke.movements.push_back(std::make_unique<BezierMovement>(from.time, length, from.x, from.y, real(1),
                                                                        real(2), real(3), real(4), real(5),
                                                                        real(6)));
        }
        return self;
    }
    case Build:
        if (!builder->generateSamples(SamplingInterval, &modelError))
            return fail(QString::fromUtf8(modelError));
        return self;
    default:
        return SharedPtr<Object>();
    }
}

SharedPtr<Object> GestureBuilderClass::construct(int index, const ObjectList &args, const Constructor *) const
{
    // Only the area and the text constructor read arguments; any other
    // index makes the default builder.
    const int expected = index == 1 ? 1 : index == 2 ? 3 : 0;
    if (expected && args.size() != expected)
        return SharedPtr<Object>();
    for (int k = 0; k < expected; ++k) {
        if (!args.at(k))
            return SharedPtr<Object>();
    }
    auto *builder = new TouchBuilder;
    SharedPtr<Object> object = wrap(builder, ObjectAttribute::Pointer());
    object->setAutoDelete(true);
    if (index == 1) {
        QByteArray error;
        // On failure the object goes, and the builder with it.
        if (!builder->fromXml(utf8Of(args.at(0)), &error))
            return fail(QString::fromUtf8(error));
    } else if (index == 2) {
        const float width = float(args.at(0)->toDouble());
        const float height = float(args.at(1)->toDouble());
        if (double(width) < 0.001 || double(height) < 0.001)
            return fail(QStringLiteral("Invalid area sizes"));
        builder->areaWidth = width;
        builder->areaHeight = height;
        builder->unit = args.at(2)->toInteger();
    }
    return object;
}

bool addStroke(TouchBuilder *builder, int time, float x, float y, QString *error, std::optional<double> pressure,
               std::optional<double> size)
{
    if (time < 0) {
        *error = QStringLiteral("Time must be 0 or above");
        return false;
    }
    if (time != 0 && builder->strokes.empty()) {
        *error = QStringLiteral("Time must be 0 for first stroke");
        return false;
    }
    // Written as !(in range) so that a value that is not a number fails too.
    if (pressure && !(*pressure >= 0.0001 && *pressure <= 0.9999)) {
        *error = QStringLiteral("Pressure must be between 0.0 and 1.0");
        return false;
    }
    if (size && !(*size >= 0.0001 && *size <= 0.9999)) {
        *error = QStringLiteral("Size must be between 0.0 and 1.0");
        return false;
    }
    const TouchBuilder::Point point(-1, x, y, pressure ? float(*pressure) : -1.0f, size ? float(*size) : -1.0f,
                                    TouchBuilder::Unset);
    builder->strokes.emplace_back(point, quint32(time));
    return true;
}

} // namespace Wexel
