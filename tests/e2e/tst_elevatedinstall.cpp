// User nobody installs the sample into a folder only root may write, the
// way the wizard does: the core gains its rights through the real
// authorization tool when it makes the target, and everything below the
// target is written by the root server.
#include "binarycontent.h"
#include "binaryformatenginehandler.h"
#include "errors.h"
#include "fileio.h"
#include "init.h"
#include "loggingutils.h"
#include "packagemanagercore.h"
#include "polkitfixture.h"
#include "remoteclient.h"
#include "samplesite.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QResource>
#include <QtTest/QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

const char SubjectOption[] = "--install-subject";

void say(const QString &line)
{
    std::fprintf(stderr, "RESULT %s\n", qPrintable(line));
    std::fflush(stderr);
}

// As the application registers them: the meta resources under
// ":/metadata", every collection as installer:// files.
QList<QByteArray> registerContent(const QString &installer)
{
    QFile content(installer);
    openForRead(&content);
    qint64 marker = 0;
    QList<OperationBlob> operations;
    ResourceCollectionManager manager;
    BinaryContent::readBinaryContent(&content, &operations, &manager, &marker,
                                     BinaryContent::BinaryCookie);
    QList<QByteArray> kept;
    for (const QSharedPointer<Resource> &resource :
         manager.collectionByName("QResources").resources()) {
        if (!resource->open())
            continue;
        const QByteArray data = resource->readAll();
        resource->close();
        if (QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()),
                                        QStringLiteral(":/metadata"))) {
            kept.append(data);
        }
    }
    BinaryFormatEngineHandler::instance()->registerResources(manager.collections());
    return kept;
}

// Subject, as nobody: a copy of this program that carries the sample
// installer's content. Arguments: base binary, target, cache, socket, key.
int runSubject(const QStringList &a)
{
    Tavlo::init();
    // The wizard's rules: the server's lines show how rights were gained.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.* = true\ntavlo.developer.build = false\n"));
    LoggingHandler::instance().setVerbose(true);
    // Qt reads registered resources from these bytes for as long as it runs.
    [[maybe_unused]] const QList<QByteArray> resources
        = registerContent(QCoreApplication::applicationFilePath());
    bool installed = false;
    {
        PackageManagerCore core(BinaryMarker::Installer, {}, QString(), a.at(3), a.at(4),
                                Protocol::Mode::Production,
                                { { QStringLiteral("TargetDir"), a.at(1) } }, false);
        RemoteClient::instance().setServerCommand(QLatin1String(TAVLO_INSTALLER));
        core.setTavloBaseBinary(a.at(0));
        core.autoAcceptMessageBoxes();
        core.settings().setLocalCachePath(a.at(2));
        core.resetLocalCache(true);
        say(QStringLiteral("fetch %1").arg(core.fetchRemotePackagesTree() ? "true" : "false"));
        core.selectComponent(QStringLiteral("sample.tools"));
        core.calculateComponentsToInstall();
        installed = core.runInstaller();
        say(QStringLiteral("install %1 %2").arg(installed ? "true" : "false", core.error()));
    }
    say(QStringLiteral("destroyed"));
    return installed ? 0 : 1;
}

// Owner, group and permission bits; for a link also where it points.
struct Entry
{
    uid_t owner = 0;
    mode_t mode = 0;
    QByteArray content;
    bool operator==(const Entry &other) const
    {
        return mode == other.mode && content == other.content;
    }
};

QMap<QString, Entry> entriesBelow(const QString &root)
{
    QMap<QString, Entry> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        Entry entry;
        entry.owner = info.st_uid;
        entry.mode = info.st_mode;
        if (S_ISLNK(info.st_mode)) {
            // As written: Qt would resolve it against the link's folder.
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target,
                                              sizeof target);
            entry.content = QByteArray(target, int(qMax<ssize_t>(length, 0)));
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                entry.content = file.readAll();
        }
        entries.insert(QDir(root).relativeFilePath(path), entry);
    }
    return entries;
}

// The server processes whose command line names the socket.
int serversOn(const QString &socket)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() > 0 && file.open(QIODevice::ReadOnly)
            && file.readAll().contains(socket.toUtf8() + ',')) {
            ++count;
        }
    }
    return count;
}

