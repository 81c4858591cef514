#include "createdesktopentryoperation.h"
#include "createshortcutoperation.h"
#include "environmentfixture.h"
#include "installiconsoperation.h"
#include "xdgdatadirectory.h"

#include <QtTest/QtTest>

#include "binarymarker.h"
#include "packagemanagercore.h"

using namespace Tavlo;
using namespace OperationFixture;
using namespace EnvironmentFixture;

namespace {
const QString scSampleEntry = QStringLiteral(
    "Type=Application\nName=Sample SDK\nExec=/opt/sdk/bin/hello %f\nIcon=sample\nTerminal=false\n"
    "Categories=Development;");
}

// Menu entries, icon themes and shortcut directories in the XDG data
// directories, undone in a later run.
class tst_DesktopOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> m_env;


    // Exit code and output of desktop-file-validate; -2 when it is missing.
    static int validate(const QString &file, QString *output)
    {
        const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
        if (tool.isEmpty())
            return -2;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, {file});
        if (!process.waitForFinished(30000))
            return -1;
        *output = QString::fromLocal8Bit(process.readAll());
        return process.exitCode();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<Environment>();
        QVERIFY(m_env->isValid());
        XdgDataDirectory::setSystemDirectory(m_env->path("system"));
    }

    void cleanup() { m_env.reset(); }

    void argumentErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("entry with one argument") << "CreateDesktopEntry" << QStringList{"/a.desktop"} << 1
            << "Invalid arguments in CreateDesktopEntry: 1 arguments given, exactly 2 arguments expected.";
        QTest::newRow("shortcut with one argument") << "CreateShortcut" << QStringList{"/p", "iconId=3"} << 1
            << "Invalid arguments in CreateShortcut: 1 arguments given, 2 or 3 arguments expected in "
               "the form: <target> <link location> [target arguments] [\"workingDirectory=...\"] "
               "[\"iconPath=...\"] [\"iconId=...\"] [\"description=...\"].";
        QTest::newRow("icons with three arguments") << "InstallIcons" << QStringList{"a", "b", "c"} << 1
            << "Invalid arguments in InstallIcons: 3 arguments given, 1 or 2 arguments expected in "
               "the form: <source path> [vendor prefix].";
        QTest::newRow("icons with empty source") << "InstallIcons" << QStringList{""} << 1
            << "Invalid Argument: source directory must not be empty.";
    }

    void argumentErrors()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, error);
        QFETCH(QString, text);
        const auto operation = create(name, arguments);
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), error);
        QCOMPARE(operation->errorString(), text);
    }

    // The data directory that menu entries and icons go to ("%1" is the
    // fixture); names in "blocked" are files, so no directory can be made there.
    void dataDirectory_data()
    {
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("blocked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset: home") << "" << false << QStringList() << "%1/home/.local/share";
        QTest::newRow("first usable of two") << "%1/first:%1/second" << false << QStringList{"first"}
                                             << "%1/second";
        QTest::newRow("empty parts dropped") << "::%1/a::%1/b" << false << QStringList{"a"} << "%1/b";
        QTest::newRow("all rejected: home") << "%1/a" << false << QStringList{"a"}
                                            << "%1/home/.local/share";
        QTest::newRow("admin: system first") << "%1/a" << true << QStringList() << "%1/system";
        QTest::newRow("admin, system blocked") << "%1/a" << true << QStringList{"system"} << "%1/a";
    }

    void dataDirectory()
    {
        QFETCH(QString, xdgDataHome);
        QFETCH(bool, admin);
        QFETCH(QStringList, blocked);
        QFETCH(QString, expected);

        const QString root = m_env->root();
        for (const QString &name : blocked)
            writeTextFile(m_env->path(name), "file");
        if (xdgDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(QString(xdgDataHome).replace("%1", root)));
        expected.replace("%1", root);

        std::unique_ptr<PackageManagerCore> core;
        if (admin) {
            core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
            if (!core->hasAdminRights())
                QSKIP("needs administrator rights");
        }
        CreateDesktopEntryOperation entry(core.get());
        entry.setArguments({"sample.desktop", scSampleEntry});
        QCOMPARE(entry.absoluteFileName(), expected + "/applications/sample.desktop");
        QCOMPARE(entry.value("directory").toString(), expected + "/applications");
        InstallIconsOperation icons(core.get());
        QCOMPARE(icons.targetDirectory(), expected + "/icons");
        QCOMPARE(icons.value("directory").toString(), expected + "/icons");

        // The probes leave nothing behind.
        const QStringList leftovers = snapshot(root).keys().filter(
            QRegularExpression("(sample.desktop|tmpfile)$"));
        QCOMPARE(leftovers, QStringList());
    }

    void existingProbeFileStays()
    {
        writeTextFile(m_env->path("data/icons/tmpfile"), "mine");
        InstallIconsOperation icons;
        QCOMPARE(icons.targetDirectory(), m_env->path("data/icons"));
        QCOMPARE(readFile(m_env->path("data/icons/tmpfile")), QString("mine"));
    }

    void desktopEntryContent_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("content");
        QTest::newRow("sample") << scSampleEntry << "[Desktop Entry]\n" + scSampleEntry + "\n";
        QTest::newRow("CRLF line ends")
            << QString(scSampleEntry).replace("\n", "\r\n")
            << "[Desktop Entry]\n" + scSampleEntry + "\n";
        QTest::newRow("trailing line feed") << scSampleEntry + "\n"
                                            << "[Desktop Entry]\n" + scSampleEntry + "\n\n";
    }

    void desktopEntryContent()
    {
        QFETCH(QString, lines);
        QFETCH(QString, content);
        const QString file = m_env->path("apps/sample.desktop");
        QDir().mkpath(m_env->path("apps"));
        const auto operation = create("CreateDesktopEntry", {file, lines});
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        QCOMPARE(readFile(file), content);
        QCOMPARE(QFileInfo(file).permissions(), QFileDevice::Permissions(0x7755));
        QVERIFY(!operation->hasValue("directory"));

        QString output;
        const int exitCode = validate(file, &output);
        if (exitCode == -2)
            QSKIP("desktop-file-validate is not installed");
        QVERIFY2(exitCode == 0, qPrintable(output));

        if (lines.contains('\r')) {
            // The lines as given would not pass.
            writeTextFile(file, "[Desktop Entry]\r\n" + lines + "\r\n");
            QVERIFY(validate(file, &output) != 0);
            QVERIFY2(output.contains("line ending with a carriage return"), qPrintable(output));
        }
    }

    // An entry that existed comes back on undo in a later run, found again
    // through the stored directory; also when the new entry is gone already.
    void desktopEntryReplaceAndUndo_data()
    {
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("entry in place") << false;
        QTest::newRow("entry deleted meanwhile") << true;
    }

    void desktopEntryReplaceAndUndo()
    {
        QFETCH(bool, deletedMeanwhile);
        const QString file = m_env->path("data/applications/sample.desktop");
        writeTextFile(file, "[Desktop Entry]\nName=Old\n");
        const auto operation = create("CreateDesktopEntry", {"sample.desktop", scSampleEntry});
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        QCOMPARE(readFile(file), "[Desktop Entry]\n" + scSampleEntry + "\n");
        const QString backup = operation->value("backupOfExistingDesktopEntry").toString();
        QCOMPARE(readFile(backup), QString("[Desktop Entry]\nName=Old\n"));
        if (deletedMeanwhile)
            QFile::remove(file);

        // The later run looks elsewhere first; the stored directory decides.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_env->path("other")));
        QCOMPARE(undoInChild(*operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(readFile(file), QString("[Desktop Entry]\nName=Old\n"));
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(!QFileInfo::exists(m_env->path("other/applications/sample.desktop")));
    }

    void desktopEntryNewIsRemovedOnUndo()
    {
        const auto operation = create("CreateDesktopEntry", {"sample.desktop", scSampleEntry});
        operation->backup();
        QVERIFY(operation->performOperation());
        QVERIFY(QFileInfo::exists(m_env->path("data/applications/sample.desktop")));
        QCOMPARE(undoInChild(*operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(snapshot(m_env->path("data")), Tree({{"applications/", ""}}));
    }

    void desktopEntryKeptWhenBackupFails()
    {
        // Anyone may write the directory, but only root may read the entry:
        // it could be removed, yet no copy of it can be made.
        const QString file = m_env->path("shared/sample.desktop");
        writeTextFile(file, "old");
        QFile::setPermissions(m_env->path("shared"), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList lines = runAsNobody({"CreateDesktopEntry", "backup", "perform", "--",
                                               file, scSampleEntry});
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        const QString reason = QString("Cannot backup file \"%1\": ").arg(file);
        QCOMPARE(lines.count(), 2);
        QVERIFY2(lines.at(0).startsWith("backup 1 0 " + reason), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith("perform 0 128 " + reason), qPrintable(lines.at(1)));
        QCOMPARE(readFile(file), QString("old"));
    }

    void desktopEntryShortWriteFails()
    {
        // No file may grow in the helper (and the signal for that is ignored),
        // so every write of the entry falls short.
        const QString file = m_env->path("apps/sample.desktop");
        QDir().mkpath(m_env->path("apps"));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVLO_TEST_HELPER", "operation-step");
        process.setProcessEnvironment(env);
        process.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"",
                                  QCoreApplication::applicationFilePath(), "CreateDesktopEntry",
                                  "backup", "perform", "--", file, scSampleEntry});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n').value(1),
                 QString("perform 0 128 Cannot write desktop entry to \"%1\".").arg(file));
    }

    void shortcutDropsOptionalArguments()
    {
        const QString link = m_env->path("x/y/sdk.lnk");
        const auto operation = create("CreateShortcut", {"/opt/sdk/bin/hello", link,
                                                         "iconPath=/i.png", "workingDirectory=/w"});
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        const QStringList expected{"/opt/sdk/bin/hello", link};
        QCOMPARE(operation->arguments(), expected);
        QCOMPARE(rebuilt(*operation)->arguments(), expected);
        QCOMPARE(operation->value("createddirs").toStringList(),
                 QStringList({m_env->path("x/y"), m_env->path("x")}));
        QVERIFY(QFileInfo(m_env->path("x/y")).isDir());
        QVERIFY(!QFileInfo::exists(link));
    }

    // Undo in a later run removes the created directories while they are
    // empty; what stands at the link location is never touched.
    void shortcutUndo_data()
    {
        QTest::addColumn<Tree>("meanwhile");
        QTest::addColumn<Tree>("left");
        QTest::newRow("nothing added") << Tree() << Tree();
        QTest::newRow("file at link location") << Tree{{"x/y/sdk.lnk", "mine"}}
                                               << Tree{{"x/", ""}, {"x/y/", ""}, {"x/y/sdk.lnk", "mine"}};
        QTest::newRow("other file above") << Tree{{"x/other", "1"}} << Tree{{"x/", ""}, {"x/other", "1"}};
    }

    void shortcutUndo()
    {
        QFETCH(Tree, meanwhile);
        QFETCH(Tree, left);
        const QString work = m_env->path("work");
        const auto operation = create("CreateShortcut", {"/opt/sdk/bin/hello", work + "/x/y/sdk.lnk",
                                                         "description=SDK"});
        operation->backup();
        QVERIFY(operation->performOperation());
        build(work, meanwhile);
        QCOMPARE(undoInChild(*operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(snapshot(work), left);
    }

    void shortcutKeepsExistingFileAtLink()
    {
        const QString link = m_env->path("x/sdk.lnk");
        writeTextFile(link, "mine");
        const auto operation = create("CreateShortcut", {"/opt/sdk/bin/hello", link});
        operation->backup();
        QVERIFY(operation->performOperation());
        QVERIFY(operation->undoOperation());
        QCOMPARE(readFile(link), QString("mine"));
    }

    void iconsInstallAndUndo_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<Tree>("installed");
        QTest::newRow("vendor prefix") << "acme" << Tree{
            {"hicolor/", ""}, {"hicolor/48x48/", ""}, {"hicolor/48x48/apps/", ""},
            {"hicolor/48x48/apps/acme-bar.png", "1"}, {"hicolor/48x48/apps/acme.png", "2"},
            {"hicolor/48x48/apps/acme.c-d.png", "3"}, {"hicolor/48x48/apps/acme-y-z.svg", "4"},
            {"hicolor/foo-dir/", ""}, {"hicolor/foo-dir/acme-b.png", "5"}};
        QTest::newRow("no prefix") << "" << Tree{
            {"hicolor/", ""}, {"hicolor/48x48/", ""}, {"hicolor/48x48/apps/", ""},
            {"hicolor/48x48/apps/foo-bar.png", "1"}, {"hicolor/48x48/apps/icon.png", "2"},
            {"hicolor/48x48/apps/b.c-d.png", "3"}, {"hicolor/48x48/apps/x-y-z.svg", "4"},
            {"hicolor/foo-dir/", ""}, {"hicolor/foo-dir/a-b.png", "5"}};
    }

    void iconsInstallAndUndo()
    {
        QFETCH(QString, vendor);
        QFETCH(Tree, installed);
        const Tree source{{"hicolor/48x48/apps/foo-bar.png", "1"}, {"hicolor/48x48/apps/icon.png", "2"},
                          {"hicolor/48x48/apps/b.c-d.png", "3"}, {"hicolor/48x48/apps/x-y-z.svg", "4"},
                          {"hicolor/foo-dir/a-b.png", "5"}};
        const QString sourceDir = m_env->path("target/icons");
        build(sourceDir, source);

        QStringList arguments{sourceDir};
        if (!vendor.isEmpty())
            arguments.append(vendor);
        InstallIconsOperation operation;
        operation.setArguments(arguments);
        QStringList progress;
        connect(&operation, &InstallIconsOperation::outputTextChanged, this,
                [&progress](const QString &text) { progress.append(text); });
        operation.backup();
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        const QString iconsDir = m_env->path("data/icons");
        QCOMPARE(snapshot(iconsDir), installed);
        QVERIFY(!QFileInfo::exists(sourceDir));
        QCOMPARE(progress.count(), 9);
        QVERIFY(progress.contains(iconsDir + "/hicolor/48x48/apps/icon.png"));

        QCOMPARE(undoInChild(operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(snapshot(iconsDir), Tree());
        Tree restored = snapshot(sourceDir);
        for (auto it = restored.begin(); it != restored.end();)
            it = it.key().endsWith('/') ? restored.erase(it) : std::next(it);
        QCOMPARE(restored, source);
    }

    void iconsBackupReplacedIcon()
    {
        const QString sourceDir = m_env->path("src");
        build(sourceDir, Tree{{"apps/icon.png", "new"}});
        const QString iconsDir = m_env->path("data/icons");
        build(iconsDir, Tree{{"apps/acme.png", "old"}});

        InstallIconsOperation operation;
        operation.setArguments({sourceDir, "acme"});
        QVERIFY(operation.performOperation());
        QCOMPARE(readFile(iconsDir + "/apps/acme.png"), QString("new"));
        const QStringList backups = operation.value("backupfiles").toStringList();
        QCOMPARE(backups.count(), 2);
        QCOMPARE(backups.at(0), iconsDir + "/apps/acme.png");
        QCOMPARE(QFileInfo(backups.at(1)).absolutePath(), iconsDir + "/apps");
        QCOMPARE(readFile(backups.at(1)), QString("old"));

        QVERIFY(operation.undoOperation());
        QCOMPARE(snapshot(iconsDir), Tree({{"apps/", ""}, {"apps/acme.png", "old"}}));
        QCOMPARE(readFile(sourceDir + "/apps/icon.png"), QString("new"));
    }

    void iconsCanceledMidway()
    {
        PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>());
        const QString sourceDir = m_env->path("src");
        build(sourceDir, Tree{{"a.png", "1"}, {"b.png", "2"}, {"c.png", "3"}});
        InstallIconsOperation operation(&core);
        operation.setArguments({sourceDir});
        connect(&operation, &InstallIconsOperation::outputTextChanged, &core,
                [&core] { core.setCanceled(); });
        QVERIFY(operation.performOperation());
        QCOMPARE(operation.error(), 0);
        // The first icon moved, the others stay in the source tree.
        QCOMPARE(snapshot(operation.targetDirectory()).count(), 1);
        QCOMPARE(snapshot(sourceDir).count(), 2);
        QCOMPARE(operation.value("files").toStringList().count(), 2);
    }
};

ENVIRONMENT_TEST_MAIN(tst_DesktopOperations)

#include "tst_desktopoperations.moc"
