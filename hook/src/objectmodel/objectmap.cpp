#include "objectmap.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <vector>

#include <cstdio>

namespace Wexel {

namespace {
ObjectMap *selfPtr = nullptr;

const char *const objectIdentifyingProperties[] = {
    "innerText", "simplifiedInnerText", "text", "title", "windowTitle", "caption", "label", "name",
    "objectName", "img_name", "img_alt", "id", "img_id", "value", "buddy", "parentWidget", "leftWidget",
    "aboveWidget", "leftObject", "aboveObject", "stringValue", "className", "row", "currentTitle",
    "placeholder", "resourceName", "toolTip", nullptr};
const char *const windowIdentifyingProperties[] = {"window", nullptr};
const char *const containerIdentifyingProperties[] = {"container", "form", nullptr};
const char *const typeIdentifyingProperties[] = {"type", "tagName", "basetype", "styletype", nullptr};
const char *const helperWidgetNames[] = {"qt_viewport", "tab control", "qt_clipped_viewport", "qt_spinbox_edit",
                                         "automatic menu bar", nullptr};
const char *const objectReferenceProperties[] = {
    "buddy", "parentWidget", "container", "leftWidget", "aboveWidget", "window", "leftLabel", "aboveLabel",
    "rightLabel", "tableView", "leftObject", "aboveObject", nullptr};

bool listed(const char *const *list, const QString &text)
{
    for (; *list; ++list) {
        if (text == QLatin1String(*list))
            return true;
    }
    return false;
}

// The first usable value among the listed properties. A reference is
// followed to the object it names; visited ends a chain that loops.
QString identifyingProperty(const PropertyMap &properties, const char *const *list, QSet<QString> &visited)
{
    for (; *list; ++list) {
        const QString key = QLatin1String(*list);
        const auto it = properties.constFind(key);
        if (it == properties.cend())
            continue;
        const QString value = it.value().stringValue();
        if (listed(objectReferenceProperties, key)) {
            if (visited.contains(value))
                return QString();
            visited.insert(value);
            const QString real = ObjectMap::self() ? ObjectMap::self()->realName(value) : value;
            return identifyingProperty(parseNameByProperties(real, nullptr), objectIdentifyingProperties, visited);
        }
        if (key == QLatin1String("name") && (value == QLatin1String("unnamed") || listed(helperWidgetNames, value)))
            continue;
        if (value.isEmpty())
            continue;
        if (key == QLatin1String("row")) {
            const auto column = properties.constFind(QStringLiteral("column"));
            if (column == properties.cend())
                continue;
            return value + QLatin1Char('_') + column.value().stringValue();
        }
        return value;
    }
    return QString();
}

QString identifyingProperty(const PropertyMap &properties, const char *const *list)
{
    QSet<QString> visited;
    return identifyingProperty(properties, list, visited);
}

void appendPart(QString &body, const QString &part)
{
    if (part.isEmpty())
        return;
    if (!body.isEmpty())
        body += QLatin1Char('.');
    body += part;
}

// Hierarchical names escape only ".", "[" and the backslash itself.
QString normalizedBackslashes(const QString &name)
{
    QString out;
    out.reserve(name.size());
    bool odd = false;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\')) {
            odd = !odd;
        } else {
            if (odd && c != QLatin1Char('.') && c != QLatin1Char('['))
                out += QLatin1Char('\\');
            odd = false;
        }
        out += c;
    }
    return out;
}

struct OldNameCopy
{
    const char *reference;
    const char *property;
    const char *newKey;
};

const OldNameCopy oldNameCopies[] = {
    {"window", "name", "windowName"},           {"window", "type", "windowType"},
    {"window", "occurrence", "windowOccurrence"}, {"window", "caption", "windowCaption"},
    {"container", "name", "containerName"},     {"container", "type", "containerType"},
    {"container", "text", "containerLabel"},    {"buddy", "text", "buddyText"},
};
}

namespace {
// A property set's hash: equal sets (keys, value texts and modes) hash
// alike, whatever their types.
size_t propertySetHash(const PropertyMap &properties)
{
    size_t h = size_t(properties.size());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        h = qHashMulti(h, it.key(), it.value().stringValue(), int(it.value().matchingMode()));
    return h;
}
}

class ObjectMapPrivate
{
public:
    struct RealEntry
    {
        ObjectName name;
        QString symbolic;
    };

    // One real name as the reverse scan compares it: hashes first, so that
    // most entries are passed over without touching their names.
    struct ScanEntry
    {
        size_t textHash;
        size_t propertyHash;
        bool multiProperty;
        const QString *text;
        const RealEntry *entry;
    };

    void insert(const ObjectName &name, const QString &symbolic)
    {
        symbolicNames.insert(symbolic, name);
        realNames.insert(name.qualifiedName(), RealEntry{name, symbolic});
        scan.clear();
    }

