// The runner's lookups by name, the object map, readiness and the object
// spy's inspection and snapshots.
#include "hook.h"
#include "hook_p.h"

#include "class.h"
#include "dumpfilter.h"
#include "inspector.h"
#include "objectmap.h"
#include "objectname.h"
#include "objectsnapshot.h"
#include "property.h"

#include <memory>
#include <vector>

namespace Wexel {

namespace {

const QString InvalidObject = QStringLiteral("Cannot check the ready-state of an invalid object");

// The component line of the object spy: "Class#+name=value".
QString componentAsString(SharedPtr<Object> value, const Class *declared, const QString &name)
{
    const Class *cls = value ? value->type() : declared;
    QString text = (cls ? cls->className() : QString()) + QLatin1Char('#');
    const bool expandable =
        value && ((value->type() && value->type()->numProperties() > 0) || value->numChildren() > 0);
    if (expandable)
        text += QLatin1Char('+');
    text += name + QLatin1Char('=');
    if (!value)
        return text + QStringLiteral("<null>");
    const QString shown = value->toString();
    if (!shown.isNull())
        text += shown;
    else if (!expandable)
        text += value->isNull() ? QStringLiteral("<null>") : QStringLiteral("<complex value>");
    return text;
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (u > 255)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else if (u >= 0x20 && u < 0x7f)
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool hasInstanceProperty(const Class *cls)
{
    const int n = cls ? cls->numProperties() : 0;
    for (int i = 0; i < n; ++i) {
        const Property *property = cls->property(i);
        if (property && !property->isStatic())
            return true;
    }
    return false;
}

// The spy's text of a read property: at depth 0 with the "+" or "-" of
// whether it expands; a value without a text shows its properties, and
// "..." below the third level.
QString propertyValue(const QList<Wrapper *> &wrappers, const Wrapper::ObjectPropertyValue &query, quint16 depth)
{
    const SharedPtr<Object> value = query.value;
    if (!value)
        return depth == 0 ? QStringLiteral("-") : QString();
    QString text = value->toString();
    if (text.isNull()) {
        Wrapper::ObjectPropertyValues subqueries;
        const Class *declared = query.property ? query.property->type().type() : nullptr;
        const int n = declared ? declared->numProperties() : 0;
        for (int i = 0; i < n; ++i) {
            const Property *property = declared->property(i);
            if (property && !property->isStatic())
                subqueries.push_back({value, property, SharedPtr<Object>()});
        }
        if (!subqueries.empty() && depth > 2) {
            text = QStringLiteral("...");
        } else if (!subqueries.empty()) {
            propertyValues(wrappers, subqueries);
            QStringList parts;
            for (const Wrapper::ObjectPropertyValue &sub : subqueries)
                parts.append(sub.property->name() + QStringLiteral(" = ")
                             + escaped(propertyValue(wrappers, sub, quint16(depth + 1))));
            text = QStringLiteral("{ %1 }").arg(parts.join(QStringLiteral(", ")));
        }
    }
    if (depth != 0)
        return text;
    if (value->isNull())
        return QLatin1Char('-') + text;
    return (hasInstanceProperty(value->type()) ? QLatin1Char('+') : QLatin1Char('-')) + text;
}

} // namespace

SharedPtr<Object> Hook::objectByName(int parentId, const QString &name)
{
    if (parentId == 0) {
        SharedPtr<Object> found = Inspector::self()->object(name);
        if (!found)
            hookLogLine(QStringLiteral("Hook::objectByName: invalid object name ") + name);
        return found;
    }
    const SharedPtr<Object> parent = objectById(parentId);
    if (!parent) {
        hookLogLine(QStringLiteral("Hook::objectByName: invalid parent object id ") + QString::number(parentId));
        return SharedPtr<Object>();
    }
    return parent->childByName(name);
}

SharedPtr<Object> Hook::objectFind(const QString &name)
{
    return Inspector::self()->findObject(name);
}

QString Hook::convertName(const QString &name, int scheme)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    if (!found)
        return name;
    const int saved = m_namingScheme;
    m_namingScheme = scheme;
    Q_EMIT namingSchemeChanged(scheme);
    const QString qualified = found->qualifiedName();
    m_namingScheme = saved;
    Q_EMIT namingSchemeChanged(saved);

