// Component aliases: the definition files the core reads, its own copies of
// the aliases, the check of a requested alias selection and the alias search.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "aliasfinder.h"
#include "component.h"
#include "componentalias.h"
#include "globals.h"
#include "graph.h"
#include "installercalculator.h"
#include "loggingutils.h"
#include "messageboxhandler.h"
#include "utils.h"

#include <QtCore/QRegularExpression>

namespace Tavlo {

namespace {

QStringList aliasNames(const ComponentAlias *alias, const QString &key)
{
    return splitCommaList(alias->value(key));
}

QStringList referencedAliasNames(const ComponentAlias *alias)
{
    return aliasNames(alias, QStringLiteral("RequiredAliases"))
        + aliasNames(alias, QStringLiteral("OptionalAliases"));
}

// Puts every alias reachable from the names at the front of the list, once.
void collectAliasesToSelect(const QStringList &names,
                            const QHash<QString, ComponentAlias *> &aliases, QStringList *list)
{
    for (const QString &name : names) {
        const ComponentAlias *alias = aliases.value(name);
        if (!alias || list->contains(name))
            continue;
        list->prepend(name);
        collectAliasesToSelect(referencedAliasNames(alias), aliases, list);
    }
}

} // namespace

void PackageManagerCore::addAliasSource(const AliasSource &source)
{
    d_func()->m_aliasSources.insert(source);
}

ComponentAlias *PackageManagerCore::aliasByName(const QString &name) const
{
    return d_func()->m_componentAliases.value(name);
}

QList<ComponentAlias *> PackageManagerCore::aliasesMarkedForInstallation() const
{
    Q_D(const PackageManagerCore);
    QList<ComponentAlias *> marked;
    if (isUpdater())
        return marked;
    for (ComponentAlias *alias : std::as_const(d->m_componentAliases)) {
        if (alias->isSelected())
            marked.append(alias);
    }
    return marked;
}

bool PackageManagerCore::listAvailableAliases(const QString &regexp)
{
    Q_D(PackageManagerCore);
    setPackageViewer();
    d->enableAllCategories();
    qCDebug(lcInstallerInstallLog) << "Searching aliases with regular expression:" << regexp;

    if (!d->buildComponentAliases())
        return false;

    const QRegularExpression expression(regexp, QRegularExpression::CaseInsensitiveOption);
    QList<ComponentAlias *> matches;
    for (ComponentAlias *alias : std::as_const(d->m_componentAliases)) {
        if (!expression.match(alias->name()).hasMatch())
            continue;
        if (alias->isVirtual() && !virtualComponentsVisible())
            continue;
        matches.append(alias);
    }

    if (matches.isEmpty()) {
        qCDebug(lcInstallerInstallLog) << "No matching package aliases found.";
        return false;
    }
    LoggingHandler::instance().printAliasInformation(matches);
    return true;
}

void PackageManagerCorePrivate::addAliasDefinitionsSource(const QString &path)
{
    if (!path.isEmpty())
        m_aliasSources.insert(AliasSource(AliasSource::Xml, path, -1));
}

QList<ComponentAlias *> PackageManagerCorePrivate::componentAliases()
{
    if (m_aliases && m_aliasFinder)
        return m_aliasFinder->aliases();

    delete m_aliasFinder;
    m_aliasFinder = new AliasFinder(m_core);
    m_aliasFinder->setAliasSources(m_aliasSources);
    if (m_aliasFinder->run()) {
        m_aliases = true;
        return m_aliasFinder->aliases();
    }
    qCDebug(lcDeveloperBuild) << "No component aliases found.";
    return QList<ComponentAlias *>();
}

void PackageManagerCorePrivate::clearComponentAliases()
{
    qDeleteAll(m_componentAliases);
    m_componentAliases.clear();
}

bool PackageManagerCorePrivate::buildComponentAliases()
{
    if (!m_core->isCommandLineInstance())
        return true;

    const QList<ComponentAlias *> aliases = componentAliases();
    if (aliases.isEmpty())
        return true;

    // Fresh copies: the finder's aliases outlive the tree they would point at.
    clearComponentAliases();
    for (const ComponentAlias *alias : aliases) {
        auto *copy = new ComponentAlias(m_core);
        const QStringList keys = alias->keys();
        for (const QString &key : keys)
            copy->setValue(key, alias->value(key));
        delete m_componentAliases.value(copy->name());
        m_componentAliases.insert(copy->name(), copy);
    }

    if (isPackageViewer())
        return true;

    storeCheckState();

    QStringList toSelect;
    collectAliasesToSelect(m_fetchedRemotePackageNames, m_componentAliases, &toSelect);

    Graph<QString> graph;
    QList<ComponentAlias *> toInstall;
    for (const QString &name : std::as_const(toSelect)) {
        ComponentAlias *alias = m_componentAliases.value(name);
        graph.addNode(name);
        graph.addEdges(name, referencedAliasNames(alias));
        if (m_core->componentByName(name)) {
            alias->setUnstable(ComponentAlias::ComponentNameConfict,
                PackageManagerCore::tr("Alias declares name that conflicts with an existing "
                                       "component \"%1\"").arg(name));
        } else {
            alias->setSelected(true);
        }
        if (!toInstall.contains(alias))
            toInstall.append(alias);
    }

    const QString title = PackageManagerCore::tr("Unresolved component aliases");
    const QList<QString> sorted = graph.sort();
    if (graph.hasCycle()) {
        const std::pair<QString, QString> cycle = graph.cycle();
        const QString message = PackageManagerCore::tr("Cyclic dependency between aliases "
            "\"%1\" and \"%2\" detected.").arg(cycle.first, cycle.second);
        setStatus(PackageManagerCore::Failure, message);
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                                    QStringLiteral("Error"), title, message);
        return false;
    }

    for (const QString &name : sorted) {
        if (ComponentAlias *alias = m_componentAliases.value(name)) {
            alias->components();
            alias->aliases();
        }
    }

    clearInstallerCalculator();
    installerCalculator();
    if (!m_installerCalculator->solve(toInstall)) {
        const QString error = m_installerCalculator->error();
        setStatus(PackageManagerCore::Failure, error);
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                                    QStringLiteral("Error"), title, error);
        return false;
    }

    for (ComponentAlias *alias : std::as_const(m_componentAliases))
        alias->setSelected(false);
    restoreCheckState();
    return true;
}

} // namespace Tavlo
