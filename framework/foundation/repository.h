#ifndef TAVLO_REPOSITORY_H
#define TAVLO_REPOSITORY_H

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Tavlo {

// One package repository. A plain value: every member is implicitly shared.
class Repository
{
public:
    Repository();
    Repository(const QUrl &url, bool isDefault, bool compressed);

    static void registerMetaType();

    // A user repository (not default, enabled) at the location the user typed,
    // with the credentials moved out of the URL.
    static Repository fromUserInput(const QString &repositoryString, bool compressed);

    bool isValid() const;

    QUrl url() const;
    void setUrl(const QUrl &url);

    bool isDefault() const;

    bool isEnabled() const;
    void setEnabled(bool enabled);

    QString username() const;
    void setUsername(const QString &username);

    QString password() const;
    void setPassword(const QString &password);

    // Falls back to the URL text when no display name is stored.
    QString displayname() const;
    void setDisplayName(const QString &displayName);

    QString categoryname() const;
    void setCategoryName(const QString &categoryName);

    QByteArray xmlChecksum() const;
    void setXmlChecksum(const QByteArray &checksum);

    bool isCompressed() const;

    bool postLoadComponentScript() const;
    void setPostLoadComponentScript(bool postLoad);

    // The category name and the compressed flag take no part.
    bool operator==(const Repository &other) const;
    bool operator!=(const Repository &other) const;

    friend QDataStream &operator<<(QDataStream &stream, const Repository &repository);
    friend QDataStream &operator>>(QDataStream &stream, Repository &repository);

private:
    QUrl m_url;
    bool m_default = false;
    bool m_enabled = false;
    QString m_username;
    QString m_password;
    QString m_displayname;
    QString m_categoryname;
    bool m_compressed = false;
    QByteArray m_xmlChecksum;
    bool m_postLoadComponentScript = false;
};

// Repositories with the same URL share a bucket whatever else differs.
inline size_t qHash(const Repository &repository, size_t seed = 0) noexcept
{
    return qHash(repository.url(), seed);
}

QDataStream &operator<<(QDataStream &stream, const Repository &repository);
QDataStream &operator>>(QDataStream &stream, Repository &repository);

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::Repository)

#endif // TAVLO_REPOSITORY_H
