#include "namegenerator.h"

#include "class.h"
#include "inspector.h"
#include "property.h"
#include "tinyxmlqt.h"
#include "wrapper.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace Wexel {

namespace {
// Descriptor markup nests a few levels; deeper markup is refused before
// the recursive parser sees it.
constexpr int MaximumMarkupDepth = 64;

struct TypeIdentifier
{
    quint16 id = 0;
    QString name;
    QMap<QString, QString> constraints;
    // Place of the descriptor in the markup read so far.
    int order = 0;

    bool operator<(const TypeIdentifier &other) const { return id < other.id; }
};

struct PropertyIdentifier
{
    enum Kind { Property = 0, Object = 1 };
    int kind = Property;
    QString name;
    qint16 group = -1;
    bool exclude = false;

    bool operator<(const PropertyIdentifier &other) const { return name < other.name; }
    bool operator==(const PropertyIdentifier &other) const
    {
        return kind == other.kind && name == other.name && group == other.group;
    }
};

using Identifiers = QList<PropertyIdentifier>;
using IdentifiersByType = QMap<TypeIdentifier, Identifiers>;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

bool isYes(const char *value)
{
    return value && qstrcmp(value, "yes") == 0;
}

quint16 typeId(const TypeIdentifier &type)
{
    QByteArray bytes = type.name.toUtf8();
    for (auto it = type.constraints.cbegin(); it != type.constraints.cend(); ++it)
        bytes += it.key().toUtf8();
    for (const QString &value : type.constraints)
        bytes += value.toUtf8();
    return qChecksum(QByteArrayView(bytes), Qt::ChecksumIso3309);
}
}

class NameGenerator::Private
{
public:
    bool parseDescriptors(const TiXmlElement *root);
    bool parseDescriptor(const TiXmlElement *element);
    TypeIdentifier parseType(const TiXmlElement *element) const;
    bool parseIdentifiers(Identifiers &list, const TiXmlElement *element, int group);

    TypeIdentifier bestTypeMatch(SharedPtr<Object> object, const QString &typeName,
                                 const QList<TypeIdentifier> &types) const;
    QList<TypeIdentifier> matchingTypes(SharedPtr<Object> object, const QList<TypeIdentifier> &types) const;
    QMap<PropertyIdentifier, QString> identifyingProperties(SharedPtr<Object> object,
                                                           const IdentifiersByType &byType, bool symbolic) const;
    SharedPtr<Object> find(const QString &name) const;

    IdentifiersByType realNameProperties;
    IdentifiersByType symbolicProperties;
    int groupCounter = -1;
    int descriptorCounter = 0;
    mutable QList<QPair<SharedPtr<Object>, ObjectName>> nameCache;
    Wrapper *wrapper = nullptr;
    NameGenerator *owner = nullptr;
};

namespace {
// Counts nested name generations of all generators; the outermost one
// forgets the names it made on the way.
class RecursionCounter
{
public:
    explicit RecursionCounter(const NameGenerator::Private *d) : m_d(d) { ++cnt; }
    ~RecursionCounter()
    {
        if (--cnt == 0)
            m_d->nameCache.clear();
    }
    operator int() const { return cnt; }

private:
    static int cnt;
    const NameGenerator::Private *m_d;
};

int RecursionCounter::cnt = 0;
}

bool NameGenerator::Private::parseDescriptors(const TiXmlElement *root)
{
    if (!root || qstrcmp(root->Value(), "objectdescriptors") != 0) {
        std::fprintf(stderr, "NameGenerator::parseDescriptors: markup seems to be malformed\n");
        return false;
    }
    for (const TiXmlElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!parseDescriptor(e))
            return false;
    }
    return true;
}

