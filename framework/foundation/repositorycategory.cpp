/*
 * Keeps a category's repositories as variants under one key of a multi-value hash and turns them
 * into a set on request. Creating a category also registers the types, which reading stored
 * variants back by type name depends on. Equality looks at the display name alone.
 */
#include "repositorycategory.h"

namespace Tavlo {

namespace {
// Part of the stream form, since the hash is written with its keys: with another text, saved
// repositories would not be found.
const QString scRepositories = QStringLiteral("Repositories");
}

RepositoryCategory::RepositoryCategory()
{
    registerMetaType();
}

RepositoryCategory::RepositoryCategory(const RepositoryCategory &other)
    : m_data(other.m_data)
    , m_displayname(other.m_displayname)
    , m_tooltip(other.m_tooltip)
    , m_enabled(other.m_enabled)
{
    registerMetaType();
}

void RepositoryCategory::registerMetaType()
{
    // The static initialiser runs once per process, so the calls from the constructors cost
    // little.
    static const int id = [] {
        Repository::registerMetaType();
        return qRegisterMetaType<RepositoryCategory>("RepositoryCategory");
    }();
    Q_UNUSED(id)
}

QString RepositoryCategory::displayname() const
{
    return m_displayname;
}

void RepositoryCategory::setDisplayName(const QString &displayName)
{
    m_displayname = displayName;
}

QString RepositoryCategory::tooltip() const
{
    return m_tooltip;
}

void RepositoryCategory::setTooltip(const QString &tooltip)
{
    m_tooltip = tooltip;
}

bool RepositoryCategory::isEnabled() const
{
    return m_enabled;
}

void RepositoryCategory::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

QSet<Repository> RepositoryCategory::repositories() const
{
    QSet<Repository> set;
    const QList<QVariant> values = m_data.values(scRepositories);
    for (const QVariant &value : values)
        set.insert(value.value<Repository>());
    return set;
}

// Without replace the set is added to what is there; with replace, an empty set leaves no
// repositories.
void RepositoryCategory::setRepositories(const QSet<Repository> &repositories, bool replace)
{
    if (replace)
        m_data.remove(scRepositories);
    for (const Repository &repository : repositories)
        addRepository(repository);
}

void RepositoryCategory::addRepository(const Repository &repository)
{
    // Adds an entry even for a repository already held; repositories() merges equal ones in its
    // set.
    m_data.insert(scRepositories, QVariant::fromValue(repository));
}

bool RepositoryCategory::operator==(const RepositoryCategory &other) const
{
    return m_displayname == other.m_displayname;
}

bool RepositoryCategory::operator!=(const RepositoryCategory &other) const
{
    return !(*this == other);
}

// Tooltip and enabled flag are not part of the stream form.
QDataStream &operator<<(QDataStream &stream, const RepositoryCategory &category)
{
    stream << category.m_displayname.toUtf8().toBase64() << category.m_data;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RepositoryCategory &category)
{
    QByteArray displayName;
    QMultiHash<QString, QVariant> data;
    stream >> displayName >> data;
    // Reading into locals first leaves the category unchanged when the stream fails.
    if (stream.status() != QDataStream::Ok)
        return stream;
    category.m_displayname = QString::fromUtf8(QByteArray::fromBase64(displayName));
    category.m_data = data;
    return stream;
}

} // namespace Tavlo
