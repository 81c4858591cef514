/*
 * Implements a repository description as plain accessors, an equality test and a stream form for
 * saving. The display name falls back to the URL, and text and checksum fields travel as Base64.
 * The two stream operators form a pair: they must name the same fields in the same order, since
 * the stream carries no field names.
 */
#include "repository.h"

namespace Tavlo {

Repository::Repository() = default;

// Enabled from the start, unlike a default-constructed repository; the compressed flag has no
// setter, so it is chosen here.
Repository::Repository(const QUrl &url, bool isDefault, bool compressed)
    : m_url(url)
    , m_default(isDefault)
    , m_enabled(true)
    , m_compressed(compressed)
{
}

void Repository::registerMetaType()
{
    // Both spellings are registered so that the type can be found by name with or without its
    // namespace.
    qRegisterMetaType<Repository>("Tavlo::Repository");
    qRegisterMetaType<Repository>("Repository");
}

bool Repository::isValid() const
{
    return m_url.isValid();
}

QUrl Repository::url() const
{
    return m_url;
}

void Repository::setUrl(const QUrl &url)
{
    m_url = url;
}

bool Repository::isDefault() const
{
    return m_default;
}

bool Repository::isEnabled() const
{
    return m_enabled;
}

void Repository::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

QString Repository::username() const
{
    return m_username;
}

void Repository::setUsername(const QString &username)
{
    m_username = username;
}

QString Repository::password() const
{
    return m_password;
}

void Repository::setPassword(const QString &password)
{
    m_password = password;
}

QString Repository::displayname() const
{
    // Nothing is stored by the fallback, so a later setUrl() also changes the name shown.
    return m_displayname.isEmpty() ? m_url.toString() : m_displayname;
}

void Repository::setDisplayName(const QString &displayName)
{
    m_displayname = displayName;
}

QString Repository::categoryname() const
{
    return m_categoryname;
}

void Repository::setCategoryName(const QString &categoryName)
{
    m_categoryname = categoryName;
}

QByteArray Repository::xmlChecksum() const
{
    return m_xmlChecksum;
}

void Repository::setXmlChecksum(const QByteArray &checksum)
{
    m_xmlChecksum = checksum;
}

bool Repository::isCompressed() const
{
    return m_compressed;
}

bool Repository::postLoadComponentScript() const
{
    return m_postLoadComponentScript;
}

void Repository::setPostLoadComponentScript(bool postLoad)
{
    m_postLoadComponentScript = postLoad;
}

bool Repository::operator==(const Repository &other) const
{
    // The hash of a repository is taken from its URL alone, which is compared here too, so equal
    // objects get equal hashes. Leaving the URL out would break sets of repositories.
    return m_url == other.m_url
        && m_default == other.m_default
        && m_enabled == other.m_enabled
        && m_username == other.m_username
        && m_password == other.m_password
        && m_displayname == other.m_displayname
        && m_xmlChecksum == other.m_xmlChecksum
        && m_postLoadComponentScript == other.m_postLoadComponentScript;
}

bool Repository::operator!=(const Repository &other) const
{
    return !(*this == other);
}

// The maintenance tool's settings file holds this form; each item's
// encoding is fixed so that files of earlier runs stay readable.
QDataStream &operator<<(QDataStream &stream, const Repository &repository)
{
    // The compressed flag is not written. Base64 turns, for example, the user name "abc" into
    // "YWJj".
    stream << repository.m_url.toEncoded().toBase64()
           << repository.m_default
           << repository.m_enabled
           << repository.m_username.toUtf8().toBase64()
           << repository.m_password.toUtf8().toBase64()
           << repository.m_displayname.toUtf8().toBase64()
           << repository.m_categoryname.toUtf8().toBase64()
           << repository.m_xmlChecksum.toBase64()
           << repository.m_postLoadComponentScript;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Repository &repository)
{
    QByteArray url, username, password, displayName, categoryName, checksum;
    stream >> url >> repository.m_default >> repository.m_enabled
           >> username >> password >> displayName >> categoryName >> checksum
           >> repository.m_postLoadComponentScript;

    // Undoes the writer's steps in reverse: Base64 first, then the percent-encoded URL or the
    // UTF-8 text. The compressed flag keeps the value the target object had.
    repository.setUrl(QUrl::fromEncoded(QByteArray::fromBase64(url), QUrl::TolerantMode));
    repository.setUsername(QString::fromUtf8(QByteArray::fromBase64(username)));
    repository.setPassword(QString::fromUtf8(QByteArray::fromBase64(password)));
    repository.setDisplayName(QString::fromUtf8(QByteArray::fromBase64(displayName)));
    repository.setCategoryName(QString::fromUtf8(QByteArray::fromBase64(categoryName)));
    repository.setXmlChecksum(QByteArray::fromBase64(checksum));
    return stream;
}

} // namespace Tavlo
