#include "createlocalrepositoryoperation.h"

#include "archivefactory.h"
#include "binarycontent.h"
#include "copydirectoryoperation.h"
#include "directoryutils.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "mkdiroperation.h"
#include "pathcomponent.h"
#include "utils.h"

#include "abstractpackagemanager.h"
#include "remoteclient.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtXml/QDomDocument>

#include <cerrno>
#include <cstring>
#include <memory>

namespace Tavlo {

namespace {

void replaceTextChild(QDomDocument *doc, QDomElement *parent, const QString &tag,
                      const QString &text)
{
    QDomElement element = doc->createElement(tag);
    element.appendChild(doc->createTextNode(text));
    const QDomElement old = parent->firstChildElement(tag);
    if (old.isNull())
        parent->appendChild(element);
    else
        parent->replaceChild(element, old);
}

const QString scFiles = QStringLiteral("files");
const QString scCreatedDir = QStringLiteral("createddir");
const QString scLocalRepo = QStringLiteral("local-repo");

QString tr(const char *text)
{
    return CreateLocalRepositoryOperation::tr(text);
}

} // namespace

// Stores the files made so far as "files" and reports full progress on
// every way out of perform and undo.
class AutoHelper
{
    Q_DISABLE_COPY(AutoHelper)

public:
    AutoHelper(CreateLocalRepositoryOperation *operation, const QStringList &files = QStringList())
        : m_files(files)
        , m_operation(operation)
    {}

    ~AutoHelper()
    {
        m_operation->emitFullProgress();
        m_operation->setValue(scFiles, m_files);
    }

    QStringList m_files;

private:
    CreateLocalRepositoryOperation *m_operation;
};

namespace {

// Removes dir and each empty parent as long as it lies within top.
void removeEmptyDirectories(const QString &dir, const QString &top)
{
    QString path = QDir::cleanPath(dir);
    while ((path == top || path.startsWith(top + QLatin1Char('/'))) && QDir().rmdir(path))
        path = QFileInfo(path).path();
}

} // namespace

namespace Static {

void fixPermissions(const QString &repoPath)
{
    QDirIterator it(repoPath, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.isEmpty())
            break;
        if (!it.fileInfo().isFile())
            continue;
        if (!setDefaultFilePermissions(path, RegularFile)) {
            throw Tavlo::Error(tr("Cannot set permissions for file \"%1\".")
                            .arg(QDir::toNativeSeparators(path)));
        }
    }
}

void removeDirectory(const QString &path, AutoHelper *const helper)
{
    Tavlo::removeDirectory(path, false);
    QStringList files = helper->m_files.filter(path);
    for (const QString &file : qAsConst(files))
        helper->m_files.removeAll(file);
}

QString createArchive(QString repoPath, const QString &sourceDir, const QString &version,
                      AutoHelper *const helper)
{
    const QString fileName = QString::fromLatin1("/%1meta.7z").arg(version);

    QFile archiveFile(repoPath + fileName);
    std::unique_ptr<AbstractArchive> archive(
        ArchiveFactory::instance().create(archiveFile.fileName()));
    if (!archive) {
        throw Tavlo::Error(tr("Unsupported archive \"%1\": no handler registered for file suffix \"%2\".")
                        .arg(archiveFile.fileName(), QFileInfo(archiveFile.fileName()).suffix()));
    }
    if (!(archive->open(QIODevice::WriteOnly) && archive->create(QStringList(sourceDir)))) {
        throw Tavlo::Error(tr("Cannot create archive \"%1\": %2")
                        .arg(QDir::toNativeSeparators(archiveFile.fileName()),
                             archive->errorString()));
    }
    archive->close();

    // The files are in the archive now; subdirectories stay as they are.
    const QFileInfoList entries = QDir(sourceDir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && !entry.isFile())
            continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            throw Tavlo::Error(tr("Cannot remove file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        }
        helper->m_files.removeAll(entry.filePath());
    }

    if (!archiveFile.rename(sourceDir + fileName)) {
        throw Tavlo::Error(tr("Cannot move file \"%1\" to \"%2\": %3")
                        .arg(QDir::toNativeSeparators(archiveFile.fileName()),
                             QDir::toNativeSeparators(sourceDir + fileName),
                             archiveFile.errorString()));
    }
    return archiveFile.fileName();
}

// Records each component's meta archive checksum in its PackageUpdate and
// drops the united archive's name and checksum, then writes the file back.
void writeChecksums(const QString &path, QDomDocument *doc,
                    const QHash<QString, QByteArray> &checksums)
{
    QDomElement root = doc->documentElement();
    for (const QString &tag : { QStringLiteral("MetadataName"), QStringLiteral("SHA1") }) {
        for (QDomElement old = root.firstChildElement(tag); !old.isNull();
             old = root.firstChildElement(tag)) {
            root.removeChild(old);
        }
    }
    for (QDomElement element = root.firstChildElement(QStringLiteral("PackageUpdate"));
         !element.isNull(); element = element.nextSiblingElement(QStringLiteral("PackageUpdate"))) {
        const auto checksum = checksums.constFind(
            element.lastChildElement(QStringLiteral("Name")).text());
        if (checksum != checksums.cend())
            replaceTextChild(doc, &element, QStringLiteral("SHA1"), QString::fromLatin1(*checksum));
    }
    QFile file(path);
    openForWrite(&file);
    blockingWrite(&file, doc->toByteArray(1));
}

} // namespace Static

CreateLocalRepositoryOperation::CreateLocalRepositoryOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("CreateLocalRepository"));
}