    void buildScan() const
    {
        scan.reserve(size_t(realNames.size()));
        for (auto it = realNames.cbegin(); it != realNames.cend(); ++it) {
            const bool multiProperty = it->name.isMultiProperty();
            scan.push_back(ScanEntry{qHash(it.key()), multiProperty ? propertySetHash(it->name.properties()) : 0,
                                     multiProperty, &it.key(), &it.value()});
        }
    }

    // The symbolic name of the first real name equal to either form, as
    // ObjectName's equality has it: the same text, or two multi-property
    // names with the same properties.
    const QString *find(const ObjectName &name, const ObjectName &oldName) const
    {
        if (scan.empty())
            buildScan();
        struct Wanted
        {
            const ObjectName &name;
            size_t textHash;
            bool multiProperty;
            size_t propertyHash;
        };
        const Wanted wanted[] = {
            {name, qHash(name.qualifiedName()), name.isMultiProperty(),
             name.isMultiProperty() ? propertySetHash(name.properties()) : 0},
            {oldName, qHash(oldName.qualifiedName()), oldName.isMultiProperty(),
             oldName.isMultiProperty() ? propertySetHash(oldName.properties()) : 0},
        };
        for (const ScanEntry &entry : scan) {
            for (const Wanted &w : wanted) {
                if (entry.textHash == w.textHash && *entry.text == w.name.qualifiedName())
                    return &entry.entry->symbolic;
                if (entry.multiProperty && w.multiProperty && entry.propertyHash == w.propertyHash
                    && samePropertySets(entry.entry->name.properties(), w.name.properties()))
                    return &entry.entry->symbolic;
            }
        }
        return nullptr;
    }

    QMap<QString, RealEntry> realNames;
    // Made on the first search after a change.
    mutable std::vector<ScanEntry> scan;
    QMap<QString, ObjectName> symbolicNames;
    bool flag = false;
    bool modified = false;
};

ObjectMap::ObjectMap(bool flag) : d_ptr(new ObjectMapPrivate)
{
    d_ptr->flag = flag;
    selfPtr = this;
}

ObjectMap::~ObjectMap()
{
    if (selfPtr == this)
        selfPtr = nullptr;
}

ObjectMap *ObjectMap::self()
{
    return selfPtr;
}

void ObjectMap::add(const ObjectName &name, const QString &symbolic)
{
    Q_D(ObjectMap);
    d->insert(name, symbolic);
    d->modified = true;
}

void ObjectMap::clear()
{
    Q_D(ObjectMap);
    d->realNames.clear();
    d->symbolicNames.clear();
    d->scan.clear();
}

ObjectName ObjectMap::objectName(const QString &name) const
{
    Q_D(const ObjectMap);
    if (!name.startsWith(QLatin1Char(':')))
        return ObjectName(name);
    const auto it = d->symbolicNames.constFind(name);
    if (it != d->symbolicNames.cend())
        return it.value();
    return ObjectName(name.mid(1));
}

QString ObjectMap::realName(const QString &name) const
{
    return objectName(name).qualifiedName();
}

const QMap<QString, ObjectName> &ObjectMap::symbolicNames() const
{
    return d_ptr->symbolicNames;
}

bool ObjectMap::isModified() const
{
    return d_ptr->modified;
}

QString ObjectMap::toString() const
{
    Q_D(const ObjectMap);
    QString text;
    for (auto it = d->symbolicNames.cbegin(); it != d->symbolicNames.cend(); ++it) {
        text += escapeForSerialize(it.key());
        text += QLatin1Char('\t');
        text += escapeForSerialize(it.value().qualifiedName());
        text += QLatin1Char('\n');
    }
    return text;
}

QString ObjectMap::escapeForSerialize(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

QString ObjectMap::unescapeFromSerialize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (i + 1 == n)
            break;
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += c + QString(next);
    }
    return out;
}

QList<QPair<QString, ObjectName>> ObjectMap::parseSerializedMap(const QString &text)
{
    QList<QPair<QString, ObjectName>> entries;
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringView line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const QString symbolic = unescapeFromSerialize(line.left(tab).toString());
        QString real = unescapeFromSerialize(line.mid(tab + 1).toString());
        if (!isMultiPropertyName(real))
            real = normalizedBackslashes(real);
        entries.append(qMakePair(symbolic, ObjectName(real)));
    }
    return entries;
}

void ObjectMap::loadFromString(const QString &text)
{
    Q_D(ObjectMap);
    const QList<QPair<QString, ObjectName>> entries = parseSerializedMap(text);
    for (const auto &entry : entries)
        d->insert(entry.second, entry.first);
}

bool ObjectMap::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    clear();
    loadFromString(QString::fromUtf8(file.readAll()));
    return true;
}

bool ObjectMap::saveToFile(const QString &path)
{
    Q_D(ObjectMap);
    if (!d->modified)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "ObjectMap::save() failed when opening '%s'\n", path.toLocal8Bit().constData());
        return false;
    }
    file.write(toString().toUtf8());
    d->modified = false;
    return true;
}

