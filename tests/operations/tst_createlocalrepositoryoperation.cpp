#include "createlocalrepositoryoperation.h"
#include "elevatedfixture.h"
#include "nobodyaccess.h"
#include "libarchivearchive.h"
#include "offlineinstallerbuilder.h"
#include "storedoperation.h"

#include "binarymarker.h"
#include "engineaccess.h"
#include "messageboxhandler.h"
#include "metadata.h"
#include "metadatajob.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "progresscoordinator.h"
#include "protocol.h"
#include "repository.h"
#include "settings.h"
#include "update.h"

#include <QtCore/QDirIterator>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;
using namespace StoredOperation;
using namespace TestSupport;

namespace {

const QByteArray scConfig = "<?xml version=\"1.0\"?><Installer><Name>Offline SDK</Name>"
                            "<Version>1.0</Version><Title>Offline SDK</Title>"
                            "<TargetDir>@HomeDir@/OfflineSDK</TargetDir></Installer>";

// A compiled resource file mapped into the resource tree while it lives.
class Mount
{
public:
    Mount(const QString &rcc, const QString &root)
        : m_rcc(rcc)
        , m_root(root)
        , m_mounted(QResource::registerResource(rcc, root))
    {}
    ~Mount()
    {
        if (m_mounted)
            QResource::unregisterResource(m_rcc, m_root);
    }
    bool isMounted() const { return m_mounted; }

private:
    QString m_rcc;
    QString m_root;
    bool m_mounted;
};

RepositoryPackage package(const QString &name, const QStringList &archives)
{
    RepositoryPackage result;
    result.name = name;
    result.displayName = name.toUpper();
    result.archives.clear();
    for (const QString &archive : archives) {
        result.archives.append(RepositoryArchive{ archive,
            { { "share/" + name + '/' + archive + ".txt", (name + archive).toUtf8(), 0644, {} } } });
    }
    return result;
}

OfflineInstallerSpec installerSpec()
{
    OfflineInstallerSpec spec;
    spec.configXml = scConfig;
    RepositoryPackage alpha = package("alpha", { "content.7z" });
    alpha.scriptFile = "installscript.qs";
    alpha.scriptText = "function Component() {}";
    alpha.licenses = { { "License", "license.txt", "free" } };
    alpha.metaFiles = { { "forms/page.ui", "<ui/>", 0644, {} } };
    spec.repository.packages = { alpha, package("beta", { "content.7z", "docs.7z" }),
                                 package("gamma", {}) };
    spec.metadataFiles = { { "config/settings.txt", "installer only", 0644, {} },
                           { "installer.qrc", "<RCC/>", 0644, {} },
                           { "notes/readme.txt", "kept", 0644, {} } };
    return spec;
}

// Relative paths of every entry below root, directories with a trailing "/".
QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.append(QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : ""));
    }
    entries.sort();
    return entries;
}

QStringList filesBelow(const QString &root)
{
    QStringList files;
    for (const QString &entry : tree(root)) {
        if (!entry.endsWith('/'))
            files.append(root + '/' + entry);
    }
    return files;
}

bool put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The child's part, as nobody: a core of the offline installer gains rights
// from the root server and builds the repository in a folder only root may
// enter. Arguments: socket, key, installer, metadata, offline configuration,
// repository.
int nobodyClient(const QStringList &a)
{
    Tavlo::init();
    const Mount metadata(a.at(5), QStringLiteral("/metadata"));
    const Mount offline(a.at(6), QStringLiteral("/metadata/config"));
    PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>(), QString(), a.at(2),
                            a.at(3), Protocol::Mode::Debug);
    QFile out;
    if (!metadata.isMounted() || !offline.isMounted() || !core.isOfflineOnly()
        || !core.gainAdminRights() || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    CreateLocalRepositoryOperation operation(&core);
    operation.setArguments({ a.at(4), a.at(7) });
    operation.backup();
    const bool performed = operation.performOperation();
    core.dropAdminRights();
    out.write("performed " + QByteArray(performed ? "yes" : "no ") + operation.errorString().toUtf8()
              + '\n');
    return 0;
}

