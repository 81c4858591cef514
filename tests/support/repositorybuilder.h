#ifndef TAVLO_TESTSUPPORT_REPOSITORYBUILDER_H
#define TAVLO_TESTSUPPORT_REPOSITORYBUILDER_H

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

// Writes package repositories for tests and the build: Updates.xml at the
// root and, per package, <name>/<version>content.7z with its .sha1 file and
// <name>/<version>meta.7z when the package has meta files.
namespace TestSupport {

// One file of an archive. A non-empty symlinkTarget makes a symbolic link.
struct RepositoryFile
{
    QString path;
    QByteArray data;
    int mode = 0644;
    QString symlinkTarget = {};
};

// A content archive; it is stored as <version><name>.
struct RepositoryArchive
{
    QString name = QStringLiteral("content.7z");
    QList<RepositoryFile> files;
};

// A licence: listed in Updates.xml, its text in the meta archive.
struct RepositoryLicense
{
    QString name;
    QString file;
    QByteArray text;
    QString priority = {}; // no attribute when empty
};

struct RepositoryPackage
{
    QString name;
    QString version = QStringLiteral("1.0.0");
    QString displayName;
    QString description;
    QString releaseDate = QStringLiteral("2024-01-01");
    bool isDefault = false;
    QString defaultText; // written instead of isDefault when set, e.g. "script"
    bool isVirtual = false;
    QStringList dependencies;
    QStringList autoDependOn;
    QString scriptFile;      // a file name in the meta archive
    QByteArray scriptText;
    QList<RepositoryLicense> licenses;
    QList<RepositoryFile> metaFiles; // further files of the meta archive
    // Extra PackageUpdate children: (tag, text) pairs, then verbatim XML.
    QList<std::pair<QString, QString>> extraElements;
    QString extraXml;
    QList<RepositoryArchive> archives = { RepositoryArchive() };

    bool hasMeta() const;
};

struct RepositorySpec
{
    QString applicationName = QStringLiteral("{AnyApplication}");
    QString applicationVersion = QStringLiteral("1.0.0");
    QString extraXml; // verbatim children of Updates, e.g. a RepositoryUpdate
    QList<RepositoryPackage> packages;
};

// What write() made, for checks: the written files by package name.
struct WrittenPackage
{
    QStringList contentArchives;
    QString metaArchive; // empty without meta files
    QByteArray metaSha1;
};

class RepositoryBuilder
{
public:
    // Writes the repository into directory (created when missing). False
    // with *errorString set on any failure.
    static bool write(const RepositorySpec &spec, const QString &directory,
                      QString *errorString = nullptr,
                      QList<WrittenPackage> *written = nullptr);

    // The table from its JSON description (see tools/make-repository).
    static bool fromJson(const QJsonObject &object, RepositorySpec *spec,
                         QString *errorString = nullptr);

    static QByteArray sha1Hex(const QString &filePath);

    // A default package of one archive that holds one file.
    static RepositoryPackage singleFilePackage(const QString &name, const QString &archiveName,
                                               const QString &filePath, const QByteArray &bytes);
};

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_REPOSITORYBUILDER_H
