#ifndef TAVLO_COMPONENTALIAS_H
#define TAVLO_COMPONENTALIAS_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

class Component;
class AbstractComponentCore;

// A named selection for the command line: installing it installs the
// components it lists and, recursively, the aliases it lists.
class ComponentAlias : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentAlias)

public:
    enum UnstableError {
        ReferenceToUnstable = 0,
        MissingComponent,
        UnselectableComponent,
        MissingAlias,
        ComponentNameConfict
    };
    Q_ENUM(UnstableError)

    explicit ComponentAlias(AbstractComponentCore *core);
    ~ComponentAlias() override;

    // The keys an alias definition may carry, in their documented order.
    static const QStringList &acceptedKeys();

    QString name() const;
    QString displayName() const;
    QString description() const;
    QString version() const;

    QString value(const QString &key, const QString &defaultValue = QString()) const;
    QStringList keys() const;
    void setValue(const QString &key, const QString &value);

    bool isVirtual() const;

    bool isSelected() const;
    void setSelected(bool selected);

    bool isUnstable() const;
    void setUnstable(UnstableError error, const QString &message = QString());

    QString componentErrorMessage() const;
    bool missingOptionalComponents() const;

    QList<Component *> components();
    QList<ComponentAlias *> aliases();

private:
    QStringList listValue(const QString &key) const;
    QString requirementMessage(const char *kind, const QString &required, const char *reason) const;
    void addRequiredComponents(const QStringList &names, bool optional);
    void addRequiredAliases(const QStringList &names, bool optional);

    AbstractComponentCore *m_core;
    QHash<QString, QString> m_values;
    bool m_selected = false;
    bool m_unstable = false;
    QList<Component *> m_components;
    bool m_missingOptionalComponents = false;
    QList<ComponentAlias *> m_aliases;
    QString m_componentErrorMessage;
};

// True when no alias of the list carries the name: the requested names that
// are no alias either.
bool filterMissingAliasesToInstall(const QString &name, const QList<ComponentAlias *> &aliases);

} // namespace Tavlo

#endif // TAVLO_COMPONENTALIAS_H
