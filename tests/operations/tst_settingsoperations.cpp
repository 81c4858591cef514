/*
 * Runs the Settings and GlobalConfig operations on real configuration files below the root of an
 * Environment and compares the text of those files after performing and after undoing. Operations
 * are made by name through create(). Undo runs either on the same object or, through
 * undoInChild(), from the stored form, where only what the operation recorded can help it. Qt Test
 * calls init() and cleanup() around each data row, so m_env is new for each row and no row sees
 * files of another. The tests that depend on missing permissions run as user nobody and are
 * skipped where that is not possible.
 */
#include "environmentfixture.h"
#include "globalsettingsoperation.h"
#include "settingsoperation.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include "binarymarker.h"
#include "packagemanagercore.h"

using namespace Tavlo;
using namespace OperationFixture;
using namespace EnvironmentFixture;

// Settings (keys of INI files) and GlobalConfig (product settings) change
// keys and give back what they changed.
class tst_SettingsOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> m_env;

    // The conf directory does not exist in a new environment. Tests rely on this: an operation
    // that writes this file first has to create conf, record it as "createddir" and take it away
    // again on undo.
    QString iniFile() const { return m_env->path("conf/s.ini"); }


private slots:
    void init()
    {
        m_env = std::make_unique<Environment>();
        QVERIFY(m_env->isValid());
    }

    // Runs after a failed row too, so the old environment is gone before init() makes the next
    // one.
    void cleanup() { m_env.reset(); }

    void initRegistersOperations_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"CreateShortcut", "CreateDesktopEntry", "GlobalConfig",
                                 "InstallIcons", "Settings"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void initRegistersOperations()
    {
        QFETCH(QString, name);
        // Made without arguments on purpose: this checks only that the name is known to the
        // factory and that the object made for it reports the same name.
        const auto operation = create(name, {});
        QVERIFY(operation);
        QCOMPARE(operation->name(), name);
    }

    // The arguments are checked before anything is written, so the paths in these rows need not
    // exist. The message quotes the arguments as given, joined with "; ".
    void settingsArgumentErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // The value is required for this method, whereas "remove" does without it, as the "remove
        // key" row of settingsMethods_data() shows.
        QTest::newRow("remove_array_value without value")
            << QStringList{"path=/t/a.ini", "method=remove_array_value", "key=k"}
            << "Missing argument(s) \"value\" calling Settings with arguments "
               "\"path=/t/a.ini; method=remove_array_value; key=k\".";
        // Missing names are listed together in the fixed order path, method, key, value. The
        // unknown argument "other" is not itself an error. With no method given, the value counts
        // as missing too.
        QTest::newRow("all missing") << QStringList{"other=1"}
            << "Missing argument(s) \"path; method; key; value\" calling Settings with arguments "
               "\"other=1\".";
        // Method names are case-sensitive. The other arguments are complete here, so the check for
        // missing ones passes and the method is what gets refused.
        QTest::newRow("method in capitals")
            << QStringList{"path=/t/a.ini", "method=Set", "key=k", "value=v"}
            << "Current method argument calling \"Settings\" with arguments \"path=/t/a.ini; "
               "method=Set; key=k; value=v\" is not supported. Please use set, remove, "
               "add_array_value, or remove_array_value.";
    }

    void settingsArgumentErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const auto operation = create("Settings", arguments);
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), 1);
        QCOMPARE(operation->errorString(), error);
        // Undo checks the arguments in the same way and must fail with the same message instead of
        // passing silently.
        QVERIFY(!operation->undoOperation());
        QCOMPARE(operation->errorString(), error);
    }

    void settingsSetCreatesAndUndoRemovesFileAndDirectory()
    {
        // A core without stored operations is enough here: it is needed only to replace
        // @TargetDir@ in the path.
        PackageManagerCore core(BinaryMarker::Installer, QList<OperationBlob>());
        core.setValue("TargetDir", m_env->path("target"));
        // The arguments stand in an unusual order, because Settings finds them by their names and
        // not by position.
        const auto operation = create("Settings", {"value=x", "key=General/name",
                                                   "path=@TargetDir@/a/b.ini", "method=set"}, &core);
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        const QString file = m_env->path("target/a/b.ini");
        // QSettings keeps the section [General] for keys without a group, so a group that is
        // really called "General" is written as [%General].
        QCOMPARE(readFile(file), QString("[%General]\nname=x\n"));
        // The topmost directory that was missing is recorded. Both target and target/a were
        // created, and recording only target/a would leave target behind after undo.
        QCOMPARE(operation->value("createddir").toString(), m_env->path("target"));
        // The stored arguments keep the variable.
        QVERIFY(operation->arguments().contains("path=@TargetDir@/a/b.ini"));

        QVERIFY(operation->undoOperation());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(m_env->path("target/a")));
        QVERIFY(!QFileInfo::exists(m_env->path("target")));
    }

    // Perform, then an optional change by someone else, then undo (in a
    // later run, from the stored form); "<none>" is a missing file.
    void settingsMethods_data()
    {
        // An empty "value" leaves the argument out, and an empty "meanwhile" leaves the file alone
        // between perform and undo. "before" also decides whether the operation has to create the
        // conf directory.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("performed");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("undone");
        // A list with one value is written like a plain string, k=a. Undo takes out that value,
        // and since no key is left, the file and its directory go as well.
        QTest::newRow("add to absent key") << "<none>" << "add_array_value" << "a"
            << "[General]\nk=a\n" << "" << "<none>";
        // Undo takes out only the value that was added, so "a, b" becomes "a" again.
        QTest::newRow("add second value") << "[General]\nk=a\n" << "add_array_value" << "b"
            << "[General]\nk=a, b\n" << "" << "[General]\nk=a\n";
        // With its key gone, undo has nothing to take out and still succeeds. The operation
        // created this file, but another key lives in it now, so the file stays.
        QTest::newRow("undo add after key removed") << "<none>" << "add_array_value" << "a"
            << "[General]\nk=a\n" << "[General]\nother=1\n" << "[General]\nother=1\n";
        // The file is emptied with a newline because an empty string would mean no change. A file
        // without keys is removed although undo itself found nothing to take out.
        QTest::newRow("undo add after all keys removed") << "<none>" << "add_array_value" << "a"
            << "[General]\nk=a\n" << "\n" << "<none>";
        // QSettings writes an empty list as @Invalid(), so the key remains after its last value is
        // gone. Undo does not put the removed value back.
        QTest::newRow("remove last list value") << "[General]\nk=a\n" << "remove_array_value" << "a"
            << "[General]\nk=@Invalid()\n" << "" << "[General]\nk=@Invalid()\n";
        // Removing a value that the list lacks is a success that leaves the list as it was.
        QTest::newRow("remove value not in list") << "[General]\nk=a, b\n" << "remove_array_value"
            << "z" << "[General]\nk=a, b\n" << "" << "[General]\nk=a, b\n";
        // Undo succeeds without bringing the removed key back.
        QTest::newRow("remove key") << "[General]\nk=a\nother=1\n" << "remove" << ""
            << "[General]\nother=1\n" << "" << "[General]\nother=1\n";
        // The key had no old value, so undo removes it. The file still holds another key and
        // stays.
        QTest::newRow("set beside other key") << "[General]\nother=1\n" << "set" << "v"
            << "[General]\nk=v\nother=1\n" << "" << "[General]\nother=1\n";
        QTest::newRow("set restores old value") << "[General]\nk=old\n" << "set" << "new"
            << "[General]\nk=new\n" << "" << "[General]\nk=old\n";
        // Undo restores the old value only while the key still holds what the operation set. Here
        // it finds "mine" instead of "new" and leaves it, so a later change by the user is not
        // lost.
        QTest::newRow("set changed meanwhile stays") << "[General]\nk=old\n" << "set" << "new"
            << "[General]\nk=new\n" << "[General]\nk=mine\n" << "[General]\nk=mine\n";
        // The argument reads "value=a=b". Only the first equals sign separates name and value, and
        // QSettings puts quotes around the rest when writing it.
        QTest::newRow("value with equals sign") << "<none>" << "set" << "a=b"
            << "[General]\nk=\"a=b\"\n" << "" << "<none>";
    }

    void settingsMethods()
    {
        QFETCH(QString, before);
        QFETCH(QString, method);
        QFETCH(QString, value);
        QFETCH(QString, performed);
        QFETCH(QString, meanwhile);
        QFETCH(QString, undone);

        if (before != "<none>")
            writeTextFile(iniFile(), before);
        QStringList arguments{"path=" + iniFile(), "method=" + method, "key=k"};
        if (!value.isEmpty())
            arguments.append("value=" + value);
        const auto operation = create("Settings", arguments);
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        QCOMPARE(readFile(iniFile()), performed);
        // Recorded only if the operation had to create the directory. With a file from before,
        // conf already exists and must not be removed on undo.
        QCOMPARE(operation->value("createddir").toString(),
                 before == "<none>" ? m_env->path("conf") : QString());
        if (!meanwhile.isEmpty())
            writeTextFile(iniFile(), meanwhile);

        // The reply tells that undo returned true with error code 0. The rows where undo changes
        // nothing expect this as well.
        QCOMPARE(undoInChild(*operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(readFile(iniFile()), undone);
        // The directory it created goes with the file.
        QCOMPARE(QFileInfo::exists(m_env->path("conf")), undone != "<none>");
    }

    void globalConfigArgumentCount_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // One more than the largest number allowed.
        QTest::newRow("six") << QStringList{"1", "2", "3", "4", "5", "6"}
            << "Invalid arguments in GlobalConfig: 6 arguments given, 3 to 5 arguments expected.";
        // Arguments from UNDOOPERATION onwards are not counted: four are given, but only the two
        // before the marker count, which is one too few.
        QTest::newRow("two before undo marker") << QStringList{"1", "2", "UNDOOPERATION", "3"}
            << "Invalid arguments in GlobalConfig: 2 arguments given, 3 to 5 arguments expected.";
    }

    void globalConfigArgumentCount()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const auto operation = create("GlobalConfig", arguments);
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), 1);
        QCOMPARE(operation->errorString(), error);
    }

    void globalConfigScopes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // The number of arguments decides their meaning: five start with a scope, four with the
        // organization, and three with the path of a settings file.
        QTest::newRow("system scope") << QStringList{"SystemScope", "Org", "App", "g/k", "v"}
                                      << "system/Org/App.conf";
        // Only the exact spelling "SystemScope" selects the system scope. Any other case is not an
        // error but falls back to the user's settings.
        QTest::newRow("lower-case scope is the user's") << QStringList{"systemscope", "Org", "App", "g/k", "v"}
                                                         << "user/Org/App.conf";
        QTest::newRow("four arguments") << QStringList{"Org", "App", "g/k", "v"} << "user/Org/App.conf";
        QTest::newRow("settings file") << QStringList{"%1/own.conf", "g/k", "v"} << "own.conf";
    }

    void globalConfigScopes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const auto operation = create("GlobalConfig", inDirectory(arguments, m_env->root()));
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        // The part of the key before the slash becomes the section, so "g/k" is written as k below
        // [g].
        QCOMPARE(readFile(m_env->path(file)), QString("[g]\nk=v\n"));
        QVERIFY(operation->undoOperation());
        // Undo removes the key but not the file, which stays behind empty. Settings, in contrast,
        // deletes a file it has emptied.
        QCOMPARE(readFile(m_env->path(file)), QString());
    }

    // "<none>" is a key that does not exist.
    void globalConfigUndo_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("undone");
        QTest::newRow("new key removed") << "<none>" << "" << "<none>";
        QTest::newRow("old value restored") << "old" << "" << "old";
        // The operation set "new" over "old", but undo finds "mine". As this is not the value it
        // set, it does not restore "old".
        QTest::newRow("changed value stays") << "old" << "mine" << "mine";
        QTest::newRow("changed new key stays") << "<none>" << "mine" << "mine";
    }

    void globalConfigUndo()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(QString, undone);
        // Opens the settings anew at each call so that it also sees what the child process wrote.
        // The default value tells a missing key from one that holds an empty string.
        const auto setting = [] {
            QSettings settings("Org", "App");
            return settings.value("k", QString("<none>")).toString();
        };
        // The temporary QSettings object writes its change when it is destroyed at the end of the
        // statement, so the operation already finds the old value.
        if (before != "<none>")
            QSettings("Org", "App").setValue("k", before);

        const auto operation = create("GlobalConfig", {"Org", "App", "k", "new"});
        QVERIFY(operation->performOperation());
        QCOMPARE(setting(), QString("new"));
        if (!meanwhile.isEmpty())
            QSettings("Org", "App").setValue("k", meanwhile);

        // The invalid old value of a new key survives the stored form.
        QCOMPARE(undoInChild(*operation, m_env->path("tmp")), QString("undo 1 0"));
        QCOMPARE(setting(), undone);
    }

    // A file that user nobody may write in a directory that it may not: the
    // settings are writable, but writing them out fails.
    void writeFailures_data()
    {
        // The first argument names the operation, and its own arguments follow after "--".
        // "recorded" is a regular expression that is searched for in the stored form.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("Settings") << QStringList{"Settings", "--", "path=%1/ro/a.conf", "method=set",
                                                 "key=k", "value=v"} << "";
        // Recorded before the write: a failed perform is rolled back too, and
        // its undo needs the old value.
        QTest::newRow("GlobalConfig") << QStringList{"GlobalConfig", "--", "%1/ro/a.conf", "k", "v"}
                                      << "<value [^>]*name=\"oldvalue\"[^>]*>old</value>";
    }

    void writeFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recorded);
        writeTextFile(m_env->path("ro/a.conf"), "[General]\nk=old\n");
        // Changed only after the text is written. The file must be writable for nobody, or the
        // operation would stop earlier with "Settings are not writable.", as in
        // globalConfigNotWritable().
        QFile::setPermissions(m_env->path("ro/a.conf"), QFileDevice::Permissions(0x6666));
        const QStringList lines = performAsNobody(inDirectory(arguments, m_env->root()));
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        // The first line holds the result, the error code and the message. The second one holds
        // the operation in its stored form.
        QCOMPARE(lines.value(0), QString("perform 0 128 Failed to write settings."));
        QVERIFY2(lines.value(1).contains(QRegularExpression(recorded)), qPrintable(lines.value(1)));
        // The failed write must leave the old file whole, neither truncated nor half written.
        QCOMPARE(readFile(m_env->path("ro/a.conf")), QString("[General]\nk=old\n"));
    }

    // For a new key the old value is recorded as an invalid QVariant. Undo must be able to tell
    // this from no record at all, so the entry itself has to survive storing even though it
    // carries no value.
    void invalidOldValueSurvivesStoredForm()
    {
        const auto operation = create("GlobalConfig", {"Org", "App", "k", "v"});
        QVERIFY(operation->performOperation());
        QVERIFY(operation->hasValue("oldvalue"));
        const auto copy = rebuilt(*operation);
        QVERIFY(copy->hasValue("oldvalue"));
        QVERIFY(!copy->value("oldvalue").isValid());
    }

    // Four arguments stand before the marker, so perform accepts them and works as usual. Undo
    // reports success but leaves the new value in place.
    void globalConfigUndoSkippedWithMarker()
    {
        const auto operation = create("GlobalConfig", {"Org", "App", "k", "new", "UNDOOPERATION", ""});
        QVERIFY(operation->performOperation());
        QVERIFY(operation->undoOperation());
        QCOMPARE(QSettings("Org", "App").value("k").toString(), QString("new"));
    }

    void globalConfigNotWritable()
    {
        QDir().mkpath(m_env->path("ro"));
        const QStringList lines = runAsNobody({"GlobalConfig", "perform", "--",
                                               m_env->path("ro/a.conf"), "k", "v"});
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        // The whole list is compared, so nothing but this line may be printed. The file does not
        // exist here and nobody cannot create it, which is noticed before a write is tried.
        QCOMPARE(lines, QStringList{"perform 0 128 Settings are not writable."});
    }
};

ENVIRONMENT_TEST_MAIN(tst_SettingsOperations)

#include "tst_settingsoperations.moc"
