#include "componentalias.h"

#include "abstractcomponentcore.h"
#include "component.h"
#include "globals.h"
#include "utils.h"

#include <QtCore/QMetaEnum>

#include <algorithm>

namespace Tavlo {

namespace {

const QString scName = QStringLiteral("Name");
const QString scVirtual = QStringLiteral("Virtual");
const QString scRequiredComponents = QStringLiteral("RequiredComponents");
const QString scOptionalComponents = QStringLiteral("OptionalComponents");
const QString scRequiredAliases = QStringLiteral("RequiredAliases");
const QString scOptionalAliases = QStringLiteral("OptionalAliases");

} // namespace

ComponentAlias::ComponentAlias(AbstractComponentCore *core)
    : m_core(core)
{
}

ComponentAlias::~ComponentAlias() = default;

const QStringList &ComponentAlias::acceptedKeys()
{
    static const QStringList keys = { scName, QStringLiteral("DisplayName"),
                                      QStringLiteral("Description"), QStringLiteral("Version"),
                                      scVirtual, scRequiredComponents, scRequiredAliases,
                                      scOptionalComponents, scOptionalAliases,
                                      QStringLiteral("ReleaseDate") };
    return keys;
}

QString ComponentAlias::name() const
{
    return m_values.value(scName);
}

QString ComponentAlias::displayName() const
{
    return m_values.value(QStringLiteral("DisplayName"));
}

QString ComponentAlias::description() const
{
    return m_values.value(QStringLiteral("Description"));
}

QString ComponentAlias::version() const
{
    return m_values.value(QStringLiteral("Version"));
}

QString ComponentAlias::value(const QString &key, const QString &defaultValue) const
{
    return m_values.value(key, defaultValue);
}

QStringList ComponentAlias::keys() const
{
    return m_values.keys();
}

void ComponentAlias::setValue(const QString &key, const QString &value)
{
    const QString normalized = m_core ? m_core->replaceVariables(value) : value;
    if (normalized == m_values.value(key))
        return;
    m_values.insert(key, normalized);
    ComponentModelHelper::markStateChanged();
}

bool ComponentAlias::isVirtual() const
{
    return m_values.value(scVirtual, QStringLiteral("false")).toLower() == QLatin1String("true");
}

bool ComponentAlias::isSelected() const
{
    return m_selected;
}

void ComponentAlias::setSelected(bool selected)
{
    if (selected && (isUnstable() || isVirtual()))
        return;
    if (m_selected != selected)
        ComponentModelHelper::markStateChanged();
    m_selected = selected;
}

bool ComponentAlias::isUnstable() const
{
    return m_unstable;
}

void ComponentAlias::setUnstable(UnstableError error, const QString &message)
{
    setSelected(false);
    if (!m_unstable)
        ComponentModelHelper::markStateChanged();
    m_unstable = true;
    if (m_core) {
        const QMetaEnum errors = QMetaEnum::fromType<UnstableError>();
        emit m_core->unstableComponentFound(QLatin1String(errors.valueToKey(error)), message,
                                            name());
    }
}

QString ComponentAlias::componentErrorMessage() const
{
    return m_componentErrorMessage;
}

bool ComponentAlias::missingOptionalComponents() const
{
    return m_missingOptionalComponents;
}

QList<Component *> ComponentAlias::components()
{
    if (m_components.isEmpty()) {
        m_componentErrorMessage.clear();
        m_missingOptionalComponents = false;
        addRequiredComponents(listValue(scRequiredComponents), false);
        addRequiredComponents(listValue(scOptionalComponents), true);
    }
    return m_components;
}

QList<ComponentAlias *> ComponentAlias::aliases()
{
    if (m_aliases.isEmpty()) {
        addRequiredAliases(listValue(scRequiredAliases), false);
        addRequiredAliases(listValue(scOptionalAliases), true);
    }
    return m_aliases;
}

QString ComponentAlias::requirementMessage(const char *kind, const QString &required,
                                           const char *reason) const
{
    return name() + QLatin1String(" alias requires ") + QLatin1String(kind) + QLatin1Char(' ')
        + required + QLatin1String(reason);
}

QStringList ComponentAlias::listValue(const QString &key) const
{
    return splitCommaList(m_values.value(key));
}

void ComponentAlias::addRequiredComponents(const QStringList &names, bool optional)
{
    for (const QString &componentName : names) {
        Component *component = m_core ? m_core->componentByName(componentName) : nullptr;
        if (component && !component->isUnstable() && component->isCheckable()) {
            m_components.append(component);
            continue;
        }
        if (optional) {
            if (!component)
                m_missingOptionalComponents = true;
            continue;
        }
        const QString message = requirementMessage("component", componentName,
            component ? ", that is uncheckable or unstable" : ", that is not found");
        if (!m_componentErrorMessage.isEmpty())
            m_componentErrorMessage.append(QLatin1Char('\n'));
        m_componentErrorMessage.append(message);
        setUnstable(component ? UnselectableComponent : MissingComponent, message);
    }
}

void ComponentAlias::addRequiredAliases(const QStringList &names, bool optional)
{
    for (const QString &aliasName : names) {
        ComponentAlias *alias = m_core ? m_core->aliasByName(aliasName) : nullptr;
        if (alias && !alias->isUnstable()) {
            m_aliases.append(alias);
            continue;
        }
        if (optional)
            continue;
        const QString message = requirementMessage("alias", aliasName,
            alias ? ", that is marked unstable" : ", that is not found");
        qCWarning(lcInstallerInstallLog).noquote() << message;
        setUnstable(alias ? ReferenceToUnstable : MissingAlias, message);
    }
}

bool filterMissingAliasesToInstall(const QString &name, const QList<ComponentAlias *> &aliases)
{
    return std::none_of(aliases.cbegin(), aliases.cend(), [&name](const ComponentAlias *alias) {
        return alias->name() == name;
    });
}

} // namespace Tavlo
