/*
 * Reads alias definitions from XML and JSON files and builds one ComponentAlias for each name that
 * has a clear winner. Set the sources, call run(), then fetch the result with aliases(). run()
 * first gathers the definitions of all files by name, each a map of accepted keys plus its source,
 * and only then picks winners by version and, where versions are equal, by source priority. A file
 * that cannot be read or parsed is logged and adds nothing, while the others still count.
 */
#include "aliasfinder.h"

#include "componentalias.h"
#include "globals.h"
#include "versioncompare.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtXml/QDomDocument>

namespace Tavlo {

namespace {

// The key under which a definition carries the AliasSource it came from. It is needed for
// priorities and log messages, and run() leaves it out of the finished alias.
const QString scSource = QStringLiteral("source");
const QString scName = QStringLiteral("Name");
const QString scVersion = QStringLiteral("Version");
const QString scVirtual = QStringLiteral("Virtual");

bool isListKey(const QString &key)
{
    return key == QLatin1String("RequiredComponents") || key == QLatin1String("OptionalComponents")
        || key == QLatin1String("RequiredAliases") || key == QLatin1String("OptionalAliases");
}

AliasSource sourceOf(const QVariantMap &definition)
{
    return definition.value(scSource).value<AliasSource>();
}

bool openDefinitionFile(QFile *file)
{
    if (file->open(QIODevice::ReadOnly))
        return true;
    qCWarning(lcInstallerInstallLog) << "Cannot open alias definition for reading:"
                                     << file->errorString();
    return false;
}

// Brings a JSON value to the form that run() can turn into a string: the array ["a", "b"] under a
// list key becomes "a,b". A value of another type than expected falls back to Qt's default, an
// empty string or false.
QVariant jsonValue(const QString &key, const QJsonValue &value)
{
    if (isListKey(key)) {
        QStringList names;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            names.append(element.toString());
        return names.join(QLatin1Char(','));
    }
    if (key == scVirtual)
        return value.toBool();
    return value.toString();
}

} // namespace

AliasFinder::AliasFinder(AbstractComponentCore *core)
    : m_core(core)
{
}

AliasFinder::~AliasFinder()
{
    clear();
}

// Drops the results of the former sources at once, so aliases() is empty until the next run().
void AliasFinder::setAliasSources(const QSet<AliasSource> &sources)
{
    clear();
    m_sources = sources;
}

bool AliasFinder::run()
{
    // Starts afresh, so that a repeated run does not weigh definitions against those of the run
    // before. The sources are kept.
    clear();
    if (m_sources.isEmpty())
        return false;

    // The results of the parse calls are not looked at, so one broken file does not stop the rest.
    for (const AliasSource &source : std::as_const(m_sources)) {
        if (source.format == AliasSource::Xml) {
            parseXml(source);
        } else if (source.format == AliasSource::Json) {
            parseJson(source);
        } else {
            qCWarning(lcInstallerInstallLog) << "Unknown alias source format for file:"
                                             << source.fileName;
        }
    }

    const QList<QString> names = m_definitions.uniqueKeys();
    for (const QString &name : names) {
        const QVariantMap definition = winningDefinition(name);
        // Empty means that the best definitions tied, and the name then gets no alias. It cannot
        // be mistaken for a sparse definition, as each one holds at least its source.
        if (definition.isEmpty())
            continue;
        auto *alias = new ComponentAlias(m_core);
        for (auto it = definition.cbegin(); it != definition.cend(); ++it) {
            if (it.key() == scSource)
                continue;
            // Everything is stored as text; a JSON Virtual of true arrives as "true".
            alias->setValue(it.key(), it.value().toString());
        }
        delete m_aliases.value(name);
        m_aliases.insert(name, alias);
    }
    // False also when files were read but gave no alias, for instance because every name was tied.
    return !m_aliases.isEmpty();
}

// The aliases still belong to the finder. The pointers are valid until the next run(),
// setAliasSources() or the finder's destruction, each of which deletes them through clear().
QList<ComponentAlias *> AliasFinder::aliases() const
{
    return m_aliases.values();
}

void AliasFinder::clear()
{
    qDeleteAll(m_aliases);
    m_aliases.clear();
    m_definitions.clear();
}

QVariantMap AliasFinder::winningDefinition(const QString &name) const
{
    // Identical definitions count once; they are kept in reading order.
    QList<QVariantMap> candidates;
    const QList<QVariantMap> stored = m_definitions.values(name);
    // Qt's multi-value containers return the latest insertion first, so going backwards restores
    // the reading order.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it) {
        if (!candidates.contains(*it))
            candidates.append(*it);
    }

    // Compared with every other definition, not just one, so that the result
    // does not depend on the order the files were read in.
    const auto compare = [](const QVariantMap &lhs, const QVariantMap &rhs) {
        // The version outranks the priority: 2.0 with priority 1 beats 1.0 with priority 5. The
        // priority counts only between equal versions, where the larger number wins.
        const int byVersion = LumoUpdater::compareVersion(lhs.value(scVersion).toString(),
                                                          rhs.value(scVersion).toString());
        if (byVersion != 0)
            return byVersion;
        const int lhsPriority = sourceOf(lhs).priority;
        const int rhsPriority = sourceOf(rhs).priority;
        return lhsPriority == rhsPriority ? 0 : (lhsPriority > rhsPriority ? 1 : -1);
    };