bool NameGenerator::Private::parseDescriptor(const TiXmlElement *element)
{
    if (qstrcmp(element->Value(), "descriptor") != 0) {
        std::fprintf(stderr, "NameGenerator::parseDescriptor: Unexpected element %s found while parsing.\n",
                     element->Value());
        return false;
    }
    TypeIdentifier type;
    Identifiers symbolic;
    Identifiers real;
    for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char *name = e->Value();
        if (qstrcmp(name, "type") == 0) {
            type = parseType(e);
        } else if (qstrcmp(name, "symbolicidentifiers") == 0) {
            if (!parseIdentifiers(symbolic, e, -1))
                return false;
        } else if (qstrcmp(name, "realidentifiers") == 0) {
            if (!parseIdentifiers(real, e, -1))
                return false;
        } else {
            std::fprintf(stderr, "NameGenerator::parseDescriptor: Unexpected element %s found while parsing.\n", name);
            return false;
        }
    }
    if (type.name.isEmpty()) {
        std::fprintf(stderr, "NameGenerator::parseDescriptor: Found descriptor with no type while parsing.\n");
        return false;
    }
    type.id = typeId(type);
    type.order = ++descriptorCounter;
    symbolicProperties.insert(type, symbolic);
    realNameProperties.insert(type, real);
    return true;
}

TypeIdentifier NameGenerator::Private::parseType(const TiXmlElement *element) const
{
    TypeIdentifier type;
    type.name = text(element->Attribute("name"));
    for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (qstrcmp(e->Value(), "constraint") != 0) {
            std::fprintf(stderr, "NameGenerator: parseType: Found invalid constraint element %s.\n", e->Value());
            return TypeIdentifier();
        }
        type.constraints.insert(text(e->Attribute("name")), text(e->GetText()));
    }
    return type;
}

bool NameGenerator::Private::parseIdentifiers(Identifiers &list, const TiXmlElement *element, int group)
{
    for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char *name = e->Value();
        if (qstrcmp(name, "group") == 0) {
            if (!parseIdentifiers(list, e, ++groupCounter))
                return false;
            continue;
        }
        PropertyIdentifier identifier;
        if (qstrcmp(name, "property") == 0) {
            identifier.kind = PropertyIdentifier::Property;
            identifier.exclude = isYes(e->Attribute("exclude"));
        } else if (qstrcmp(name, "object") == 0) {
            identifier.kind = PropertyIdentifier::Object;
            const char *exclude = e->Attribute("exclude");
            identifier.exclude = isYes(exclude ? exclude : e->Attribute("excluded"));
        } else {
            std::fprintf(stderr, "NameGenerator::parseIdentifiers: Found invalid identifying element %s.\n", name);
            return false;
        }
        identifier.name = text(e->GetText());
        identifier.group = qint16(group);
        list.append(identifier);
    }
    return true;
}

// Types with as many constraints keep the order of the markup, so that a
// name never depends on the sort routine.
TypeIdentifier NameGenerator::Private::bestTypeMatch(SharedPtr<Object> object, const QString &typeName,
                                                     const QList<TypeIdentifier> &types) const
{
    QList<TypeIdentifier> candidates;
    for (const TypeIdentifier &type : types) {
        if (type.name == typeName)
            candidates.append(type);
    }
    std::sort(candidates.begin(), candidates.end(), [](const TypeIdentifier &a, const TypeIdentifier &b) {
        if (a.constraints.size() != b.constraints.size())
            return a.constraints.size() > b.constraints.size();
        return a.order < b.order;
    });
    for (const TypeIdentifier &type : std::as_const(candidates)) {
        bool holds = true;
        for (auto it = type.constraints.cbegin(); it != type.constraints.cend() && holds; ++it)
            holds = owner->getPropertyValue(it.key(), object, false) == it.value();
        if (holds)
            return type;
    }
    return TypeIdentifier();
}

QList<TypeIdentifier> NameGenerator::Private::matchingTypes(SharedPtr<Object> object,
                                                            const QList<TypeIdentifier> &types) const
{
    QList<TypeIdentifier> matching;
    if (!object || !object->type())
        return matching;
    const QList<QString> names = owner->getTypeNames(object);
    for (const QString &name : names) {
        const TypeIdentifier best = bestTypeMatch(object, name, types);
        if (!best.name.isEmpty())
            matching.append(best);
    }
    return matching;
}

