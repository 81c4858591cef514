/*
 * Installs from a repository written for each test, to see that scripts inside packages and a
 * control script given on the command line take effect. writeRepository() puts the scripts into
 * three small packages, and run() starts the sample installer or the installed maintenance tool
 * and returns its output. The scripts are steered from outside: SAMPLE_DOCS in the environment
 * decides about one component, and the --script option supplies the answer to a question. Each
 * test has to set m_tempPath before it calls run().
 */
#include "installerundertest.h"
#include "repositorybuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

using namespace TestSupport;

namespace {

// Calls component.createOperations() first, so the operations that unpack the archive stay, and
// then adds one of its own. The test looks for both results: the library and the extra folder.
const QByteArray scToolsScript =
    "function Component() {}\n"
    "Component.prototype.createOperations = function() {\n"
    "    component.createOperations();\n"
    "    component.addOperation(\"Mkdir\", \"@TargetDir@/share/sample/extra\");\n"
    "}\n";

// Decides at run time whether the component is a default. Only the value 1 selects it; an empty or
// different value leaves it out.
const QByteArray scDocsScript =
    "function Component() {}\n"
    "Component.prototype.isDefault = function() {\n"
    "    return installer.environmentVariable(\"SAMPLE_DOCS\") == \"1\";\n"
    "}\n";

// Answers the question about an existing target folder, which nobody could click away in a
// headless run. The name must match the identifier of that message box exactly.
const QByteArray scControlScript =
    "function Controller() {\n"
    "    installer.setMessageBoxAutomaticAnswer(\"OverwriteTargetDirectory\", QMessageBox.Yes);\n"
    "}\n";

// Fills in the archive that a new RepositoryPackage already has, so first() relies on there being
// one. The file's content comes from the package name: sample.base gives "content of sample.base"
// and a newline.
RepositoryPackage samplePackage(const QString &name, const QString &file)
{
    RepositoryPackage package;
    package.name = name;
    package.displayName = name;
    package.archives.first().files = { { file, QByteArray("content of ") + name.toUtf8() + '\n' } };
    return package;
}

} // namespace

