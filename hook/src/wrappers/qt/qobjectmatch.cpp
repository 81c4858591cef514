#include "qobjectmatch.h"

#include "class.h"
#include "inspector.h"
#include "matchtext.h"
#include "property.h"
#include "propertypath.h"
#include "qobjectwrapper.h"
#include "qtnamegenerator.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "wrapperconfig.h"

#include <QtCore/QSet>
#include <QtCore/QVarLengthArray>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace Wexel {
namespace QtWrapper {

namespace {

constexpr int BoolClassId = 3;

bool recordingOrPicking()
{
    const Application *application = Application::self();
    return Inspector::self()->isEventRecordingEnabled() || (application && application->pickingMode());
}

// The value's text finds exactly this object.
bool finds(const PropertyValue &value, QObject *expected)
{
    const Application *application = Application::self();
    if (!application || !expected)
        return false;
    SharedPtr<Object> found = application->findObject(value.stringValue());
    return found && retrieveQObject(found) == expected;
}

bool textMatches(const PropertyValue &value, const QString &text, QObject *object)
{
    const QString bare = removeMnemonic(text);
    if (propValueMatches(value, bare, object))
        return true;
    // A text without markers was just tried.
    return bare.size() != text.size() && propValueMatches(value, text, object);
}

// Candidates of one lookup share their class, so the last property found is
// asked for first; classes and their properties live for the process (the
// inspector that owns them is never deleted), so the pointers stay valid.
SharedPtr<Object> scriptProperty(SharedPtr<Object> object, const QString &key)
{
    if (key.contains(QLatin1Char('.')) || !object || !object->type())
        return getWexelProperty(object, key);
    static const Class *lastClass = nullptr;
    static QString lastKey;
    static const Property *lastProperty = nullptr;
    const Property *property = nullptr;
    if (object->type() == lastClass && key == lastKey) {
        property = lastProperty;
    } else {
        property = object->type()->property(key);
        if (property) {
            lastClass = object->type();
            lastKey = key;
            lastProperty = property;
        }
    }
    return property ? property->get(object) : SharedPtr<Object>();
}

// The neighbour pair of a side ("left" or "above"): type by inheritance,
// text as shown.
bool neighbourPairMatches(QObject *object, const ObjectName &name, const QString &typeKey, const QString &textKey,
                          bool left)
{
    QWidget *l = nullptr;
    QWidget *a = nullptr;
    leftAndAboveNeighbor(object, &l, &a);
    QWidget *neighbour = left ? l : a;
    if (!neighbour || !neighbour->inherits(name.property(typeKey).stringValue().toUtf8().constData()))
        return false;
    return textMatches(name.property(textKey), widgetText(neighbour), neighbour);
}

// A label of the object's window whose buddy it is and that fits the key.
bool buddyMatches(QObject *object, const QString &key, const PropertyValue &value)
{
    // Labels name widgets only; anything else has no buddy.
    if (!object->isWidgetType())
        return false;
    const QList<QLabel *> labels = static_cast<QWidget *>(object)->window()->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy() != object)
            continue;
        if (key == QLatin1String("buddy") ? finds(value, label)
            : key == QLatin1String("buddyText") ? textMatches(value, label->text(), label)
                                                : propValueMatches(value, label->objectName(), label))
            return true;
    }
    return false;
}

enum class Cell { NotAsked, Matches, Fails };

Cell cellPosition(QObject *object, const ObjectName &name, QSet<QString> &handled)
{
    const PropertyMap &props = name.properties();
    const QString row = QStringLiteral("row");
    const QString column = QStringLiteral("column");
    const QString rowIndex = QStringLiteral("rowIndex");
    const QString columnIndex = QStringLiteral("columnIndex");
    if (!object->isWidgetType()
        || !(props.contains(row) || props.contains(column) || props.contains(rowIndex) || props.contains(columnIndex)))
        return Cell::NotAsked;
    QObject *grandparent = object->parent() ? object->parent()->parent() : nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(grandparent);
    if (!view || !view->model())
        return Cell::Fails;
    QString rowText;
    QString columnText;
    bool tree = false;
    if (props.contains(rowIndex) && props.contains(columnIndex)) {
        rowText = props.value(rowIndex).stringValue();
        columnText = props.value(columnIndex).stringValue();
        handled.insert(rowIndex);
        handled.insert(columnIndex);
    } else if (props.contains(row) && props.contains(column)) {
        rowText = props.value(row).stringValue();
        columnText = props.value(column).stringValue();
        handled.insert(row);
        handled.insert(column);
        tree = view->inherits("QTreeView");
    } else {
        return Cell::Fails;
    }
    bool rowOk = false;
    bool columnOk = false;
    const int r = rowText.toInt(&rowOk);
    const int c = columnText.toInt(&columnOk);
    if (!rowOk || !columnOk)
        return Cell::Fails;
    auto *widget = static_cast<QWidget *>(object);
    const QModelIndex index = view->indexAt(widget->pos());
    if (!index.isValid() || view->indexWidget(index) != widget)
        return Cell::Fails;
    if (!tree && (index.row() != r || index.column() != c))
        return Cell::Fails;
    return Cell::Matches;
}