    if (!qualified.startsWith(QLatin1Char('{')) || !qualified.endsWith(QLatin1Char('}')))
        return name;
    if (Wrapper *wrapper = wrapperForObject(d_func()->wrappers, found)) {
        const QString existing = wrapper->getExistingRealName(found, qualified);
        if (!existing.isEmpty())
            return existing;
    }
    return qualified;
}

void Hook::addToObjectMap(const QString &realName, const QString &symbolicName)
{
    if (ObjectMap *map = ObjectMap::self())
        map->add(ObjectName(realName), symbolicName);
}

void Hook::setObjectMap(const QString &text)
{
    delete m_objectMap;
    m_objectMap = new ObjectMap;
    m_objectMap->loadFromString(text);
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    for (Wrapper *wrapper : wrappers)
        wrapper->clearCachedObjectNames();
}

void Hook::addObjectDescriptorData(const QByteArray &data)
{
    QByteArray terminated(data.constData(), data.size());
    terminated.append('\0');
    Q_EMIT objectDescriptorDataReceived(terminated);
}

SharedPtr<Object> Hook::getObjectIfReady(SharedPtr<Object> object)
{
    Inspector *inspector = Inspector::self();
    if (!object) {
        inspector->setError(InvalidObject);
        return SharedPtr<Object>();
    }
    Wrapper *wrapper = wrapperForObject(d_func()->wrappers, object);
    if (!wrapper) {
        const QString type = object->className();
        hookLogLine(QStringLiteral("No handler felt responsible for checking the ready-state for object of type ")
                    + type);
        inspector->setError(QStringLiteral("Internal error: No handler felt responsible for checking the "
                                           "ready-state for object of type '%1'.")
                                .arg(type));
        return SharedPtr<Object>();
    }
    const QString reason = wrapper->checkObjectReady(object).errorMessage();
    if (reason.isEmpty())
        return object;
    const QString name = object->qualifiedName();
    QString shown;
    if (ObjectMap *map = ObjectMap::self())
        shown = map->symbolicName(name, false);
    if (shown.isEmpty())
        shown = name;
    inspector->setError(QStringLiteral("Object '") + shown + QStringLiteral("' not ready: ") + reason);
    return SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectIfReady(const QString &name)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    return found ? getObjectIfReady(found) : SharedPtr<Object>();
}

namespace {
template<typename Ask>
SharedPtr<Object> readyItem(const QList<Wrapper *> &wrappers, SharedPtr<Object> object, Ask ask)
{
    if (!object) {
        Inspector::self()->setError(InvalidObject);
        return SharedPtr<Object>();
    }
    Wrapper *wrapper = wrapperForObject(wrappers, object);
    if (!wrapper) {
        hookLogLine(QStringLiteral("No handler felt responsible for checking the ready-state of items from "
                                   "object of type ")
                    + object->className());
        return SharedPtr<Object>();
    }
    const FunctionCallResult<SharedPtr<Object>> item = ask(wrapper);
    if (item.isError()) {
        Inspector::self()->setError(item.errorMessage());
        return SharedPtr<Object>();
    }
    return item.value();
}
} // namespace

SharedPtr<Object> Hook::getObjectItemIfReady(SharedPtr<Object> object, const QString &item)
{
    return readyItem(d_func()->wrappers, object,
                     [&](Wrapper *wrapper) { return wrapper->getReadyObjectItem(object, item); });
}

SharedPtr<Object> Hook::getObjectItemIfReady(SharedPtr<Object> object, int row, int column)
{
    return readyItem(d_func()->wrappers, object,
                     [&](Wrapper *wrapper) { return wrapper->getReadyObjectItem(object, row, column); });
}

SharedPtr<Object> Hook::getObjectItemIfReady(const QString &name, const QString &item)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    return found ? getObjectItemIfReady(found, item) : SharedPtr<Object>();
}

SharedPtr<Object> Hook::getObjectItemIfReady(const QString &name, int row, int column)
{
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    return found ? getObjectItemIfReady(found, row, column) : SharedPtr<Object>();
}

QVariantMap Hook::getUnmatchedProperties()
{
    QVariantMap map;
    const QMap<QString, QList<QString>> unmatched = Inspector::self()->unmatchedProperties();
    for (auto it = unmatched.cbegin(); it != unmatched.cend(); ++it)
        map.insert(it.key(), QVariant(QStringList(it.value())));
    return map;
}