QMap<PropertyIdentifier, QString>
NameGenerator::Private::identifyingProperties(SharedPtr<Object> object, const IdentifiersByType &byType,
                                              bool symbolic) const
{
    Identifiers identifiers;
    const QList<TypeIdentifier> types = matchingTypes(object, byType.keys());
    for (const TypeIdentifier &type : types)
        identifiers += byType.value(type);

    QHash<QString, QList<int>> groupsOf;
    for (const PropertyIdentifier &identifier : std::as_const(identifiers)) {
        if (identifier.group != -1)
            groupsOf[identifier.name].append(identifier.group);
    }
    QSet<QString> excluded;
    QSet<int> usedGroups;
    QMap<PropertyIdentifier, QString> result;
    for (const PropertyIdentifier &identifier : std::as_const(identifiers)) {
        if (identifier.exclude) {
            excluded.insert(identifier.name);
            continue;
        }
        if (excluded.contains(identifier.name) || result.contains(identifier))
            continue;
        const QList<int> groups = groupsOf.value(identifier.name);
        const bool groupUsed = std::any_of(groups.cbegin(), groups.cend(),
                                           [&](int g) { return usedGroups.contains(g); });
        if (groupUsed) {
            for (int g : groups)
                usedGroups.insert(g);
            continue;
        }
        const QString value =
            owner->getPropertyValue(identifier.name, object, identifier.kind == PropertyIdentifier::Object);
        if (value.isNull() || (symbolic && value.isEmpty()))
            continue;
        result.insert(identifier, value);
        for (int g : groups)
            usedGroups.insert(g);
    }
    if (!symbolic) {
        const QList<QString> extra = owner->extraObjectProperties(object);
        for (const QString &name : extra) {
            const QString value = owner->getPropertyValue(name, object, false);
            if (value.isNull())
                continue;
            PropertyIdentifier identifier;
            identifier.name = name;
            result.remove(identifier);
            result.insert(identifier, value);
        }
    }
    return result;
}

SharedPtr<Object> NameGenerator::Private::find(const QString &name) const
{
    return wrapper ? wrapper->findObject(name) : Inspector::self()->findObject(name);
}

NameGenerator::NameGenerator(Wrapper *wrapper) : d(new Private)
{
    d->wrapper = wrapper;
    d->owner = this;
}

NameGenerator::NameGenerator(NameGenerator &&other) noexcept : d(other.d)
{
    d->owner = this;
    other.d = nullptr;
}

NameGenerator::~NameGenerator()
{
    delete d;
}

NameGenerator NameGenerator::fromFile(const QString &path)
{
    NameGenerator generator(nullptr);
    generator.loadFile(path);
    return generator;
}

NameGenerator NameGenerator::fromMarkup(const QByteArray &markup)
{
    NameGenerator generator(nullptr);
    generator.parseMarkup(markup);
    return generator;
}

bool NameGenerator::loadFile(const QString &path)
{
    TiXmlDocument document;
    if (!TinyXMLQt::loadFile(document, path, TIXML_DEFAULT_ENCODING)) {
        std::fprintf(stderr, "NameGenerator::loadFile: Failed to parse %s: %s\n", path.toLocal8Bit().constData(),
                     document.ErrorDesc());
        return false;
    }
    return d->parseDescriptors(document.RootElement());
}

bool NameGenerator::parseMarkup(const QByteArray &markup)
{
    if (TinyXMLQt::elementDepth(markup) > MaximumMarkupDepth)
        return d->parseDescriptors(nullptr);
    TiXmlDocument document;
    TinyXMLQt::parse(document, markup);
    if (document.Error()) {
        std::fprintf(stderr, "NameGenerator::parseMarkup error %s at line %d col %d\n", document.ErrorDesc(),
                     document.ErrorRow(), document.ErrorCol());
    }
    return d->parseDescriptors(document.RootElement());
}