class tst_CreateLocalRepositoryOperation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_environment;
    OfflineInstaller m_installer;
    QString m_offlineConfig; // a compiled config-internal.ini that marks an offline installer
    std::unique_ptr<Mount> m_metadata;
    QString m_case;
    int m_caseNumber = 0;

    std::unique_ptr<PackageManagerCore> makeCore()
    {
        auto core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        core->setValue("TargetDir", m_case);
        return core;
    }

    QString repository() const { return m_case + "/repository"; }

    // Performs the operation on the installer with the core; empty on success.
    QString perform(CreateLocalRepositoryOperation &operation, const QString &installer)
    {
        operation.setArguments({ installer, repository() });
        operation.backup();
        if (operation.performOperation())
            return QString();
        return operation.errorString().isEmpty() ? QString("failed") : operation.errorString();
    }

    // Performs the operation on an installer whose description is replaced
    // by one with the given packages; empty on success.
    QString performWithDescription(CreateLocalRepositoryOperation &operation,
                                   const QByteArray &packages)
    {
        OfflineInstallerSpec spec = installerSpec();
        spec.metadataFiles.append({ "Updates.xml", "<Updates><ApplicationName>x</ApplicationName>"
                                    "<ApplicationVersion>1</ApplicationVersion>" + packages
                                    + "</Updates>", 0644, {} });
        OfflineInstaller installer;
        QString error;
        if (!OfflineInstallerBuilder::write(spec, m_case + "/installer", &installer, &error))
            return error;
        m_metadata.reset();
        Mount metadata(installer.metaResource, "/metadata");
        error = metadata.isMounted() ? perform(operation, installer.installer) : "not mounted";
        m_metadata = std::make_unique<Mount>(m_installer.metaResource, "/metadata");
        return error;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
        Tavlo::init();
        QString error;
        const QString dir = m_environment.filePath("installer");
        QVERIFY2(OfflineInstallerBuilder::write(installerSpec(), dir, &m_installer, &error),
                 qPrintable(error));
        // What an installer does at start: its metadata appears below :/metadata.
        m_metadata = std::make_unique<Mount>(m_installer.metaResource, "/metadata");
        QVERIFY(m_metadata->isMounted());

        const QString config = m_environment.filePath("offline-config");
        QVERIFY(put(config + "/config-internal.ini", "[General]\nofflineOnly=true\n"));
        m_offlineConfig = m_environment.filePath("offline-config.rcc");
        QVERIFY2(OfflineInstallerBuilder::compileResources(config, m_offlineConfig, &error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_metadata.reset();
    }

    // An elevated offline installation: nobody's copy of the metadata goes
    // to a temporary folder of its own and is gone afterwards; the server
    // writes the repository, root's.
    void nobodyBuildsRootRepository()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a client as nobody");
        if (const QString reason = TestSupport::nobodyCannotStart(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        ElevatedFixture::Server server;
        QVERIFY2(server.start(), qPrintable(server.messages()));
        const QString rootOnly = m_case + "/root-only";
        const QString temporary = m_case + "/nobody-tmp";
        QVERIFY(QDir().mkpath(rootOnly) && ::chmod(QFile::encodeName(rootOnly).constData(), 0700) == 0);
        QVERIFY(QDir().mkpath(temporary)
                && ::chown(QFile::encodeName(temporary).constData(), 65534, 65534) == 0);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start("setpriv", { "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                 QCoreApplication::applicationFilePath(),
                                 ElevatedFixture::NobodyClientOption, server.socket(),
                                 ElevatedFixture::Key, m_installer.installer,
                                 m_installer.metaResource, m_offlineConfig,
                                 rootOnly + "/repository" });
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(output.endsWith("\nperformed yes\n") || output == "performed yes\n", output.constData());

        QCOMPARE(tree(rootOnly + "/repository"), QStringList({
            "Updates.xml", "alpha/", "alpha/1.0.0content.7z", "alpha/1.0.0content.7z.sha1",
            "alpha/1.0.0meta.7z", "alpha/forms/", "alpha/forms/page.ui", "beta/",
            "beta/1.0.0content.7z", "beta/1.0.0content.7z.sha1", "beta/1.0.0docs.7z",
            "beta/1.0.0docs.7z.sha1", "beta/1.0.0meta.7z", "gamma/", "gamma/1.0.0meta.7z", "notes/",
            "notes/readme.txt" }));
        QDirIterator it(rootOnly, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            struct stat info;
            QCOMPARE(::lstat(QFile::encodeName(it.next()).constData(), &info), 0);
            QVERIFY2(info.st_uid == 0, qPrintable(it.filePath()));
        }
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void init()
    {
        m_case = m_environment.filePath(QString("case%1").arg(++m_caseNumber));
        QVERIFY(QDir().mkpath(m_case));
    }

    // The repository: the description, a meta archive per package beside the
    // package's archives, the other metadata; nothing that configures an
    // installer. Every file it holds is listed for undo.
    void buildsRepository()
    {
        CreateLocalRepositoryOperation operation;
        QSignalSpy progress(&operation, &CreateLocalRepositoryOperation::progressChanged);
        QSignalSpy output(&operation, &CreateLocalRepositoryOperation::outputTextChanged);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_case));
        operation.setArguments({ m_installer.installer, "repository" });
        const bool result = operation.performOperation();
        QDir::setCurrent(previous);
        QVERIFY2(result, qPrintable(operation.errorString()));
        QCOMPARE(operation.value("local-repo").toString(), repository() + "/");

        QCOMPARE(tree(repository()), QStringList({
            "Updates.xml", "alpha/", "alpha/1.0.0content.7z", "alpha/1.0.0content.7z.sha1",
            "alpha/1.0.0meta.7z", "alpha/forms/", "alpha/forms/page.ui", "beta/",
            "beta/1.0.0content.7z", "beta/1.0.0content.7z.sha1", "beta/1.0.0docs.7z",
            "beta/1.0.0docs.7z.sha1", "beta/1.0.0meta.7z", "gamma/", "gamma/1.0.0meta.7z", "notes/",
            "notes/readme.txt" }));
        QCOMPARE(sorted(operation.value("files").toStringList()), filesBelow(repository()));
        for (const QString &file : filesBelow(repository())) {
            const QFile::Permissions mask(0x7077);
            QCOMPARE(QFile::permissions(file) & mask, QFile::Permissions(0x6044));
        }

        for (const WrittenPackage &package : qAsConst(m_installer.packages)) {
            for (const QString &archive : package.contentArchives) {
                const QString name = QFileInfo(archive).dir().dirName() + '/' + QFileInfo(archive).fileName();
                QCOMPARE(contentOf(repository() + '/' + name), contentOf(archive));
                QCOMPARE(contentOf(repository() + '/' + name + ".sha1"), contentOf(archive + ".sha1"));
            }
        }
        LibArchiveArchive meta(repository() + "/alpha/1.0.0meta.7z");
        QVERIFY(meta.open(QIODevice::ReadOnly));
        QStringList entries;
        for (const ArchiveEntry &entry : meta.list())
            entries.append(entry.path);
        entries.sort();
        QCOMPARE(entries, QStringList({ "alpha/", "alpha/forms/", "alpha/forms/page.ui",
                                        "alpha/installscript.qs", "alpha/license.txt" }));

        const double base = double(0.65f);
        QList<double> values;
        for (const QList<QVariant> &report : qAsConst(progress))
            values.append(report.first().toDouble());
        QCOMPARE(values, QList<double>({ 0, 0.25, 0.5, 0.65, base, base + 0.25 / 3, base + 0.5 / 3,
                                         0.95, 1.0 }));
        QStringList lines;
        for (const QList<QVariant> &report : qAsConst(output))
            lines.append(report.first().toString());
        QVERIFY(lines.contains(repository() + "/alpha/1.0.0meta.7z"));
        QVERIFY(lines.contains(repository() + "/beta/1.0.0docs.7z"));
    }

    // What a maintenance run does with it: a file:// repository whose
    // packages and meta files the metadata job fetches.
    void repositoryIsReadable()
    {
        CreateLocalRepositoryOperation operation;
        QCOMPARE(perform(operation, m_installer.installer), QString());

        auto core = makeCore();
        core->settings().setLocalCachePath(m_case + "/cache");
        core->settings().setPersistentLocalCache(true);
        core->settings().setDefaultRepositories(
            { Repository(QUrl::fromLocalFile(operation.value("local-repo").toString()), true, false) });
        PackageManagerCorePrivate *engine = engineOf(*core);
        QVERIFY2(engine->fetchMetaInformationFromRepositories(PlainRepositories), qPrintable(core->error()));
        QVERIFY2(engine->addUpdateResourcesFromRepositories(false), qPrintable(core->error()));
        QStringList names;
        for (const LumoUpdater::Update *update : core->remotePackages())
            names.append(update->data("Name").toString());
        names.sort();
        QCOMPARE(names, QStringList({ "alpha", "beta", "gamma" }));

        const QList<Metadata *> items = engine->m_metadataJob.metadata();
        QCOMPARE(items.count(), 1);
        QCOMPARE(contentOf(items.first()->path() + "/alpha/installscript.qs"),
                 QByteArray("function Component() {}"));
        QCOMPARE(contentOf(items.first()->path() + "/alpha/forms/page.ui"), QByteArray("<ui/>"));
    }

    // An offline installation with a local repository asked for: the run
    // leaves it in the target and makes it the maintenance tool's repository.
    void offlineInstallationLeavesRepository()
    {
        Mount config(m_offlineConfig, "/metadata/config");
        QVERIFY(config.isMounted());
        const QString target = m_case + "/sdk";
        PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>(), QString(), QString(),
                                QString(), Protocol::Mode(1), { { "TargetDir", target } });
        QVERIFY(core.isOfflineOnly());
        PackageManagerCorePrivate::get(&core)->m_installerBinaryPath = m_installer.installer;
        for (const char *identifier : { "installationError", "WriteError" })
            MessageBoxHandler::instance()->setAutomaticAnswer(QLatin1String(identifier), QMessageBox::Ok);
        ProgressCoordinator::instance()->reset();

        PackageManagerCore::setCreateLocalRepositoryFromBinary(true);
        const bool installed = core.runInstaller();
        PackageManagerCore::setCreateLocalRepositoryFromBinary(false);
        QVERIFY2(installed, qPrintable(core.error()));

        QVERIFY(QFileInfo::exists(target + "/repository/alpha/1.0.0meta.7z"));
        QVERIFY(QFileInfo::exists(target + "/repository/beta/1.0.0docs.7z"));
        QStringList enabled;
        for (const Repository &repository : core.settings().defaultRepositories()) {
            if (repository.isEnabled())
                enabled.append(repository.url().toLocalFile());
        }
        QCOMPARE(enabled, QStringList(target + "/repository/"));
    }

    void needsOfflineInstaller_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online installer") << false;
        QTest::newRow("offline installer") << true;
    }

    void needsOfflineInstaller()
    {
        QFETCH(bool, offline);
        std::unique_ptr<Mount> config;
        if (offline)
            config = std::make_unique<Mount>(m_offlineConfig, "/metadata/config");
        auto core = makeCore();
        QCOMPARE(core->isOfflineOnly(), offline);
        CreateLocalRepositoryOperation operation(core.get());
        const QString error = perform(operation, m_installer.installer);
        if (offline) {
            QCOMPARE(error, QString());
            return;
        }
        QCOMPARE(operation.error(), 128);
        QCOMPARE(error, QString("Installer at \"%1\" needs to be an offline one.").arg(m_installer.installer));
        QVERIFY(!QFileInfo::exists(repository()));
        QCOMPARE(operation.value("files").toStringList(), QStringList());
    }

    void replacesExistingRepository()
    {
        QVERIFY(put(repository() + "/stale/old.txt", "old"));
        QVERIFY(QFile::setPermissions(repository() + "/stale/old.txt", QFile::ReadOwner));
        CreateLocalRepositoryOperation operation;
        QCOMPARE(perform(operation, m_installer.installer), QString());
        QVERIFY(!QFileInfo::exists(repository() + "/stale"));
        QVERIFY(QFileInfo::exists(repository() + "/alpha/1.0.0meta.7z"));
    }

    // Names and versions from the installer's description become paths:
    // one that would lead out of the repository is refused before anything
    // is written there.
    void refusesNamesThatLeaveRepository_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("refused");
        QTest::newRow("parent directory") << ".." << "1.0.0" << "..";
        QTest::newRow("nested name") << "a/../../b" << "1.0.0" << "a/../../b";
        QTest::newRow("version leading out") << "alpha" << "../../escape" << "alpha";
    }

    void refusesNamesThatLeaveRepository()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, refused);
        QVERIFY(put(m_case + "/precious.txt", "keep"));
        CreateLocalRepositoryOperation operation;
        const QString error = performWithDescription(operation,
            QString("<PackageUpdate><Name>%1</Name><Version>%2</Version></PackageUpdate>")
                .arg(name, version).toUtf8());

        QCOMPARE(operation.error(), 128);
        QCOMPARE(error, QString("Cannot create target directory: \"%1/%2\".").arg(repository(), refused));
        QCOMPARE(contentOf(m_case + "/precious.txt"), QByteArray("keep"));
        QVERIFY(!QFileInfo::exists(m_environment.filePath("escapemeta.7z")));
        QVERIFY(!QFileInfo::exists(m_case + "/escapemeta.7z"));
        QVERIFY(!QFileInfo::exists(m_case + "/b"));
    }

    void descriptionWithoutPackages()
    {
        CreateLocalRepositoryOperation operation;
        QCOMPARE(performWithDescription(operation, QByteArray()), QString());
        QCOMPARE(operation.value("local-repo").toString(), repository() + "/");
        // The metadata is copied as it is; no meta archive is made.
        QCOMPARE(tree(repository()), QStringList({
            "Updates.xml", "alpha/", "alpha/forms/", "alpha/forms/page.ui", "alpha/installscript.qs",
            "alpha/license.txt", "notes/", "notes/readme.txt" }));
    }

    // Undo in a later run from the stored form removes the repository.
    void undoRemovesRepository()
    {
        CreateLocalRepositoryOperation operation;
        QCOMPARE(perform(operation, m_installer.installer), QString());
        QCOMPARE(operation.value("createddir").toString(), repository());
        std::unique_ptr<LumoUpdater::UpdateOperation> stored = OperationFixture::rebuilt(operation);
        QVERIFY(stored);
        QVERIFY2(stored->undoOperation(), qPrintable(stored->errorString()));
        QVERIFY(!QFileInfo::exists(repository()));
        QVERIFY(QFileInfo::exists(m_case));
        QCOMPARE(stored->value("files").toStringList(), QStringList());
    }

    // A file that is gone counts as removed; one that cannot be removed stays
    // listed with the files after it, so that a later undo can finish.
    void undoWithChangedFiles_data()
    {
        QTest::addColumn<bool>("replaceByDirectory");
        QTest::newRow("file already removed") << false;
        QTest::newRow("file replaced by a directory") << true;
    }

    void undoWithChangedFiles()
    {
        QFETCH(bool, replaceByDirectory);
        CreateLocalRepositoryOperation operation;
        QCOMPARE(perform(operation, m_installer.installer), QString());
        const QStringList files = operation.value("files").toStringList();
        const QString changed = repository() + "/Updates.xml";
        const int index = files.indexOf(changed);
        QVERIFY(index > 0);
        QVERIFY(QFile::remove(changed));
        if (replaceByDirectory)
            QVERIFY(put(changed + "/inside", "x"));

        const bool result = operation.undoOperation();
        if (!replaceByDirectory) {
            QVERIFY2(result, qPrintable(operation.errorString()));
            QVERIFY(!QFileInfo::exists(repository()));
            QCOMPARE(operation.value("files").toStringList(), QStringList());
            return;
        }
        QVERIFY(!result);
        QCOMPARE(operation.error(), 1);
        QCOMPARE(operation.errorString(), QString("Cannot remove file \"%1\".").arg(changed));
        QCOMPARE(operation.value("files").toStringList(), files.mid(index));
        QVERIFY(!QFileInfo::exists(files.first()));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 8 && arguments.at(1) == QLatin1String(ElevatedFixture::NobodyClientOption))
        return nobodyClient(arguments);
    tst_CreateLocalRepositoryOperation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_createlocalrepositoryoperation.moc"