void ObjectMap::setSymbolicNames(const QMap<QString, ObjectName> &names)
{
    Q_D(ObjectMap);
    d->modified = true;
    d->symbolicNames = names;
    d->realNames.clear();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        d->realNames.insert(it.value().qualifiedName(), ObjectMapPrivate::RealEntry{it.value(), it.key()});
    d->scan.clear();
}

bool ObjectMap::isMultiPropertyName(const QString &text)
{
    return Wexel::isMultiPropertyName(text);
}

QString ObjectMap::convertToOldName(const QString &name) const
{
    Q_D(const ObjectMap);
    if (!isMultiPropertyName(name))
        return name;
    PropertyMap properties = parseNameByProperties(name, nullptr);
    const QString nameKey = QStringLiteral("name");
    if (properties.value(nameKey).stringValue() == QLatin1String("unnamed"))
        properties.remove(nameKey);
    for (const char *reference : {"window", "container", "buddy"}) {
        const QString key = QLatin1String(reference);
        const auto it = properties.constFind(key);
        if (it == properties.cend())
            continue;
        const PropertyMap referenced = d->symbolicNames.value(it.value().stringValue()).properties();
        properties.remove(key);
        for (const OldNameCopy &copy : oldNameCopies) {
            if (qstrcmp(copy.reference, reference) != 0)
                continue;
            const auto source = referenced.constFind(QLatin1String(copy.property));
            if (source == referenced.cend())
                continue;
            const QString value = source.value().stringValue();
            if (qstrcmp(copy.property, "name") == 0 && value == QLatin1String("unnamed"))
                continue;
            properties.insert(QLatin1String(copy.newKey),
                              PropertyValue(value, PropertyValue::Exact, PropertyValue::TextValue));
        }
    }
    if (properties.isEmpty())
        return QStringLiteral("{}");
    QString text = QStringLiteral("{");
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QString value = it.value().stringValue();
        value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        text += it.key() + QStringLiteral("='") + value + QStringLiteral("' ");
    }
    text.back() = QLatin1Char('}');
    return text;
}

QString ObjectMap::printableName(const QString &name) const
{
    Q_D(const ObjectMap);
    QString result = name;
    if (isMultiPropertyName(name)) {
        const PropertyMap properties = parseNameByProperties(name, nullptr);
        result = QStringLiteral("{");
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            result += it.key() + modifierToString(it.value().matchingMode());
            if (it.value().isObject())
                result += printableName(it.value().stringValue()) + QLatin1Char(' ');
            else
                result += QLatin1Char('\'') + escapeBackslashes(it.value().stringValue()) + QStringLiteral("' ");
        }
        if (result.endsWith(QLatin1Char(' ')))
            result.chop(1);
        result += QLatin1Char('}');
    }
    if (result.isEmpty() || result.startsWith(QLatin1Char(':')))
        return result;
    const QString *symbolic = d->find(ObjectName(result), ObjectName(convertToOldName(result)));
    return symbolic ? *symbolic : result;
}

QString ObjectMap::fixedName(const QString &name, bool create)
{
    if (!isMultiPropertyName(name))
        return name;
    const PropertyMap properties = parseNameByProperties(name, nullptr);
    QString text = QStringLiteral("{");
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it != properties.cbegin())
            text += QLatin1Char(' ');
        const QString value = it.value().isObject() ? symbolicName(it.value().stringValue(), create)
                                                    : it.value().stringValue();
        text += it.key() + modifierToString(it.value().matchingMode()) + QLatin1Char('\'')
            + escapeBackslashes(value) + QLatin1Char('\'');
    }
    text += QLatin1Char('}');
    return text;
}

QString ObjectMap::symbolicName(const QString &name, bool create)
{
    Q_D(ObjectMap);
    const QString fixed = fixedName(name, create);
    if (fixed.isEmpty() || fixed.startsWith(QLatin1Char(':')))
        return fixed;
    const ObjectName real(fixed);
    if (const QString *symbolic = d->find(real, ObjectName(convertToOldName(fixed))))
        return *symbolic;
    if (!create)
        return fixed;
    QString created = isMultiPropertyName(fixed) ? multiPropNameToSymbolic(fixed) : QLatin1Char(':') + fixed;
    created.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    add(real, created);
    return created;
}

QString ObjectMap::symbolFromMultiPropName(const QString &name)
{
    const PropertyMap properties = parseNameByProperties(name, nullptr);
    QString body;
    appendPart(body, identifyingProperty(properties, windowIdentifyingProperties));
    appendPart(body, identifyingProperty(properties, containerIdentifyingProperties));
    appendPart(body, identifyingProperty(properties, objectIdentifyingProperties));
    QString type = identifyingProperty(properties, typeIdentifyingProperties);
    const qsizetype dot = type.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        type = type.mid(dot + 1);
    return body + QLatin1Char('_') + type;
}

QString ObjectMap::multiPropNameToSymbolic(const QString &name) const
{
    Q_D(const ObjectMap);
    const QString base = QLatin1Char(':') + symbolFromMultiPropName(name);
    if (!d->symbolicNames.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!d->symbolicNames.contains(candidate))
            return candidate;
    }
}

} // namespace Wexel
