#include "touchbuilder.h"

#include "tinyxmlqt.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>

namespace Wexel {

namespace {
// Gesture markup nests four deep; deeper markup would take TinyXML's
// recursive parser and destructor down the stack.
constexpr int MaximumMarkupDepth = 64;

QByteArray real(float value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    if (n >= 0 && size_t(n) < sizeof buffer)
        return QByteArray(buffer, n);
    // Only the largest floats need more room.
    QByteArray wide(n + 1, Qt::Uninitialized);
    std::snprintf(wide.data(), size_t(wide.size()), "%.2f", double(value));
    wide.chop(1);
    return wide;
}

const char *unitName(int unit)
{
    switch (unit) {
    case TouchBuilder::MilliMeter:
        return "mm";
    case TouchBuilder::LogicalPoint:
        return "pt";
    default:
        // No name of its own: written, and read back, as pixels.
        return "px";
    }
}

int unitFromName(const char *text)
{
    if (!text)
        return TouchBuilder::Pixel;
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word == "mm")
        return TouchBuilder::MilliMeter;
    if (word == "pt")
        return TouchBuilder::LogicalPoint;
    return TouchBuilder::Pixel;
}

// (time + 0.5) × factor, cut towards zero; beyond the range of a stamp it
// stays at the range's ends.
quint32 scaledTime(quint32 time, float factor)
{
    const double scaled = (double(time) + 0.5) * double(factor);
    if (!(scaled > 0))
        return 0;
    if (scaled >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(scaled);
}

void combine(TouchBuilder::MultiTouchInfo &gesture, const TouchBuilder::Matrix &t)
{
    gesture.transform = gesture.transformPending ? t * gesture.transform : t;
    gesture.transformPending = true;
}

template<typename T>
T readAttribute(const TiXmlElement *element, const char *name, T defaultValue, int *status)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return defaultValue;
    std::istringstream in(text);
    T value;
    if (!(in >> value)) {
        if (status)
            *status = 2;
        return defaultValue;
    }
    return value;
}

bool occurs(const TouchBuilder::Sample &sample, int pointer)
{
    for (const TouchBuilder::Point &p : sample.points) {
        if (p.pointer == pointer)
            return true;
    }
    return false;
}

void readElement(const TiXmlElement *element, std::vector<TouchBuilder::MultiTouchInfo> &gestures);

void readChildren(const TiXmlNode *parent, std::vector<TouchBuilder::MultiTouchInfo> &gestures)
{
    for (const TiXmlElement *child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
        readElement(child, gestures);
}

void readElement(const TiXmlElement *element, std::vector<TouchBuilder::MultiTouchInfo> &gestures)
{
    const std::string name = element->ValueStr();
    if (name == "gestures") {
        readChildren(element, gestures);
    } else if (name == "multi-point") {
        TouchBuilder::MultiTouchInfo gesture;
        gesture.areaWidth = attributeValue(element, "area-width", 0.0f);
        gesture.areaHeight = attributeValue(element, "area-height", 0.0f);
        gesture.unit = unitFromName(element->Attribute("unit"));
        gestures.push_back(gesture);
        readChildren(element, gestures);
    } else if (name == "sample") {
        if (gestures.empty())
            return;
        gestures.back().samples.emplace_back(quint32(attributeValue(element, "timestamp", 0)));
        readChildren(element, gestures);
    } else if (name == "point") {
        if (gestures.empty() || gestures.back().samples.empty())
            return;
        gestures.back().samples.back().points.emplace_back(
            attributeValue(element, "pointer", 0), attributeValue(element, "x", 0.0f),
            attributeValue(element, "y", 0.0f), attributeValue(element, "pressure", -1.0f),
            attributeValue(element, "size", -1.0f), TouchBuilder::Unset);
    }
}
}

TouchBuilder::Movement::~Movement() = default;

void TouchBuilder::Matrix::map(Point &point) const
{
    const float x = a * point.x + b * point.y + c;
    const float y = d * point.x + e * point.y + f;
    point.x = x;
    point.y = y;
}

TouchBuilder::Matrix operator*(const TouchBuilder::Matrix &m, const TouchBuilder::Matrix &n)
{
    TouchBuilder::Matrix r;
    r.a = m.a * n.a + m.b * n.d;
    r.b = m.a * n.b + m.b * n.e;
    r.c = m.a * n.c + m.b * n.f + m.c;
    r.d = m.d * n.a + m.e * n.d;
    r.e = m.d * n.b + m.e * n.e;
    r.f = m.d * n.c + m.e * n.f + m.f;
    return r;
}

void TouchBuilder::MultiTouchInfo::applyPendingEdits()
{
    for (Sample &sample : samples) {
        if (transformPending) {
            for (Point &point : sample.points)
                transform.map(point);
        }
        if (timeFactorPending)
            sample.timestamp = scaledTime(sample.timestamp, timeFactor);
    }
    timeFactorPending = false;
    transformPending = false;
}

void TouchBuilder::MultiTouchInfo::updatePointerStates()
{
    const size_t n = samples.size();
    for (size_t k = 0; k < n; ++k) {
        for (Point &point : samples[k].points) {
            if (k == 0 || !occurs(samples[k - 1], point.pointer))
                point.state = Down;
            else if (k + 1 == n || !occurs(samples[k + 1], point.pointer))
                point.state = Up;
            else
                point.state = Move;
        }
    }
    applyPendingEdits();
}

QByteArray TouchBuilder::MultiTouchInfo::toXml(const QByteArray &indent, int flags)
{
    applyPendingEdits();
    QByteArray xml;
    if (flags & 1)
        xml += indent + "<multi-point area-width='" + real(areaWidth) + "' area-height='" + real(areaHeight)
            + "' unit='" + unitName(unit) + "'>\n";
    for (const Sample &sample : samples) {
        xml += indent + "  <sample timestamp='" + QByteArray::number(sample.timestamp) + "'>\n";
        for (const Point &point : sample.points) {
            xml += indent + "    <point pointer='" + QByteArray::number(point.pointer) + "' x='" + real(point.x)
                + "' y='" + real(point.y);
            if (point.pressure >= 0)
                xml += "' pressure='" + real(point.pressure);
            if (point.size >= 0)
                xml += "' size='" + real(point.size);
            xml += "'/>\n";
        }
        xml += indent + "  </sample>\n";
    }
    if (flags & 1)
        xml += indent + "</multi-point>\n";
    return xml;
}

TouchBuilder::TouchBuilder() = default;

void TouchBuilder::translate(float dx, float dy)
{
    Matrix t;
    t.c = dx;
    t.f = dy;
    for (MultiTouchInfo &gesture : gestures)
        combine(gesture, t);
}

void TouchBuilder::scale(float sx, float sy, float cx, float cy, bool aboutAreaCentre)
{
    for (MultiTouchInfo &gesture : gestures) {
        const float x = aboutAreaCentre ? gesture.areaWidth * 0.5f : cx;
        const float y = aboutAreaCentre ? gesture.areaHeight * 0.5f : cy;
        Matrix t;
        t.a = sx;
        t.c = x - x * sx;
        t.e = sy;
        t.f = y - y * sy;
        combine(gesture, t);
    }
}

// A positive angle turns counter-clockwise on a screen whose y axis points down.
void TouchBuilder::rotate(float degrees, float cx, float cy, bool aboutAreaCentre)
{
    const double r = double(degrees) * 3.141592653589793 / 180;
    const float s = float(std::sin(r));
    const float c = float(std::cos(r));
    for (MultiTouchInfo &gesture : gestures) {
        const float x = aboutAreaCentre ? gesture.areaWidth * 0.5f : cx;
        const float y = aboutAreaCentre ? gesture.areaHeight * 0.5f : cy;
        Matrix t;
        t.a = c;
        t.b = s;
        t.c = x - x * c - y * s;
        t.d = -s;
        t.e = c;
        t.f = y + x * s - y * c;
        combine(gesture, t);
    }
}

bool TouchBuilder::accelerate(float factor)
{
    if (!(factor >= 0))
        return false;
    if (factor == 0)
        return true;
    const float g = 1 / factor;
    for (MultiTouchInfo &gesture : gestures) {
        gesture.timeFactor = gesture.timeFactorPending ? gesture.timeFactor * g : g;
        gesture.timeFactorPending = true;
    }
    return true;
}

bool TouchBuilder::generateSamples(int interval, QByteArray *error)
{
    if (interval <= 0) {
        *error = "Sampling interval must be above 0";
        return false;
    }
    MultiTouchInfo fresh;
    fresh.areaWidth = areaWidth;
    fresh.areaHeight = areaHeight;
    fresh.unit = unit;
    gestures.push_back(fresh);
    const size_t target = gestures.size() - 1;

    // Wide enough that no movement's end and no sampling time wraps.
    quint64 t = 0;
    int nextId = 0;
    std::set<int> freeIds;
    while (!strokes.empty()) {
        std::vector<Point> points;
        for (auto it = strokes.begin(); it != strokes.end();) {
            Stroke &stroke = *it;
            if (stroke.movements.empty()) {
                *error = "Stroke added without a movement";
                return false;
            }
            if (stroke.startTime > t) {
                ++it;
                continue;
            }
            auto &movements = stroke.movements;
            while (!movements.empty()
                   && quint64(movements.front()->startTime) + movements.front()->duration < t)
                movements.erase(movements.begin());
            if (movements.empty()) {
                const int id = stroke.point.pointer;
                if (id >= 0) {
                    if (id == nextId - 1)
                        nextId = id;
                    else
                        freeIds.insert(id);
                }
                it = strokes.erase(it);
                continue;
            }
            if (stroke.point.pointer == -1) {
                if (!freeIds.empty()) {
                    stroke.point.pointer = *freeIds.begin();
                    freeIds.erase(freeIds.begin());
                } else {
                    stroke.point.pointer = nextId++;
                }
            }
            const Movement &m = *movements.front();
            // A movement without duration is at its end at once.
            const double fraction = m.duration ? double(t - m.startTime) / double(m.duration) : 1.0;
            Point point = stroke.point;
            m.sample(float(fraction), point);
            points.push_back(point);
            ++it;
        }
        if (points.empty()) {
            if (!strokes.empty()) {
                *error = "No pointers down at " + QByteArray::number(t);
                return false;
            }
        } else {
            Sample sample{quint32(t)};
            sample.points = std::move(points);
            gestures[target].samples.push_back(std::move(sample));
        }
        t += quint64(interval);
    }
    return true;
}

QByteArray TouchBuilder::toXml()
{
    QByteArray xml = "<gestures version='1.0'>\n";
    for (MultiTouchInfo &gesture : gestures)
        xml += gesture.toXml("  ", 1);
    xml += "</gestures>\n";
    return xml;
}

bool TouchBuilder::fromXml(const QByteArray &text, QByteArray *error)
{
    if (TinyXMLQt::elementDepth(text) > MaximumMarkupDepth) {
        *error = "Error in XML data elements nested too deeply";
        return false;
    }
    // UTF-8 read byte by byte: the same elements and values for any UTF-8
    // text, and the nesting check above sees the markup as the parser does
    // (in its UTF-8 mode a stray lead byte would swallow the bytes after it).
    const char *start = text.constData();
    if (text.startsWith("\xEF\xBB\xBF"))
        start += 3;
    TiXmlDocument document;
    document.Parse(start, nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        *error = QByteArray("Error in XML data ") + document.ErrorDesc();
        return false;
    }
    gestures.clear();
    readChildren(&document, gestures);
    return true;
}

int attributeValue(const TiXmlElement *element, const char *name, int defaultValue, int *status)
{
    return readAttribute(element, name, defaultValue, status);
}

float attributeValue(const TiXmlElement *element, const char *name, float defaultValue, int *status)
{
    return readAttribute(element, name, defaultValue, status);
}

} // namespace Wexel