bool Hook::objectHasComponents(int id)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::handleCall: F_ObjectHasComponents: Invalid object"));
        return false;
    }
    if (object->isNull())
        return false;
    const Class *cls = object->type();
    return (cls && cls->numProperties() > 0) || object->numChildren() > 0;
}

QStringList Hook::fetchObjectComponents(int id)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::handleCall: F_FetchObjectComponents: Invalid object"));
        return QStringList();
    }
    if (object->isNull())
        return QStringList();
    QStringList lines;
    const Class *cls = object->type();
    const int n = cls ? cls->numProperties() : 0;
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const Property *property = cls->property(i);
            if (property)
                lines.append(componentAsString(property->get(object), property->propertyClass(), property->name()));
        }
        return lines;
    }
    const ObjectList children = object->children();
    int i = 0;
    for (const SharedPtr<Object> &child : children) {
        lines.append(componentAsString(child, child ? child->type() : nullptr, QString::number(i)));
        ++i;
    }
    return lines;
}

QStringList Hook::fetchPropertyValuesAsString(const QStringList &pairs)
{
    Wrapper::ObjectPropertyValues queries;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        // An odd last element has no property index to go with it.
        const SharedPtr<Object> object = i + 1 < pairs.size() ? objectById(pairs.at(i).toInt()) : SharedPtr<Object>();
        if (!object) {
            hookLogLine(QStringLiteral("Hook::handleCall: F_FetchPropertyValuesAsString: Invalid object"));
            continue;
        }
        if (object->isNull()) {
            hookLogLine(QStringLiteral("Hook::handleCall: F_FetchPropertyValuesAsString: Null object"));
            continue;
        }
        const Class *cls = object->type();
        bool ok = false;
        const int index = pairs.at(i + 1).toInt(&ok);
        const Property *property = cls && ok && index >= 0 && index < cls->numProperties() ? cls->property(index)
                                                                                             : nullptr;
        if (!property) {
            hookLogLine(QStringLiteral("Hook::handleCall: F_FetchPropertyValuesAsString: Invalid property"));
            continue;
        }
        queries.push_back({object, property, SharedPtr<Object>()});
    }
    const QList<Wrapper *> wrappers = d_func()->wrappers;
    propertyValues(wrappers, queries);
    QStringList values;
    for (const Wrapper::ObjectPropertyValue &query : queries)
        values.append(propertyValue(wrappers, query, 0));
    return values;
}

QByteArray Hook::dumpObject(const ArgumentList &arguments, QString *error)
{
    if (arguments.size() < 2) {
        *error = QStringLiteral("Got too low arguments for dump object request");
        return QByteArray();
    }
    const SharedPtr<Object> object = objectById(arguments.at(0).toInt());
    if (!object) {
        *error = QStringLiteral("Requested object not found");
        return QByteArray();
    }
    // Owned here until the dump is done, whatever way it ends.
    std::vector<std::unique_ptr<DumpFilter>> owned;
    DumpFilters filters;
    DumpFilter *wildcard = nullptr;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        auto filter = std::make_unique<DumpFilter>();
        QString parseError;
        if (!parseDumpFilter(arguments.at(i).toByteArray(), filter.get(), &parseError)) {
            *error = QStringLiteral("Error in parseDumpFilter for filter %1: ").arg(i - 1) + parseError;
            return QByteArray();
        }
        const std::string name = filter->wrapperName().toStdString();
        if (name == "*") {
            if (!wildcard)
                wildcard = filter.get();
        } else if (wildcard) {
            *error = QStringLiteral("Error in snapshot filters order, wildcard filter in between wrapper specific "
                                    "filters");
            return QByteArray();
        }
        auto same = filters.find(name);
        if (same != filters.end()) {
            same->second->mergeWith(filter.get());
            continue;
        }
        filters.emplace(name, filter.get());
        owned.push_back(std::move(filter));
    }
    if (wildcard) {
        for (auto &entry : filters) {
            if (entry.second != wildcard)
                entry.second->mergeWith(wildcard);
        }
    }
    QByteArray dump = dumpObjectTreeToByteArray(object, filters, error);
    if (!error->isEmpty())
        dump.clear();
    return dump;
}

} // namespace Wexel