ObjectName NameGenerator::objectName(SharedPtr<Object> object, bool withOccurrence) const
{
    const RecursionCounter depth(d);
    if (depth > 1) {
        for (const auto &entry : std::as_const(d->nameCache)) {
            if (entry.first && object && entry.first->sameAs(object))
                return entry.second;
        }
    }
    const QMap<PropertyIdentifier, QString> properties = d->identifyingProperties(object, d->realNameProperties, false);
    if (properties.isEmpty()) {
        std::fprintf(stderr,
                     "NameGenerator::objectName: Object of type '%s' has no identifying properties (or only empty "
                     "ones, or no matching type found).\n",
                     object ? object->className().toLocal8Bit().constData() : "");
        return ObjectName();
    }
    ObjectName name;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const PropertyValue::Type type =
            it.key().kind == PropertyIdentifier::Object ? PropertyValue::ObjectValue : PropertyValue::TextValue;
        name.setProperty(it.key().name, PropertyValue(it.value(), PropertyValue::Exact, type));
    }
    if (withOccurrence) {
        const int occurrence = computeOccurrence(object, name);
        if (occurrence == 0) {
            std::fprintf(stderr,
                         "NameGenerator::objectName: failed to find myself with the generated name (%s). Might "
                         "indicate a problem.\n",
                         name.qualifiedName().toLocal8Bit().constData());
        } else if (occurrence > 1) {
            name.setProperty(QStringLiteral("occurrence"),
                             PropertyValue(QString::number(occurrence), PropertyValue::Exact, PropertyValue::TextValue));
        }
    }
    if (depth > 1)
        d->nameCache.append(qMakePair(object, name));
    return name;
}

QString NameGenerator::realName(SharedPtr<Object> object, bool withOccurrence) const
{
    return objectName(object, withOccurrence).qualifiedName();
}

QString NameGenerator::symbolicName(SharedPtr<Object> object) const
{
    const QMap<PropertyIdentifier, QString> properties = d->identifyingProperties(object, d->symbolicProperties, true);
    const QByteArray className = object ? object->className().toLocal8Bit() : QByteArray();
    if (properties.isEmpty()) {
        std::fprintf(stderr,
                     "NameGenerator::symbolicName: Object of type '%s' has no identifying properties (or only empty "
                     "ones, or no matching type found).\n",
                     className.constData());
        return QString();
    }
    QList<QString> parts;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key().kind == PropertyIdentifier::Object) {
            std::fprintf(stderr, "NameGenerator::symbolicName: Cannot use <object> properties in symbolic name!\n");
            continue;
        }
        if (it.value().isEmpty())
            continue;
        QString part = it.value();
        part.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        part.replace(QLatin1Char('.'), QStringLiteral("\\."));
        parts.append(part);
    }
    return QLatin1Char(':') + parts.join(QLatin1Char('.')) + QLatin1Char('_') + object->type()->className();
}

QString NameGenerator::getPropertyValue(const QString &name, SharedPtr<Object> object, bool) const
{
    if (!object || !object->type())
        return QString();
    const Property *property = object->type()->property(name);
    if (!property)
        return QString();
    const SharedPtr<Object> value = property->get(object);
    if (!value || value->isNull())
        return QString();
    return value->toString();
}

QList<QString> NameGenerator::extraObjectProperties(SharedPtr<Object>) const
{
    return QList<QString>();
}

QList<QString> NameGenerator::getTypeNames(SharedPtr<Object> object) const
{
    QList<QString> names;
    for (const Class *c = object && object->type() ? object->type() : nullptr; c; c = c->super())
        names.append(c->className());
    names.append(QStringLiteral("*"));
    return names;
}

int NameGenerator::computeOccurrence(SharedPtr<Object> object, const ObjectName &name) const
{
    ObjectName n = name;
    int k = 1;
    SharedPtr<Object> found = d->find(n.qualifiedName());
    while (found && !found->sameAs(object)) {
        ++k;
        n.setProperty(QStringLiteral("occurrence"),
                      PropertyValue(QString::number(k), PropertyValue::Exact, PropertyValue::TextValue));
        found = d->find(n.qualifiedName());
    }
    return found ? k : 0;
}

} // namespace Wexel
