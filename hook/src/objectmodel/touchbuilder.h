#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <vector>

class TiXmlElement;

namespace Wexel {

// Multi-touch gestures: strokes (one per finger) are sampled into a gesture,
// a time-ordered list of samples of every finger down. Moves, scales,
// rotations and speed-ups stay pending beside a gesture until it is written
// or prepared for replay, so each is applied exactly once.
class TouchBuilder
{
public:
    enum PointerState { Unset = 0, Down = 1, Move = 2, Up = 3 };
    enum Unit { Pixel = 0, MilliMeter = 1, LogicalPoint = 2 };

    struct Point
    {
        Point(int pointer, float x, float y, float pressure, float size, PointerState state)
            : pointer(pointer), x(x), y(y), pressure(pressure), size(size), state(state) {}

        // -1 in a stroke's template until sampling gives the finger an id.
        int pointer;
        float x;
        float y;
        // -1 when none was given.
        float pressure;
        float size;
        PointerState state;
    };

    struct Sample
    {
        explicit Sample(quint32 timestamp) : timestamp(timestamp) {}

        // Milliseconds from the start of the gesture.
        quint32 timestamp;
        std::vector<Point> points;
    };

    // x' = a·x + b·y + c, y' = d·x + e·y + f.
    struct Matrix
    {
        void map(Point &point) const;

        float a = 1;
        float b = 0;
        float c = 0;
        float d = 0;
        float e = 1;
        float f = 0;
    };

    struct MultiTouchInfo
    {
        // Flag 1 adds the enclosing "multi-point" element.
        QByteArray toXml(const QByteArray &indent, int flags);
        // Down, Move or Up for every point, then the pending edits.
        void updatePointerStates();
        void applyPendingEdits();

        std::vector<Sample> samples;
        float areaWidth = 0;
        float areaHeight = 0;
        float timeFactor = 1;
        bool timeFactorPending = false;
        Matrix transform;
        bool transformPending = false;
        int unit = Pixel;
    };

    // One timed movement of a stroke; each starts where the one before ended.
    class Movement
    {
    public:
        Movement(quint32 startTime, quint32 duration) : startTime(startTime), duration(duration) {}
        virtual ~Movement();
        // Sets x and y to the position at t, from 0 at the start to 1 at the end.
        virtual void sample(float t, Point &point) const = 0;

        quint32 startTime;
        quint32 duration;
    };

    struct Stroke
    {
        Stroke(const Point &point, quint32 startTime) : point(point), startTime(startTime) {}

        // The start position, and the pressure and size of every sample.
        Point point;
        quint32 startTime;
        std::vector<std::unique_ptr<Movement>> movements;
    };

    TouchBuilder();
    TouchBuilder(const TouchBuilder &) = delete;
    TouchBuilder &operator=(const TouchBuilder &) = delete;

    // The edits reach the gestures that exist now, not the strokes.
    void translate(float dx, float dy);
    void scale(float sx, float sy, float cx, float cy, bool aboutAreaCentre);
    void rotate(float degrees, float cx, float cy, bool aboutAreaCentre);
    // Divides the time stamps by the factor; 0 changes nothing, and a factor
    // below 0 (or not a number) is refused.
    bool accelerate(float factor);

    // Consumes the strokes into one new gesture.
    bool generateSamples(int interval, QByteArray *error);
    QByteArray toXml();
    // Replaces the gestures; the strokes stay.
    bool fromXml(const QByteArray &text, QByteArray *error);

    std::vector<MultiTouchInfo> gestures;
    float areaWidth = 0;
    float areaHeight = 0;
    int unit = MilliMeter;
    std::vector<Stroke> strokes;
};

// m ∗ n applies n first, then m.
TouchBuilder::Matrix operator*(const TouchBuilder::Matrix &m, const TouchBuilder::Matrix &n);

// The attribute read as a number, with anything after the number ignored;
// the default when it is absent or holds no number (status then 2).
int attributeValue(const TiXmlElement *element, const char *name, int defaultValue, int *status = nullptr);
float attributeValue(const TiXmlElement *element, const char *name, float defaultValue, int *status = nullptr);

} // namespace Wexel