// Which tests a name asks for; the candidates of one lookup share their
// name, so it is worked out once per name rather than per candidate.
struct Shape
{
    PropertyMap map;
    bool visible = false;
    bool left = false;
    bool above = false;
    bool leftPair = false;
    bool abovePair = false;
    bool cell = false;
    // The properties of the main pass, in key order.
    QList<QString> keys;
};

Shape shapeOf(const PropertyMap &props)
{
    // Nested lookups replace it; callers keep a copy.
    static Shape last;
    static bool valid = false;
    if (valid && last.map.isSharedWith(props))
        return last;
    Shape shape;
    shape.map = props;
    const auto has = [&props](const char *key) { return props.contains(QLatin1String(key)); };
    shape.visible = has("visible");
    shape.left = has("leftWidget");
    shape.above = has("aboveWidget");
    shape.leftPair = has("leftWidgetText") && has("leftWidgetType");
    shape.abovePair = has("aboveWidgetText") && has("aboveWidgetType");
    shape.cell = has("row") || has("column") || has("rowIndex") || has("columnIndex");
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!isScopeProperty(it.key()))
            shape.keys.append(it.key());
    }
    last = shape;
    valid = true;
    return shape;
}

} // namespace

bool isScopeProperty(const QString &name)
{
    static const QSet<QString> scope = {
        QStringLiteral("type"),          QStringLiteral("occurrence"),     QStringLiteral("parentWidget"),
        QStringLiteral("window"),        QStringLiteral("windowCaption"),  QStringLiteral("windowName"),
        QStringLiteral("windowType"),    QStringLiteral("windowOccurrence"), QStringLiteral("container"),
        QStringLiteral("containerName"), QStringLiteral("containerLabel"), QStringLiteral("containerType"),
    };
    return scope.contains(name);
}

bool propValueMatches(const PropertyValue &value, const QString &text, QObject *object)
{
    return value.matches(text) || textMatchesWithTranslation(value.stringValue(), text, object);
}

namespace {
template<typename List>
bool tolerate(List &candidate, const QString &property, const QList<QString> &caller)
{
    if (recordingOrPicking())
        return false;
    if (!candidate.isEmpty() && !caller.isEmpty() && candidate.size() >= caller.size())
        return false;
    candidate.append(property);
    return true;
}
}

bool addPropertyIfReplaying(QList<QString> &candidate, const QString &property, const QList<QString> &caller)
{
    return tolerate(candidate, property, caller);
}