    // The first candidate exists, since run() asks only for names that are stored.
    int best = 0;
    bool tied = false;
    for (int i = 1; i < candidates.size(); ++i) {
        const int result = compare(candidates.at(i), candidates.at(best));
        if (result > 0) {
            best = i;
            // A tie matters only at the top. With versions 1.0, 1.0 and 2.0 at the same priority,
            // the second sets tied, then 2.0 wins and clears it; with 2.0, 1.0 and 2.0 the last
            // one sets it for good.
            tied = false;
        } else if (result == 0) {
            tied = true;
        }
    }
    if (tied)
        return QVariantMap();

    const QVariantMap &winner = candidates.at(best);
    const QString version = winner.value(scVersion).toString();
    const AliasSource source = sourceOf(winner);
    for (int i = 0; i < candidates.size(); ++i) {
        if (i == best)
            continue;
        const QVariantMap &other = candidates.at(i);
        const QString otherVersion = other.value(scVersion).toString();
        const AliasSource otherSource = sourceOf(other);
        // The winner beats each of the others strictly, so a version that is not higher must be
        // equal, and the other branch can name the priority as the reason.
        if (LumoUpdater::compareVersion(version, otherVersion) > 0) {
            qCDebug(lcDeveloperBuild).nospace() << "Remove Alias 'Name: " << name
                << ", Version: " << otherVersion << ", Source: " << otherSource.fileName
                << "' found an alias with higher version 'Name: " << name
                << ", Version: " << version << ", Source: " << source.fileName << "'";
        } else {
            qCDebug(lcDeveloperBuild).nospace() << "Remove Alias 'Name: " << name
                << ", Priority: " << otherSource.priority << ", Source: " << otherSource.fileName
                << "' found an alias with higher priority 'Name: " << name
                << ", Priority: " << source.priority << ", Source: " << source.fileName << "'";
        }
    }
    return winner;
}

bool AliasFinder::parseXml(const AliasSource &source)
{
    QFile file(source.fileName);
    if (!openDefinitionFile(&file))
        return false;

    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    // The document is parsed as a whole before any definition is stored, so a syntax error near
    // the end also discards the aliases before it.
    if (!document.setContent(&file, &error, &line, &column)) {
        qCWarning(lcInstallerInstallLog) << "Cannot read alias definition document:" << error
                                         << "line:" << line << "column:" << column;
        return false;
    }
    file.close();

    const QStringList &accepted = ComponentAlias::acceptedKeys();
    const QDomNodeList aliasNodes = document.documentElement().childNodes();
    for (int i = 0; i < aliasNodes.count(); ++i) {
        const QDomElement aliasElement = aliasNodes.at(i).toElement();
        // Nodes that are no elements, such as comments, become null elements here and are skipped
        // with an empty name in the log.
        if (aliasElement.isNull() || aliasElement.tagName() != QLatin1String("Alias")) {
            qCWarning(lcInstallerInstallLog) << "Unexpected element name:" << aliasElement.tagName();
            continue;
        }
        QVariantMap definition;
        definition.insert(scSource, QVariant::fromValue(source));
        const QDomNodeList valueNodes = aliasElement.childNodes();
        for (int j = 0; j < valueNodes.count(); ++j) {
            const QDomElement valueElement = valueNodes.at(j).toElement();
            if (!accepted.contains(valueElement.tagName())) {
                qCWarning(lcInstallerInstallLog) << "Unexpected element name:"
                                                 << valueElement.tagName();
                continue;
            }
            // An XML value is taken as its text, so lists have to be written comma separated, the
            // form jsonValue() makes of arrays. When an element is repeated, the last one replaces
            // the others.
            definition.insert(valueElement.tagName(), valueElement.text());
        }
        // Added next to earlier definitions of the same name, not in their place;
        // winningDefinition() chooses later.
        m_definitions.insert(definition.value(scName).toString(), definition);
    }
    return true;
}

bool AliasFinder::parseJson(const AliasSource &source)
{
    QFile file(source.fileName);
    if (!openDefinitionFile(&file))
        return false;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcInstallerInstallLog) << "Cannot read alias definition document:"
                                         << error.errorString() << "offset:" << error.offset;
        return false;
    }

    const QStringList &accepted = ComponentAlias::acceptedKeys();
    // A document without this array, or with something else at the top level, yields an empty
    // array: no aliases, yet the file counts as parsed.
    const QJsonArray aliases = document.object().value(QLatin1String("alias-packages")).toArray();
    for (const QJsonValue &aliasValue : aliases) {
        QVariantMap definition;
        definition.insert(scSource, QVariant::fromValue(source));
        const QJsonObject object = aliasValue.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!accepted.contains(it.key())) {
                // An unknown key costs only that key; the rest of the alias is kept.
                qCWarning(lcInstallerInstallLog) << "Unexpected element name:" << it.key();
                continue;
            }
            definition.insert(it.key(), jsonValue(it.key(), it.value()));
        }
        m_definitions.insert(definition.value(scName).toString(), definition);
    }
    return true;
}

} // namespace Tavlo