bool chownToNobody(const QString &path)
{
    return QDir().mkpath(path)
        && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

class tst_ElevatedInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installAsNobody()
    {
        if (const QString missing = PolkitFixture::missingRequirement(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        QVERIFY2(site.makeInstaller(QUrl::fromLocalFile(site.repository())),
                 qPrintable(site.errorString()));
        // Nobody reads the site, and writes only its own folders.
        const QString root = QFileInfo(site.target()).absolutePath();
        QVERIFY(::chmod(QFile::encodeName(root).constData(), 0755) == 0);
        QVERIFY(chownToNobody(site.cache()));
        QVERIFY(chownToNobody(root + QStringLiteral("/home")));
        QVERIFY(chownToNobody(root + QStringLiteral("/tmp")));
        const QString opt = root + QStringLiteral("/opt");
        QVERIFY(QDir().mkpath(opt));
        QVERIFY(::chmod(QFile::encodeName(opt).constData(), 0755) == 0);
        const QString target = opt + QStringLiteral("/SampleSDK");
        const QString key = QStringLiteral("k%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
        const QString socket = root + QStringLiteral("/tmp/srv");

        // The subject carries the installer's content as the installer does;
        // the base binary is used up by the run.
        const QString self = QCoreApplication::applicationFilePath();
        const QString subject = root + QStringLiteral("/subject");
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral(TAVLO_MAKE_INSTALLER),
                   { self, subject, root + QStringLiteral("/config/config.rcc") });
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
        const QString base = root + QStringLiteral("/base");
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), base));
        const PolkitFixture::Result result = PolkitFixture::run(self,
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true,
            { subject, QLatin1String(SubjectOption), base, target, site.cache(), socket,
              key, root + QStringLiteral("/home"), root + QStringLiteral("/tmp") },
            120000);
        const QByteArray log = result.output + result.errors;
        // The whole run's log, for a failure's reader.
        QFile saved(QCoreApplication::applicationDirPath() + QStringLiteral("/elevatedinstall.log"));
        if (saved.open(QIODevice::WriteOnly))
            saved.write(log);
        saved.close();
        QVERIFY2(result.exitCode == 0, qPrintable(saved.fileName()));
        QVERIFY2(log.contains("RESULT fetch true"), log.constData());
        QVERIFY2(log.contains("RESULT install true"), log.constData());
        QVERIFY2(log.contains("RESULT destroyed"), log.constData());
        // One server, started through the tool when the target was made.
        QCOMPARE(log.count("Fallback:"), 1);

        // The sample's files, as the archives hold them.
        const QString reference = root + QStringLiteral("/reference");
        QVERIFY(QDir().mkpath(reference));
        for (const char *package : { "sample.base", "sample.tools" }) {
            QProcess tar;
            tar.setProcessChannelMode(QProcess::ForwardedChannels);
            tar.start(QStringLiteral("bsdtar"),
                      { QStringLiteral("-xpf"),
                        site.repository() + QLatin1Char('/') + QLatin1String(package)
                            + QStringLiteral("/1.0.0content.7z"),
                        QStringLiteral("-C"), reference });
            QVERIFY(tar.waitForFinished(30000) && tar.exitCode() == 0);
        }
        const QMap<QString, Entry> expected = entriesBelow(reference);
        const QMap<QString, Entry> installedEntries = entriesBelow(target);
        QVERIFY(!expected.isEmpty());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(installedEntries.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(installedEntries.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        // Every entry below the target is root's, the target too.
        for (auto it = installedEntries.cbegin(); it != installedEntries.cend(); ++it)
            QVERIFY2(it.value().owner == 0, qPrintable(it.key()));
        QCOMPARE(QFileInfo(target).ownerId(), 0u);
        for (const char *name : { "components.xml", "maintenancetool", "maintenancetool.dat",
                                  "maintenancetool.ini", "network.xml", "InstallationLog.txt" }) {
            QVERIFY2(installedEntries.contains(QLatin1String(name)), name);
        }
        QFile registry(target + QStringLiteral("/components.xml"));
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray packages = registry.readAll();
        QVERIFY(packages.contains("<Name>sample.tools</Name>"));
        QVERIFY(packages.contains("<Name>sample.base</Name>"));

        // The server ended with the core; the key is in no file.
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(socket), 0, 5000);
        QVERIFY(!log.contains(key.toUtf8()));
        const QStringList withKey = site.filesContaining({ key.toUtf8() });
        QVERIFY2(withKey.isEmpty(), qPrintable(withKey.join(QLatin1Char(' '))));
    }
};

int main(int argc, char **argv)
{
    const int fixture = PolkitFixture::fixtureMain(argc, argv);
    if (fixture >= 0)
        return fixture;
    if (argc == 9 && qstrcmp(argv[1], SubjectOption) == 0) {
        // Nobody's own folders, before Qt reads them.
        qputenv("HOME", argv[7]);
        qputenv("TMPDIR", argv[8]);
        QCoreApplication app(argc, argv);
        return runSubject(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    tst_ElevatedInstall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_elevatedinstall.moc"