bool qObjectMatches(QObject *object, const ObjectName &name, QList<QString> &unmatched)
{
    if (!object)
        return false;
    const PropertyMap &props = name.properties();
    const Shape shape = shapeOf(props);
    QSet<QString> handled;
    // Most candidates miss the same few properties: no list is made for them
    // unless the caller's differs.
    QVarLengthArray<QString, 4> missed;
    const auto mismatch = [&](const QString &property) { return tolerate(missed, property, unmatched); };

    const QString visibleKey = QStringLiteral("visible");
    auto visible = shape.visible ? props.constFind(visibleKey) : props.cend();
    if (visible != props.cend()) {
        const QString text = visible->stringValue();
        const bool expected = text == QLatin1String("1") || text == QLatin1String("true");
        if (object->isWidgetType()) {
            handled.insert(visibleKey);
            if (isQWidgetVisible(static_cast<QWidget *>(object)) != expected && !mismatch(visibleKey))
                return false;
        } else if (object->isWindowType() && !object->inherits("QWidgetWindow")) {
            handled.insert(visibleKey);
            if (static_cast<QWindow *>(object)->isVisible() != expected && !mismatch(visibleKey))
                return false;
        }
    }
    for (const bool left : { true, false }) {
        if (!(left ? shape.left : shape.above))
            continue;
        const QString key = left ? QStringLiteral("leftWidget") : QStringLiteral("aboveWidget");
        auto it = props.constFind(key);
        if (it == props.cend())
            continue;
        QWidget *l = nullptr;
        QWidget *a = nullptr;
        leftAndAboveNeighbor(object, &l, &a);
        QWidget *neighbour = left ? l : a;
        if ((!neighbour || !finds(*it, neighbour)) && !mismatch(key))
            return false;
        handled.insert(key);
    }
    for (const bool left : { true, false }) {
        const QString textKey = left ? QStringLiteral("leftWidgetText") : QStringLiteral("aboveWidgetText");
        const QString typeKey = left ? QStringLiteral("leftWidgetType") : QStringLiteral("aboveWidgetType");
        if (!(left ? shape.leftPair : shape.abovePair))
            continue;
        if (!neighbourPairMatches(object, name, typeKey, textKey, left)) {
            const bool typeTolerated = mismatch(typeKey);
            const bool textTolerated = mismatch(textKey);
            if (!typeTolerated || !textTolerated)
                return false;
        }
        handled.insert(textKey);
        handled.insert(typeKey);
    }
    if (shape.cell && cellPosition(object, name, handled) == Cell::Fails)
        return false;

    // Only properties read through scripts need the object wrapped.
    SharedPtr<Object> wrapped;
    const auto scriptObject = [&] {
        if (!wrapped)
            wrapped = wrapQObject(object);
        return wrapped;
    };
    const WrapperConfig *config = Application::self() ? Application::self()->wrapperConfig() : nullptr;
    const bool skipMissing = config && config->qObjectLookupSkipMissingProperties();
    for (const QString &key : shape.keys) {
        const PropertyValue &value = *props.constFind(key);
        if (handled.contains(key))
            continue;
        if (key == QLatin1String("unnamed")) {
            const bool named = !normalizedObjectName(object).isEmpty();
            const QString text = value.stringValue();
            if (((text == QLatin1String("1") && named) || (text == QLatin1String("0") && !named)) && !mismatch(key))
                return false;
            continue;
        }
        if (key == QLatin1String("name")) {
            QString expected = value.stringValue();
            QString actual = object->objectName();
            if (expected == QLatin1String("unnamed"))
                expected.clear();
            if (actual == QLatin1String("unnamed"))
                actual.clear();
            if (expected.isEmpty() && actual.isEmpty())
                return true;
            if ((expected.isEmpty() || actual.isEmpty() || !value.matches(actual)) && !mismatch(key))
                return false;
            continue;
        }
        if (key == QLatin1String("buddy") || key == QLatin1String("buddyText") || key == QLatin1String("buddyName")) {
            if (buddyMatches(object, key, value))
                continue;
            const bool a = mismatch(QStringLiteral("buddy"));
            const bool b = mismatch(QStringLiteral("buddyName"));
            const bool c = mismatch(QStringLiteral("buddyText"));
            if (!a || !b || !c)
                return false;
        }
        SharedPtr<Object> property = scriptProperty(scriptObject(), key);
        bool matched = false;
        if (!property) {
            if (skipMissing)
                continue;
        } else if (value.isObject()) {
            const Application *application = Application::self();
            SharedPtr<Object> found = application ? application->findObject(value.stringValue()) : SharedPtr<Object>();
            matched = found && found->sameAs(property);
        } else if (property->type() && property->type()->classId() == BoolClassId
                   && value.matchingMode() == PropertyValue::Exact) {
            const bool on = property->toBoolean();
            matched = value.matches(on ? QStringLiteral("1") : QStringLiteral("0"))
                || value.matches(on ? QStringLiteral("true") : QStringLiteral("false"));
        } else {
            matched = textMatches(value, property->toString(), object);
        }
        if (!matched && !mismatch(key))
            return false;
    }
    if (!std::equal(missed.cbegin(), missed.cend(), unmatched.cbegin(), unmatched.cend()))
        unmatched = QList<QString>(missed.cbegin(), missed.cend());
    return missed.isEmpty();
}

} // namespace QtWrapper
} // namespace Wexel
