/*
 * Declares a category that can be copied, hashed, streamed and held in a variant. Equality and
 * hash both rest on the display name, so two categories with the same name but different
 * repositories count as one in a set.
 */
#ifndef TAVLO_REPOSITORYCATEGORY_H
#define TAVLO_REPOSITORYCATEGORY_H

#include "repository.h"

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QMultiHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Tavlo {

// A named group of repositories that the user switches on or off as a
// whole. Identified by its display name alone.
class RepositoryCategory
{
public:
    RepositoryCategory();
    // Written out member by member: a new member has to be added to it as well, while the
    // defaulted assignment picks it up by itself.
    RepositoryCategory(const RepositoryCategory &other);
    RepositoryCategory &operator=(const RepositoryCategory &other) = default;

    static void registerMetaType();

    QString displayname() const;
    void setDisplayName(const QString &displayName);

    QString tooltip() const;
    void setTooltip(const QString &tooltip);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    QSet<Repository> repositories() const;
    void setRepositories(const QSet<Repository> &repositories, bool replace);
    void addRepository(const Repository &repository);

    bool operator==(const RepositoryCategory &other) const;
    bool operator!=(const RepositoryCategory &other) const;

    friend QDataStream &operator<<(QDataStream &stream, const RepositoryCategory &category);
    friend QDataStream &operator>>(QDataStream &stream, RepositoryCategory &category);

private:
    // Holds the repositories wrapped in variants, several under one key; it is streamed whole.
    QMultiHash<QString, QVariant> m_data;
    QString m_displayname;
    QString m_tooltip;
    bool m_enabled = false;
};

inline size_t qHash(const RepositoryCategory &category, size_t seed = 0) noexcept
{
    return qHash(category.displayname(), seed);
}

QDataStream &operator<<(QDataStream &stream, const RepositoryCategory &category);
QDataStream &operator>>(QDataStream &stream, RepositoryCategory &category);

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::RepositoryCategory)

#endif // TAVLO_REPOSITORYCATEGORY_H
