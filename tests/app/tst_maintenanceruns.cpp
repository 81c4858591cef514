#include "directoryutils.h"
#include "entrytestutils.h"

#include "repositorybuilder.h"
#include "storedoperations.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <algorithm>

#include <unistd.h>

using namespace EntryTest;

// The runs of the maintenance tool that change an installed sample: update,
// install more, remove, purge.
class tst_MaintenanceRuns : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void updateRemovePurge();
    void essentialUpdate();
    void leftoversOfKilledRuns();
    void failedUpdateFromTarXzRollsBack();

private:
    Outcome tool(const QStringList &arguments)
    {
        return runProgram(m_root + QLatin1String("/maintenancetool"),
                          arguments + QStringList{ QStringLiteral("--cache-path"),
                                                   m_dir->filePath(QStringLiteral("cache")),
                                                   QStringLiteral("--confirm-command"),
                                                   QStringLiteral("--accept-licenses") },
                          60000);
    }
    bool install(const QStringList &values = QStringList());
    // The archives that the stored Extract operations take, sorted.
    QStringList storedArchives()
    {
        qint64 marker = 0;
        QString error;
        QStringList archives;
        for (const Tavlo::OperationBlob &operation :
             storedOperations(m_root + QLatin1String("/maintenancetool.dat"), &marker, &error)) {
            if (operation.name == QLatin1String("Extract"))
                archives << operation.xml.section(QLatin1String("<argument>"), 1, 1).section(QLatin1Char('<'), 0, 0);
        }
        archives.sort();
        return error.isEmpty() ? archives : QStringList{ error };
    }
    QString m_root;
};

void tst_MaintenanceRuns::init()
{
    QVERIFY(resetDirectory());
    m_root = m_dir->filePath(QStringLiteral("SampleSDK"));
}

bool tst_MaintenanceRuns::install(const QStringList &values)
{
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        QStringList{ QStringLiteral("install") } + values
            + QStringList{ QStringLiteral("--root"), m_root, QStringLiteral("--cache-path"),
                           m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--accept-licenses"),
                           QStringLiteral("--confirm-command") },
        60000);
    if (outcome.exitCode != 0)
        qWarning().noquote() << outcome.all();
    return outcome.exitCode == 0;
}