void CreateLocalRepositoryOperation::backup()
{
}

bool CreateLocalRepositoryOperation::performOperation()
{
    emit progressChanged(0);
    AutoHelper helper(this);

    if (!checkArgumentCount(2))
        return false;

    const QStringList args = arguments();
    const QString installerFile = QFileInfo(args.at(0)).absoluteFilePath();
    const QString repoPath = QFileInfo(args.at(1)).absoluteFilePath() + QLatin1Char('/');

    try {
        return build(&helper, installerFile, repoPath);
    } catch (const Tavlo::Error &error) {
        setError(UserDefinedError, error.message());
    } catch (...) {
        setError(UserDefinedError, tr("Unknown exception caught: %1.")
                     .arg(QLatin1String(Q_FUNC_INFO)));
    }
    return false;
}

bool CreateLocalRepositoryOperation::build(AutoHelper *helper, const QString &installerFile,
                                           const QString &repoPath)
{
    AbstractPackageManager *const core = packageManager();
    if (core && !core->isOfflineOnly()) {
        throw Tavlo::Error(tr("Installer at \"%1\" needs to be an offline one.")
                        .arg(QDir::toNativeSeparators(installerFile)));
    }

    if (QFile::exists(repoPath)) {
        Static::fixPermissions(repoPath);
        Tavlo::removeDirectory(repoPath, false);
    }

    LumoUpdater::MkdirOperation mkdirOp;
    mkdirOp.setArguments(QStringList(repoPath));
    mkdirOp.backup();
    if (!mkdirOp.performOperation()) {
        setError(mkdirOp.error(), mkdirOp.errorString());
        return false;
    }
    setValue(scCreatedDir, mkdirOp.value(scCreatedDir));

    // The server that holds elevated rights cannot read this process's
    // resources: hand it a copy on disk made with the user's rights.
    QString metaPath = QStringLiteral(":/metadata/");
    const bool copiedToTemporary = RemoteClient::instance().isActive();
    if (copiedToTemporary) {
        if (core)
            core->dropAdminRights();
        metaPath = generateTemporaryFileName() + QLatin1Char('/');
        QDir dir(metaPath);
        if (!dir.mkpath(metaPath)) {
            setError(UserDefinedError, tr("Cannot create path \"%1\".")
                                           .arg(QDir::toNativeSeparators(metaPath)));
            return false;
        }
        CopyDirectoryOperation copy;
        copy.setArguments(QStringList() << QStringLiteral(":/metadata/") << metaPath);
        if (!copy.performOperation()) {
            setError(copy.error(), copy.errorString());
            return false;
        }
        if (core)
            core->gainAdminRights();
    }

    CopyDirectoryOperation copy(core);
    copy.setArguments(QStringList() << metaPath << repoPath);
    connect(&copy, &CopyDirectoryOperation::outputTextChanged,
            this, &CreateLocalRepositoryOperation::outputTextChanged);
    const bool copied = copy.performOperation();
    helper->m_files = copy.value(scFiles).toStringList();

    if (copiedToTemporary) {
        QDir dir(metaPath);
        if (!dir.removeRecursively()) {
            setError(UserDefinedError, tr("Cannot remove directory \"%1\".")
                                           .arg(QDir::toNativeSeparators(dir.absolutePath())));
            return false;
        }
    }
    if (!copied) {
        setError(copy.error(), copy.errorString());
        return false;
    }

    emit progressChanged(0.25);
    Static::fixPermissions(repoPath);

    QHash<QString, QString> versionMap;
    QDomDocument doc;
    {
        QFile updatesXml(repoPath + QLatin1String("Updates.xml"));
        if (!updatesXml.exists() || !updatesXml.open(QIODevice::ReadOnly)) {
            throw Tavlo::Error(tr("Cannot open file \"%1\" for reading.")
                            .arg(QDir::toNativeSeparators(updatesXml.fileName())));
        }
        QString message;
        if (!doc.setContent(&updatesXml, &message) || !message.isEmpty()) {
            throw Tavlo::Error(tr("Cannot read file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(updatesXml.fileName()), message));
        }
        for (QDomElement element = doc.documentElement().firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            if (element.tagName() != QLatin1String("PackageUpdate"))
                continue;
            versionMap.insert(element.lastChildElement(QStringLiteral("Name")).text(),
                              element.lastChildElement(QStringLiteral("Version")).text());
        }
    }

    emit progressChanged(0.5);
    QFile file(installerFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Tavlo::Error(tr("Cannot open file \"%1\" for reading: %2")
                        .arg(QDir::toNativeSeparators(installerFile), file.errorString()));
    }
    ResourceCollectionManager manager;
    BinaryContent::readBinaryContent(&file, nullptr, &manager, nullptr,
                                     BinaryContent::BinaryCookie);
    emit progressChanged(0.65);

    QDir repo(repoPath);
    QHash<QString, QByteArray> checksums;
    const QStringList names = versionMap.keys();
    for (int i = 0; i < names.count(); ++i) {
        const QString &name = names.at(i);
        const QString version = versionMap.value(name);
        // Names and versions come from the installer's metadata and become
        // paths: refuse anything that would leave the component directory.
        if (!isSafePathComponent(name) || !isSafePathComponent(version + QLatin1String("meta.7z"))
            || !repo.mkpath(name)) {
            throw Tavlo::Error(tr("Cannot create target directory: \"%1\".")
                            .arg(QDir::toNativeSeparators(repo.filePath(name))));
        }

        const QString archive = Static::createArchive(repoPath, repo.filePath(name), version,
                                                      helper);
        helper->m_files.prepend(archive);
        checksums.insert(name, calculateHash(archive, QCryptographicHash::Sha1).toHex());
        emit outputTextChanged(archive);

        const ResourceCollection collection = manager.collectionByName(name.toUtf8());
        const QList<QSharedPointer<Resource>> resources = collection.resources();
        for (const QSharedPointer<Resource> &resource : resources) {
            const bool isOpen = resource->isOpen();
            if (!isOpen && !resource->open())
                continue;
            const QString resourceName = QString::fromUtf8(resource->name());
            if (!isSafePathComponent(resourceName)) {
                if (!isOpen)
                    resource->close();
                throw Tavlo::Error(tr("Cannot create target directory: \"%1\".")
                                .arg(QDir::toNativeSeparators(repo.filePath(name)
                                                              + QLatin1Char('/') + resourceName)));
            }

            QFile target(repo.filePath(name) + QLatin1Char('/') + resourceName);
            openForWrite(&target);
            Resource::copyData(resource.data(), &target);
            helper->m_files.prepend(target.fileName());
            emit outputTextChanged(helper->m_files.first());

            if (!isOpen)
                resource->close();
        }
        emit progressChanged(double(0.65f) + 0.25 * i / names.count());
    }

    // The meta archives were packed afresh: the checksums of the source
    // repository no longer describe them, and its united archive is not here.
    Static::writeChecksums(repoPath + QLatin1String("Updates.xml"), &doc, checksums);

    emit progressChanged(0.95);
    try {
        // Repository readers have no use for what configures an installer.
        Static::removeDirectory(QDir::cleanPath(repoPath + QLatin1String("/installer-config")),
                                helper);
        Static::removeDirectory(QDir::cleanPath(repoPath + QLatin1String("/config")), helper);
        const QStringList qrcFiles = repo.entryList(QStringList(QStringLiteral("*.qrc")),
                                                    QDir::Files, QDir::Unsorted);
        for (const QString &entry : qrcFiles) {
            if (repo.remove(entry))
                helper->m_files.removeAll(QDir::cleanPath(repoPath + entry));
        }
    } catch (...) {
        // What is left of the installer's configuration does no harm.
    }

    setValue(scLocalRepo, repoPath);
    return true;
}

bool CreateLocalRepositoryOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;
    if (!checkArgumentCount(2))
        return false;

    AutoHelper helper(this, value(scFiles).toStringList());
    emit progressChanged(0);

    // Empty directories are removed up to what perform created, never above.
    const QString createdDir = value(scCreatedDir).toString();
    const QString topDirectory = QDir::cleanPath(createdDir.isEmpty()
        ? QFileInfo(arguments().at(1)).absoluteFilePath() : createdDir);

    while (!helper.m_files.isEmpty()) {
        const QString path = helper.m_files.first();
        emit outputTextChanged(tr("Removing file \"%1\".").arg(QDir::toNativeSeparators(path)));
        const QFileInfo info(path);
        // A file that is gone already counts as removed; one that stays is
        // kept listed so that a later undo can try again.
        if (info.exists() || info.isSymLink()) {
            QFile file(path);
            if (!file.remove()) {
                setError(InvalidArguments, tr("Cannot remove file \"%1\".")
                                               .arg(QDir::toNativeSeparators(path)));
                return false;
            }
        }
        helper.m_files.removeFirst();
        removeEmptyDirectories(info.absolutePath(), topDirectory);
    }

    const QDir dir(createdDir);
    if (!createdDir.isEmpty() && dir.absolutePath() != QDir::rootPath() && dir.exists()) {
        removeSystemGeneratedFiles(dir.path());
        errno = 0;
        const bool result = QDir::root().rmdir(dir.path());
        if (!result) {
            setError(UserDefinedError, tr("Cannot remove directory \"%1\": %2")
                         .arg(QDir::toNativeSeparators(dir.path()),
                              QString::fromLocal8Bit(std::strerror(errno))));
        }
        return result;
    }
    return true;
}

bool CreateLocalRepositoryOperation::testOperation()
{
    return true;
}

void CreateLocalRepositoryOperation::emitFullProgress()
{
    emit progressChanged(1.0);
}

} // namespace Tavlo
