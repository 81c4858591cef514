#ifndef TAVLO_TESTS_CACHEFIXTURE_H
#define TAVLO_TESTS_CACHEFIXTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// Files of metadata cache items for the cache tests.
namespace CacheFixture {

// A new empty directory per test case below one temporary directory.
class CaseDirectories
{
public:
    bool isValid() const { return m_temp.isValid(); }
    QString filePath(const QString &name) const { return m_temp.filePath(name); }
    QString fresh()
    {
        const QString path = m_temp.filePath(QStringLiteral("case%1").arg(++m_counter));
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir m_temp;
    int m_counter = 0;
};

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray sha1Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

// An Updates.xml whose one package names no meta file; distinct per tag.
inline QByteArray updatesXml(const QString &tag, const QByteArray &packages = QByteArray())
{
    return "<Updates><ApplicationName>" + tag.toUtf8() + "</ApplicationName>"
           "<ApplicationVersion>1.0</ApplicationVersion>" + packages + "</Updates>";
}

// An item directory with that Updates.xml; returns its checksum.
inline QByteArray makeItem(const QString &directory, const QByteArray &updates)
{
    writeFile(directory + QLatin1String("/Updates.xml"), updates);
    return sha1Hex(updates);
}

inline QJsonObject manifest(const QString &root)
{
    return QJsonDocument::fromJson(readFile(root + QLatin1String("/manifest.json"))).object();
}

inline QByteArray manifestText(const QStringList &items, const QString &type = QStringLiteral("Metadata"),
                               const QString &version = QStringLiteral("1.2.0"))
{
    QJsonObject object;
    object.insert(QLatin1String("items"), QJsonArray::fromStringList(items));
    object.insert(QLatin1String("type"), type);
    object.insert(QLatin1String("version"), version);
    return QJsonDocument(object).toJson();
}

} // namespace CacheFixture

#endif // TAVLO_TESTS_CACHEFIXTURE_H