void tst_MaintenanceRuns::updateRemovePurge()
{
    // Kept, the target folder holds what the user put there after the purge.
    const QStringList keep{ QStringLiteral("RemoveTargetDir=false") };
    QVERIFY(install(keep));
    const QString v2 = QStringLiteral("file://" TAVLO_SAMPLE_DIR "/repository-v2");
    Outcome outcome = tool({ QStringLiteral("update"), QStringLiteral("--set-temp-repository"), v2 });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("Components updated successfully.")), qPrintable(outcome.all()));
    // The new version's files replace the old one's; the other component stays.
    QCOMPARE(fileBytes(m_root + QLatin1String("/lib/libsample.so.1.1.0")), QByteArray("sample library 1.1.0\n"));
    QVERIFY(!QFileInfo::exists(m_root + QLatin1String("/lib/libsample.so.1.0.0")));
    QCOMPARE(QFile::symLinkTarget(m_root + QLatin1String("/lib/libsample.so.1")),
             m_root + QLatin1String("/lib/libsample.so.1.1.0"));
    QVERIFY(QFileInfo(m_root + QLatin1String("/bin/sample-helper")).isExecutable());
    QCOMPARE(fileBytes(m_root + QLatin1String("/bin/hello")),
             QByteArray("#!/bin/sh\necho 'Hello from the Sample SDK'\n"));
    const QByteArray registry = fileBytes(m_root + QLatin1String("/components.xml"));
    QVERIFY2(registry.contains("<Version>1.1.0</Version>"), registry.constData());
    QVERIFY2(outcome.all().contains(QLatin1String("Update finished!")), qPrintable(outcome.all()));

    // The stored operations: the old version's are gone, the new version's
    // are there.
    QCOMPARE(storedArchives(), (QStringList{ "installer://sample.base/1.0.0bin.7z",
                                             "installer://sample.base/1.0.0share.7z",
                                             "installer://sample.tools/1.1.0bin.7z",
                                             "installer://sample.tools/1.1.0lib.7z" }));

    // The maintenance tool it rewrote reads its state back: nothing more to update.
    outcome = tool({ QStringLiteral("check-updates"), QStringLiteral("--set-temp-repository"), v2 });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.all().contains(QLatin1String("There are currently no updates available.")),
             qPrintable(outcome.all()));
    outcome = tool({ QStringLiteral("list") });
    QVERIFY2(outcome.out.contains(QLatin1String("name=\"sample.tools\" displayname=\"Sample tools\" "
                                                "version=\"1.1.0\"")),
             qPrintable(outcome.all()));

    // More components from the maintenance tool.
    outcome = tool({ QStringLiteral("install"), QStringLiteral("sample.docs") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("Components installed successfully")), qPrintable(outcome.all()));
    QCOMPARE(fileBytes(m_root + QLatin1String("/share/doc/sample/index.txt")), QByteArray("Sample documentation.\n"));

    outcome = tool({ QStringLiteral("remove"), QStringLiteral("sample.tools") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("Components uninstalled successfully")), qPrintable(outcome.all()));
    for (const char *gone : { "/lib/libsample.so.1", "/lib/libsample.so.1.1.0", "/bin/sample-helper" })
        QVERIFY2(!QFileInfo::exists(m_root + QLatin1String(gone)) && !QFileInfo(m_root + QLatin1String(gone)).isSymLink(), gone);
    QVERIFY(QFileInfo::exists(m_root + QLatin1String("/bin/hello")));
    QVERIFY(QFileInfo::exists(m_root + QLatin1String("/share/doc/sample/index.txt")));
    QVERIFY(!fileBytes(m_root + QLatin1String("/components.xml")).contains("sample.tools"));

    // What the user added stays; everything of the installation goes.
    QVERIFY(QDir().mkpath(m_root + QLatin1String("/mine")));
    QFile mine(m_root + QLatin1String("/mine/notes.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("my notes\n");
    mine.close();
    outcome = tool(QStringList{ QStringLiteral("purge") } + keep);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(QLatin1String("Removal completed successfully.")), qPrintable(outcome.all()));
    QCOMPARE(entriesBelow(m_root), (QStringList{ "mine", "mine/notes.txt" }));
    QCOMPARE(fileBytes(mine.fileName()), QByteArray("my notes\n"));
}