// Component and control scripts in a headless installation with the real
// executables: the sample installer pointed at a repository whose packages
// carry scripts.
class tst_ScriptedInstall : public QObject
{
    Q_OBJECT

private:
    QString run(const QString &program, const QStringList &arguments, int *exitCode,
                const QString &docs = QString())
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set on every run, even to an empty text, so a value from the tester's own environment
        // cannot change which components are installed.
        environment.insert(QStringLiteral("SAMPLE_DOCS"), docs);
        // A temporary folder of its own keeps the single-instance lock of
        // the sample installer apart from other runs of it.
        if (!m_tempPath.isEmpty())
            environment.insert(QStringLiteral("TMPDIR"), m_tempPath);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // A program that hangs, for instance on a question without an answer, is killed after 50
        // seconds and reported with exit code -1.
        if (!process.waitForFinished(50000)) {
            process.kill();
            process.waitForFinished();
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

    // Path of the running test's temporary folder. The folder belongs to a local QTemporaryDir and
    // is deleted when the test ends, so a value left from an earlier test must not be used again.
    QString m_tempPath;

    // Writes three packages: sample.base, sample.tools, which depends on it and brings an
    // operation of its own, and sample.docs, whose script decides whether it is a default. On
    // failure the reason is logged and false returned, so callers must check the result.
    bool writeRepository(const QString &directory)
    {
        RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        RepositoryPackage base = samplePackage(QStringLiteral("sample.base"),
                                               QStringLiteral("bin/hello"));
        base.isDefault = true;
        RepositoryPackage tools = samplePackage(QStringLiteral("sample.tools"),
                                                QStringLiteral("lib/libsample.so"));
        tools.isDefault = true;
        tools.dependencies = { QStringLiteral("sample.base") };
        tools.scriptFile = QStringLiteral("installscript.qs");
        tools.scriptText = scToolsScript;
        RepositoryPackage docs = samplePackage(QStringLiteral("sample.docs"),
                                               QStringLiteral("share/doc/sample/index.txt"));
        // Takes the place of a fixed yes or no and goes together with the isDefault() function in
        // the package's script.
        docs.defaultText = QStringLiteral("script");
        docs.scriptFile = QStringLiteral("installscript.qs");
        docs.scriptText = scDocsScript;
        spec.packages = { base, tools, docs };
        QString error;
        if (!RepositoryBuilder::write(spec, directory, &error)) {
            qWarning() << error;
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void scriptsShapeTheInstallation_data()
    {
        // The first column is the value handed over in SAMPLE_DOCS, the second whether the file of
        // sample.docs must then exist.
        QTest::addColumn<QString>("docs");
        QTest::addColumn<bool>("docsInstalled");

        QTest::newRow("docs by default") << "1" << true;
        QTest::newRow("no docs") << "0" << false;
    }

    void scriptsShapeTheInstallation()
    {
        QFETCH(QString, docs);
        QFETCH(bool, docsInstalled);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        m_tempPath = dir.path();
        const QString repository = dir.filePath(QStringLiteral("repository"));
        QVERIFY(writeRepository(repository));
        const QString root = dir.filePath(QStringLiteral("SampleSDK"));

        int code = -1;
        QString out = run(InstallerUnderTest::sampleInstaller(),
                          { QStringLiteral("install"), QStringLiteral("--root"), root,
                            QStringLiteral("--set-temp-repository"),
                            QUrl::fromLocalFile(repository).toString(),
                            QStringLiteral("--cache-path"), dir.filePath(QStringLiteral("cache")),
                            QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
                          &code, docs);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(QFileInfo(root + QLatin1String("/lib/libsample.so")).isFile());
        const QString extra = root + QLatin1String("/share/sample/extra");
        // The folder is in no archive, so its presence shows that the package's script was run.
        QVERIFY2(QFileInfo(extra).isDir(), qPrintable(out));
        QCOMPARE(QFileInfo::exists(root + QLatin1String("/share/doc/sample/index.txt")),
                 docsInstalled);

        // The script's operation is stored with the others and undone with them.
        out = run(root + QLatin1String("/maintenancetool"),
                  { QStringLiteral("remove"), QStringLiteral("sample.tools"),
                    QStringLiteral("--confirm-command") }, &code, docs);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY2(!QFileInfo::exists(root + QLatin1String("/lib/libsample.so")), qPrintable(out));
        // The folder was made by the script's Mkdir, so it disappears only if that operation was
        // stored and is undone by the tool.
        QVERIFY2(!QFileInfo::exists(extra), qPrintable(out));
        QVERIFY(QFileInfo(root + QLatin1String("/bin/hello")).isFile());
    }

    void controlScriptAnswers_data()
    {
        // Both rows start from the same occupied target folder; only the control script differs.
        QTest::addColumn<bool>("withScript");
        QTest::addColumn<bool>("installed");

        QTest::newRow("control script says yes") << true << true;
        QTest::newRow("no control script") << false << false;
    }

    void controlScriptAnswers()
    {
        QFETCH(bool, withScript);
        QFETCH(bool, installed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        m_tempPath = dir.path();
        const QString repository = dir.filePath(QStringLiteral("repository"));
        QVERIFY(writeRepository(repository));
        const QString root = dir.filePath(QStringLiteral("SampleSDK"));
        QVERIFY(QDir().mkpath(root));
        // One file, even an empty one, makes the target folder non-empty, which raises the
        // question that the control script answers.
        QFile existing(root + QLatin1String("/notes.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        const QString script = dir.filePath(QStringLiteral("control.qs"));
        QFile scriptFile(script);
        QVERIFY(scriptFile.open(QIODevice::WriteOnly));
        scriptFile.write(scControlScript);
        // Closing writes out the buffered text; the installer, another process, could otherwise
        // read an empty script.
        scriptFile.close();

        QStringList arguments { QStringLiteral("install"), QStringLiteral("--root"), root,
                                QStringLiteral("--set-temp-repository"),
                                QUrl::fromLocalFile(repository).toString(),
                                QStringLiteral("--cache-path"), dir.filePath(QStringLiteral("cache")),
                                QStringLiteral("--accept-licenses"),
                                QStringLiteral("--confirm-command"), QStringLiteral("--verbose") };
        // The script file is written in both rows but passed on in one, so its mere presence makes
        // no difference.
        if (withScript)
            arguments << QStringLiteral("--script") << script;
        int code = -1;
        const QString out = run(InstallerUnderTest::sampleInstaller(), arguments,
                                &code);
        // Without an answer the installation must not go ahead over the existing folder, so the
        // content is checked as well as the exit code.
        QCOMPARE(QFileInfo::exists(root + QLatin1String("/bin/hello")), installed);
        if (withScript) {
            QVERIFY2(code == 0, qPrintable(out));
            QVERIFY2(out.contains(QLatin1String("Loaded control script")), qPrintable(out));
        } else {
            QVERIFY2(code != 0, qPrintable(out));
        }
    }

    // Names a script that was never created. The run must fail and say why, instead of going on
    // without the script. No repository is set up, as the installation is not meant to get that
    // far.
    void missingControlScript()
    {
        QTemporaryDir dir;
        m_tempPath = dir.path();
        int code = -1;
        const QString out = run(InstallerUnderTest::sampleInstaller(),
            { QStringLiteral("install"), QStringLiteral("--root"),
              dir.filePath(QStringLiteral("SampleSDK")), QStringLiteral("--script"),
              dir.filePath(QStringLiteral("none.qs")), QStringLiteral("--confirm-command"),
              QStringLiteral("--verbose") },
            &code);
        QVERIFY2(code != 0, qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Script file does not exist.")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Cannot open script file at")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(tst_ScriptedInstall)
#include "tst_scriptedinstall.moc"
