#include "dumpfilter.h"

#include "class.h"
#include "tinyxmlqt.h"

#include <QtCore/QHash>

#include <memory>

namespace Wexel {

namespace {
// Deeper markup would take the recursive parser too deep.
constexpr int MaximumFilterDepth = 64;

enum class Tag { Unknown, IdentifyingProperties, Properties, Children, Screenshot, ScreenshotIfRoot,
                 TransparentNodes, RealName, SymbolicName };

bool stringToExcludeValue(const char *text, FilterObject::ExcludeType *result, int line, QString *error)
{
    static const QHash<QByteArray, FilterObject::ExcludeType> values{
        {"true", FilterObject::Excluded},  {"yes", FilterObject::Excluded}, {"1", FilterObject::Excluded},
        {"false", FilterObject::Included}, {"no", FilterObject::Included},  {"0", FilterObject::Included}};
    if (!text || !*text) {
        *result = FilterObject::Included;
        return true;
    }
    const auto found = values.constFind(QByteArray(text));
    if (found == values.cend()) {
        *error = QStringLiteral("'%1' is not a valid value for 'exclude' attribute at line %2")
                     .arg(QString::fromUtf8(text))
                     .arg(line);
        return false;
    }
    *result = *found;
    return true;
}

Tag tagNameToEnum(const std::string &name)
{
    static const QHash<QByteArray, Tag> tags{{"identifyingProperties", Tag::IdentifyingProperties},
                                             {"properties", Tag::Properties},
                                             {"children", Tag::Children},
                                             {"screenshot", Tag::Screenshot},
                                             {"screenshotIfRoot", Tag::ScreenshotIfRoot},
                                             {"transparentNodes", Tag::TransparentNodes},
                                             {"realname", Tag::RealName},
                                             {"symbolicname", Tag::SymbolicName}};
    return tags.value(QByteArray::fromStdString(name), Tag::Unknown);
}

bool readExclude(const TiXmlElement *element, FilterObject::ExcludeType *result, QString *error)
{
    return stringToExcludeValue(element->Attribute("exclude"), result, element->Row(), error);
}

std::unique_ptr<FilterObject> filterObjectFromTinyXmlElement(const TiXmlElement *element, QString *error)
{
    FilterObject::ExcludeType exclude;
    if (!readExclude(element, &exclude, error))
        return nullptr;
    const char *type = element->Attribute("type");
    if (!type) {
        *error = QStringLiteral("Cannot declare filter element without a 'type' attribute at line %1")
                     .arg(element->Row());
        return nullptr;
    }
    auto filter = std::make_unique<FilterObject>(QString::fromUtf8(type), exclude);
    for (const TiXmlElement *sub = element->FirstChildElement(); sub; sub = sub->NextSiblingElement()) {
        FilterObject::ExcludeType value;
        if (!readExclude(sub, &value, error))
            return nullptr;
        const Tag tag = tagNameToEnum(sub->ValueStr());
        switch (tag) {
        case Tag::Unknown:
            *error = QStringLiteral("Subelement '%1' is not expected to be found at line %2")
                         .arg(QString::fromUtf8(sub->Value()))
                         .arg(sub->Row());
            return nullptr;
        case Tag::IdentifyingProperties:
        case Tag::Properties: {
            const auto kind = tag == Tag::Properties ? FilterObject::PropertyInfo::ConcreteProperty
                                                     : FilterObject::PropertyInfo::IdentifyingProperty;
            for (const TiXmlElement *p = sub->FirstChildElement("property"); p;
                 p = p->NextSiblingElement("property")) {
                const char *name = p->Attribute("name");
                if (!name) {
                    *error = QStringLiteral("Cannot declare property without a 'name' attribute at line %1")
                                 .arg(p->Row());
                    return nullptr;
                }
                FilterObject::ExcludeType propertyExclude;
                if (!readExclude(p, &propertyExclude, error))
                    return nullptr;
                filter->addProperty(kind, QString::fromUtf8(name), propertyExclude);
            }
            break;
        }
        case Tag::Children: filter->setChildNodesExcluded(value); break;
        case Tag::Screenshot: filter->setScreenshotExcluded(value); break;
        case Tag::ScreenshotIfRoot: filter->setScreenshotIfRootExcluded(value); break;
        case Tag::TransparentNodes: filter->setTransparentNodesExcluded(value); break;
        case Tag::RealName: filter->setRealNameExcluded(value); break;
        case Tag::SymbolicName: filter->setSymbolicNameExcluded(value); break;
        }
    }
    return filter;
}

FilterObject *mergedCopy(const FilterObject *other)
{
    auto *made = new FilterObject(other->className(), FilterObject::Included);
    made->mergeWith(other);
    return made;
}
} // namespace

DumpFilter::~DumpFilter()
{
    clear();
}

void DumpFilter::addFilter(FilterObject *filter)
{
    if (!filter)
        return;
    if (filter->className() == QLatin1String("*")) {
        if (m_default) {
            m_default->mergeWith(filter);
            delete filter;
        } else {
            m_default = filter;
            filter->setBaseFilter(nullptr);
        }
        return;
    }
    const auto found = m_classFilters.find(filter->className());
    if (found != m_classFilters.end()) {
        found->second->mergeWith(filter);
        delete filter;
        return;
    }
    m_classFilters.emplace(filter->className(), filter);
}

FilterObject *DumpFilter::findFilterByName(const Class *cls) const
{
    if (!cls || m_classFilters.empty())
        return nullptr;
    const auto found = m_classFilters.find(cls->className());
    return found == m_classFilters.end() ? nullptr : found->second;
}

FilterObject *DumpFilter::findAndAssembleFilterHierarchy(const Class *cls)
{
    FilterObject *filter = findFilterByName(cls);
    const Class *super = cls ? cls->super() : nullptr;
    if (!filter)
        return super ? findAndAssembleFilterHierarchy(super) : m_default;
    if (filter->isAssembled())
        return filter;
    filter->setBaseFilter(super ? findAndAssembleFilterHierarchy(super) : m_default);
    return filter;
}

FilterObject *DumpFilter::findFilter(const Class *cls)
{
    if (!cls)
        return nullptr;
    FilterObject *filter = findAndAssembleFilterHierarchy(cls);
    return filter && !filter->isObjectExcluded() ? filter : nullptr;
}

void DumpFilter::mergeWith(const DumpFilter *other)
{
    if (!other || other == this)
        return;
    if (!other->m_wrapperName.isEmpty())
        m_wrapperName = other->m_wrapperName;
    if (other->m_default) {
        if (!m_default)
            m_default = new FilterObject(QStringLiteral("*"), FilterObject::Included);
        m_default->mergeWith(other->m_default);
    }
    for (const auto &entry : other->m_classFilters) {
        const auto found = m_classFilters.find(entry.first);
        if (found != m_classFilters.end())
            found->second->mergeWith(entry.second);
        else
            m_classFilters.emplace(entry.first, mergedCopy(entry.second));
    }
}

void DumpFilter::clear()
{
    for (const auto &entry : m_classFilters)
        delete entry.second;
    m_classFilters.clear();
    delete m_default;
    m_default = nullptr;
}

bool parseDumpFilter(const QByteArray &data, DumpFilter *filter, QString *error)
{
    QString message;
    const auto fail = [error, &message]() {
        if (error)
            *error = message;
        return false;
    };
    if (TinyXMLQt::elementDepth(data) > MaximumFilterDepth) {
        message = QStringLiteral("Snapshot filter nests too deeply");
        return fail();
    }
    TiXmlDocument document;
    TinyXMLQt::parse(document, data, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        message = QStringLiteral("%1 Row: %2").arg(QString::fromUtf8(document.ErrorDesc())).arg(document.ErrorRow());
        return fail();
    }
    const TiXmlElement *root = document.RootElement();
    if (!root) {
        message = QStringLiteral("Unable to read root element from snapshot filter");
        return fail();
    }
    if (root->ValueStr() != "objectdump") {
        message = QStringLiteral("Received snapshot filter has invalid root node");
        return fail();
    }
    const char *wrapper = root->Attribute("wrapper");
    if (!wrapper) {
        message = QStringLiteral("Attribute 'wrapper' for root tag <objectdump> is not specified");
        return fail();
    }
    filter->setWrapperName(QByteArray(wrapper));
    for (const TiXmlElement *element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        if (element->ValueStr() != "element") {
            message = QStringLiteral("Element '%1' is not expected to be found at line %2")
                          .arg(QString::fromUtf8(element->Value()))
                          .arg(element->Row());
            filter->clear();
            return fail();
        }
        std::unique_ptr<FilterObject> made = filterObjectFromTinyXmlElement(element, &message);
        if (!made) {
            filter->clear();
            return fail();
        }
        filter->addFilter(made.release());
    }
    return true;
}

} // namespace Wexel