// An update marked essential is made first, alone, and says so.
void tst_MaintenanceRuns::essentialUpdate()
{
    QVERIFY(install());
    // The sample's repository-v2 with sample.tools marked essential.
    const QString repository = m_dir->filePath(QStringLiteral("essential"));
    QVERIFY(QDir().mkpath(repository));
    Tavlo::copyDirectoryContents(QStringLiteral(TAVLO_SAMPLE_DIR "/repository-v2"), repository);
    QFile updates(repository + QLatin1String("/Updates.xml"));
    QVERIFY(updates.open(QIODevice::ReadWrite));
    QByteArray xml = updates.readAll();
    const QByteArray tools("<Name>sample.tools</Name>");
    QVERIFY(xml.contains(tools));
    xml.replace(tools, tools + "<Essential>true</Essential>");
    QVERIFY(updates.resize(0) && updates.write(xml) == xml.size());
    updates.close();

    const Outcome outcome = tool({ QStringLiteral("update"), QStringLiteral("sample.base"),
                                   QStringLiteral("--set-temp-repository"), QUrl::fromLocalFile(repository).toString() });
    QCOMPARE(outcome.exitCode, 6);
    // On standard error as the reason for the code, not as an unknown one.
    QVERIFY2(outcome.err.contains(QLatin1String("Essential components updated successfully. Please restart "
                                                "maintenancetool to update other components.")),
             qPrintable(outcome.all()));
    QVERIFY2(!outcome.err.contains(QLatin1String("The command ended with exit code")), qPrintable(outcome.err));
    QVERIFY(QFileInfo::exists(m_root + QLatin1String("/lib/libsample.so.1.1.0")));
    QVERIFY(fileBytes(m_root + QLatin1String("/components.xml")).contains("<Version>1.1.0</Version>"));
    QCOMPARE(storedArchives(), (QStringList{ "installer://sample.base/1.0.0bin.7z",
                                             "installer://sample.base/1.0.0share.7z",
                                             "installer://sample.tools/1.1.0bin.7z",
                                             "installer://sample.tools/1.1.0lib.7z" }));
    // The target folder's own operation, which belongs to no component and
    // is undone only by the purge, stays.
    qint64 marker = 0;
    QString error;
    const QList<Tavlo::OperationBlob> operations
        = storedOperations(m_root + QLatin1String("/maintenancetool.dat"), &marker, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(std::any_of(operations.cbegin(), operations.cend(), [](const Tavlo::OperationBlob &operation) {
        return operation.name == QLatin1String("Mkdir") && operation.xml.contains(QLatin1String("uninstall-only"))
            && !operation.xml.contains(QLatin1String("name=\"component\""));
    }));

    // By default the purge takes the whole target folder.
    QVERIFY(QDir().mkpath(m_root + QLatin1String("/mine")));
    const Outcome purged = tool({ QStringLiteral("purge") });
    QVERIFY2(purged.exitCode == 0, qPrintable(purged.all()));
    QVERIFY(!QFileInfo::exists(m_root));
}

// A run killed while it wrote the registry or the settings leaves their
// temporaries and a lock of a process that is gone, a killed update its
// snapshot; the next run removes them and nothing else.
void tst_MaintenanceRuns::leftoversOfKilledRuns()
{
    QVERIFY(install());
    const QStringList leftovers{ "components.xml.a1B2c3", "maintenancetool.ini.Zz9yX8" };
    const QStringList kept{ "components.xml.bak", "components.xml.a1B2c3d", "notes.txt.a1B2c3" };
    for (const QString &name : leftovers + kept) {
        QFile file(m_root + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Packages>");
    }
    // A lock file as QLockFile writes it, of a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), QStringList{ QStringLiteral("30") });
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ended.kill();
    QVERIFY(ended.waitForFinished());
    QFile lock(m_root + QLatin1String("/maintenancetool.ini.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nmaintenancetool\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    // The snapshot of a killed update: links to the installation's files.
    const QString snapshot = m_root + QLatin1String("/.installation-snapshot");
    QVERIFY(QDir().mkpath(snapshot + QLatin1String("/bin")));
    QVERIFY(::link(QFile::encodeName(m_root + QLatin1String("/bin/hello")).constData(),
                   QFile::encodeName(snapshot + QLatin1String("/bin/hello")).constData()) == 0);

    // A command that reads leaves the snapshot, the installation's last
    // whole state, and tells of it.
    Outcome outcome = tool({ QStringLiteral("list") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.out.contains(QLatin1String("name=\"sample.tools\"")), qPrintable(outcome.all()));
    QVERIFY2(outcome.err.contains(QLatin1String("the installation is part-changed")), qPrintable(outcome.all()));
    QVERIFY(QFileInfo::exists(snapshot));
    for (const QString &name : leftovers + QStringList{ "maintenancetool.ini.lock" })
        QVERIFY2(!QFileInfo::exists(m_root + QLatin1Char('/') + name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(m_root + QLatin1Char('/') + name), qPrintable(name));

    // A command that changes it restores from the snapshot first. This one
    // names only some files, as one of a run killed while it linked: the
    // files it lacks stay.
    outcome = tool({ QStringLiteral("remove"), QStringLiteral("sample.tools") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.err.contains(QLatin1String("An earlier run was interrupted; the installation was restored")),
             qPrintable(outcome.all()));
    QVERIFY(!QFileInfo::exists(snapshot));
    QVERIFY(QFileInfo(m_root + QLatin1String("/bin/hello")).isFile());
    QVERIFY(QFileInfo::exists(m_root + QLatin1String("/share/doc")) || QFileInfo::exists(m_root + QLatin1String("/share")));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(m_root + QLatin1Char('/') + name), qPrintable(name));
}

// An update whose tar.xz archive replaces files of the installation, and
// whose next operation fails: the run is rolled back and the installation
// is the one before, with nothing moved aside left behind.
void tst_MaintenanceRuns::failedUpdateFromTarXzRollsBack()
{
    const auto repository = [this](const QString &name, const QString &version,
                                   const QByteArray &text, const QByteArray &script) {
        TestSupport::RepositorySpec spec;
        TestSupport::RepositoryPackage base;
        base.name = QStringLiteral("xz.base");
        base.isDefault = true;
        base.archives = { { QStringLiteral("content.tar.xz"),
                            { { QStringLiteral("share/xz/base.txt"), "base\n" } } } };
        TestSupport::RepositoryPackage part;
        part.name = QStringLiteral("xz.part");
        part.version = version;
        part.isDefault = true;
        QList<TestSupport::RepositoryFile> files {
            { QStringLiteral("share/xz/part.txt"), text },
            { QStringLiteral("share/xz/data.bin"), QByteArray(1 << 20, text.at(0)) } };
        // The new version also replaces a file of the other component.
        if (!script.isEmpty())
            files.append({ QStringLiteral("share/xz/base.txt"), text });
        part.archives = { { QStringLiteral("content.tar.xz"), files } };
        if (!script.isEmpty()) {
            part.scriptFile = QStringLiteral("installscript.qs");
            part.scriptText = script;
        }
        spec.packages = { base, part };
        const QString directory = m_dir->filePath(name);
        QString error;
        if (!TestSupport::RepositoryBuilder::write(spec, directory, &error))
            qWarning().noquote() << error;
        return QUrl::fromLocalFile(directory).toString();
    };
    const QString v1 = repository(QStringLiteral("xz-v1"), QStringLiteral("1.0.0"), "one\n", {});
    const QString v2 = repository(QStringLiteral("xz-v2"), QStringLiteral("2.0.0"), "two\n",
        "function Component() {}\n"
        "Component.prototype.createOperations = function() {\n"
        "    component.createOperations();\n"
        "    component.addOperation(\"Copy\", \"@TargetDir@/no-such-file\", \"@TargetDir@/copy.txt\");\n"
        "}\n");
    QVERIFY(install({ QStringLiteral("--set-temp-repository"), v1 }));
    QCOMPARE(fileBytes(m_root + QLatin1String("/share/xz/part.txt")), QByteArray("one\n"));
    const QStringList before = entriesBelow(m_root);

    const Outcome outcome = tool({ QStringLiteral("update"), QStringLiteral("--set-temp-repository"), v2 });
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
    QCOMPARE(fileBytes(m_root + QLatin1String("/share/xz/part.txt")), QByteArray("one\n"));
    QCOMPARE(fileBytes(m_root + QLatin1String("/share/xz/data.bin")), QByteArray(1 << 20, 'o'));
    QCOMPARE(fileBytes(m_root + QLatin1String("/share/xz/base.txt")), QByteArray("base\n"));
    QVERIFY(!fileBytes(m_root + QLatin1String("/components.xml")).contains("<Version>2.0.0</Version>"));
    QCOMPARE(entriesBelow(m_root).filter(QLatin1String("tmpUpdate")), QStringList());
    QCOMPARE(entriesBelow(m_root).filter(QLatin1String("share/")), before.filter(QLatin1String("share/")));
}

QTEST_GUILESS_MAIN(tst_MaintenanceRuns)
#include "tst_maintenanceruns.moc"
