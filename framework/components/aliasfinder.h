#ifndef TAVLO_ALIASFINDER_H
#define TAVLO_ALIASFINDER_H

#include "aliassource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMultiHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace Tavlo {

class ComponentAlias;
class AbstractComponentCore;

// Reads the alias definition files and keeps one alias per name: the
// definition with the highest version, then the highest source priority.
class AliasFinder
{
    Q_DISABLE_COPY(AliasFinder)

public:
    explicit AliasFinder(AbstractComponentCore *core);
    ~AliasFinder();

    void setAliasSources(const QSet<AliasSource> &sources);

    // True when at least one alias was created.
    bool run();
    QList<ComponentAlias *> aliases() const;
    // Deletes the created aliases and forgets the definitions read.
    void clear();

private:
    bool parseXml(const AliasSource &source);
    bool parseJson(const AliasSource &source);
    // The definition that wins among those of one name, or an empty map when
    // different definitions tie at the top.
    QVariantMap winningDefinition(const QString &name) const;

    AbstractComponentCore *m_core;
    QSet<AliasSource> m_sources;
    QMultiHash<QString, QVariantMap> m_definitions;
    QHash<QString, ComponentAlias *> m_aliases;
};

} // namespace Tavlo

#endif // TAVLO_ALIASFINDER_H
