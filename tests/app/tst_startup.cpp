/*
 * Runs installers and maintenance tools as separate programs, one command line per data row, and
 * checks the exit code, a text the output must hold and one it must not. A row names a kind of
 * program, which programOfKind() builds on first use and keeps for later rows. startUp() then
 * completes the row's arguments with a script and a cache path in the row's own directory before
 * it starts the program.
 */
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// The start-up of an installer or a maintenance tool: its content, its role,
// its options.
class tst_StartUp : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(resetDirectory()); }
    void startUp_data();
    void startUp();

private:
    QString programOfKind(const QString &kind);
    // Kept apart from m_dir, which init() resets before each row, so a program built for one row
    // is still there for the next.
    QTemporaryDir m_shared;
    // Program path by kind. An empty entry means not built yet, or a failed build, and the next
    // call for that kind builds again.
    QHash<QString, QString> m_programs;
};

void tst_StartUp::startUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text"); // in standard output or error
    QTest::addColumn<QString>("absent");

    // Reaching this refusal shows that the options before it were accepted. Rows with a bad option
    // take it as the absent text instead, to show that the run stopped earlier.
    const QString refusedList = QStringLiteral("Cannot list installed packages with installer.");
    QTest::newRow("installer refuses list") << "installer" << QStringList{ "list" } << 1 << refusedList
                                            << "Resource tree:";
    QTest::newRow("empty cache path") << "installer" << QStringList{ "list", "--cache-path", "" } << 1
                                      << "Empty value for option 'cache-path'." << refusedList;
    QTest::newRow("updater from an installer") << "installer" << QStringList{ "list", "--start-updater" } << 1
                                               << "Cannot start installer binary as updater." << refusedList;
    QTest::newRow("thread count") << "installer" << QStringList{ "li", "--max-concurrent-operations", "four" }
                                  << 1 << "Invalid value for 'max-concurrent-operations'." << QString();
    // Two commas enclose nothing but empty parts, so no repository is left to add.
    QTest::newRow("only commas") << "installer" << QStringList{ "list", "--add-repository", ",," } << 1
                                 << "Empty repository list for option 'addRepository'." << QString();
    QTest::newRow("missing compressed repository")
        << "installer" << QStringList{ "list", "--install-compressed-repository", "/nonexistent/r.7z" } << 1
        << "The file /nonexistent/r.7z does not exist." << QString();
    // Button names are case-sensitive: yes is refused here, while Yes passes in the row of valid
    // answers.
    QTest::newRow("button name") << "installer"
                                 << QStringList{ "list", "--auto-answer", "OverwriteTargetDirectory=yes" } << 1
                                 << "Invalid button value QMessageBox::yes " << refusedList;
    // The second item has no equals sign, and that spoils the whole option although a=Yes is well
    // formed.
    QTest::newRow("answer syntax") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,OverwriteTargetDirectory" }
                                   << 1 << "Incorrect arguments for auto-answer" << refusedList;
    // The empty item between the two commas is passed over and the extra =x after Cancel does no
    // harm: the run gets as far as the refusal of list.
    QTest::newRow("valid answers") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,,b=Cancel=x" } << 1
                                   << refusedList << QString();
    QTest::newRow("secret values masked")
        << "installer" << QStringList{ "list", "--start-client", "sock,topsecretkey" } << 1
        << "Arguments: " << "topsecretkey";
    // The login is cut from the address before it is logged, and the trailing commas add no
    // further repository.
    QTest::newRow("credentials never logged")
        << "installer" << QStringList{ "list", "--add-repository", "http://user:pw@127.0.0.1:1/repo,," } << 1
        << "Adding custom repository: \"http://127.0.0.1:1/repo\"" << "pw@";
    // The Arguments: line, which the row for masked values expects to see, is gone once the rules
    // are given.
    QTest::newRow("logging rules replace the headless filter")
        << "installer" << QStringList{ "list", "--logging-rules", "tavlo.server=true" } << 1 << QString()
        << "Arguments:";
    // The first row checks that this tree is missing without -d.
    QTest::newRow("developer log at level two") << "installer" << QStringList{ "list", "-d" } << 1
                                                << "Resource tree:\n" << QString();
    QTest::newRow("no content") << "bare" << QStringList{ "list" } << 1 << "No marker found, stopped after"
                                << refusedList;
    QTest::newRow("installer.dat takes the program's place")
        << "beside" << QStringList{ "list" } << 1 << refusedList << QString();
    QTest::newRow("disabled by the vendor") << "nocli" << QStringList{ "list" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << refusedList;
    QTest::newRow("disabled for clear-cache too") << "nocli" << QStringList{ "clear-cache" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << QString();
    QTest::newRow("maintenance tool lists") << "tool" << QStringList{ "list" } << 0 << QString()
                                            << refusedList;
    QTest::newRow("maintenance tool as updater") << "tool" << QStringList{ "list", "--start-updater" } << 0
                                                 << QString() << "Cannot start";
    // x=y is taken as an installer value and not as a package name, so install is left without a
    // package.
    QTest::newRow("maintenance tool without names")
        << "tool" << QStringList{ "install", "x=y" } << 1
        << "Cannot perform default installation with maintenance tool." << QString();
    QTest::newRow("content found by its marker") << "moved" << QStringList{ "list" } << 0 << QString()
                                                 << "No marker found";
    // The installer values of the command line, as a control script reads
    // them (@values.qs): a value keeps every "=" after the first, an empty
    // one is set, and a later word of the same name wins.
    QTest::newRow("a value with equals signs")
        << "tool" << QStringList{ "list", "--script", "@values.qs", "Title=a=b", "Other=x" } << 0
        << "Title is [a=b], Empty is [unset]" << "Title is [a]";
    QTest::newRow("an empty value") << "tool" << QStringList{ "list", "--script", "@values.qs", "Empty=" } << 0
                                    << "Empty is []" << "[unset]";
    // Only the first equals sign separates name and value, so Title==second sets Title to =second,
    // and that replaces first.
    QTest::newRow("the later value") << "tool"
        << QStringList{ "list", "--script", "@values.qs", "Title=first", "Title==second" } << 0
        << "Title is [=second]" << QString();
}

// The program a row starts, made once per kind: the rows only read it.
QString tst_StartUp::programOfKind(const QString &kind)
{
    // operator[] adds an empty entry for a new kind, and the assignments below write through the
    // reference into the hash. Nothing may insert into m_programs while the reference is in use.
    QString &program = m_programs[kind];
    if (!program.isEmpty())
        return program;
    const QString base = m_shared.path();
    if (kind == QLatin1String("installer") || kind == QLatin1String("nocli")) {
        program = EntryTest::makeInstaller(base, kind, QStringLiteral("setup"),
                                           kind == QLatin1String("nocli") ? QStringLiteral("nocli")
                                                                          : QStringLiteral("plain"),
                                           &m_error);
    } else if (kind == QLatin1String("bare")) {
        // The plain executable with nothing added to it, used where the build left it.
        program = QStringLiteral(TAVLO_INSTALLER);
    } else if (kind == QLatin1String("beside")) {
        // QFile::copy() does not create directories, so the folder has to exist first.
        QDir().mkpath(base + QLatin1String("/beside"));
        program = base + QLatin1String("/beside/setup");
        if (!QFile::copy(QStringLiteral(TAVLO_INSTALLER), program))
            m_error = QStringLiteral("Cannot copy the executable");
        else
            EntryTest::makeInstaller(base, kind, QStringLiteral("installer.dat"), QStringLiteral("plain"), &m_error);
    } else {
        // A maintenance tool: a small content block with its marker, the real
        // content in a .dat file beside it.
        program = EntryTest::makeInstaller(base, kind, QStringLiteral("maintenancetool"), QStringLiteral("plain"),
                                           &m_error, scMarkerMaintenance);
        // For moved, the content file does not carry the tool's own name, so the tool has to find
        // it by the marker.
        const QString dat = kind == QLatin1String("moved") ? QStringLiteral("tool.dat")
                                                            : QStringLiteral("maintenancetool.dat");
        if (m_error.isEmpty()) {
            // The returned path is dropped on purpose: program has to stay the tool itself, not
            // its content file.
            EntryTest::makeInstaller(base, kind, dat, QStringLiteral("plain"), &m_error, scMarkerMaintenance,
                                     QStringLiteral("/dev/null"), scCookieDat);
        }
    }
    // Clears the entry in the hash as well, so a failed build is not handed to later rows;
    // startUp() reports m_error.
    if (!m_error.isEmpty())
        program.clear();
    return program;
}

void tst_StartUp::startUp()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(QString, absent);

    const QString program = programOfKind(kind);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const qsizetype script = arguments.indexOf(QStringLiteral("@values.qs"));
    if (script >= 0) {
        // The file is closed and flushed when it goes out of scope at the end of this block,
        // before the program that reads it starts.
        QFile file(m_dir->filePath(QStringLiteral("values.qs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // containsValue() tells a value set to nothing, shown as [], from one never set, shown as
        // [unset].
        file.write("function Controller() { console.log(\"Title is [\" + installer.value(\"Title\") + \"], Empty is [\""
                   " + (installer.containsValue(\"Empty\") ? installer.value(\"Empty\") : \"unset\") + \"]\"); }\n");
        arguments[script] = file.fileName();
    }
    // The row that tests the option brings its own; the others get a cache inside the test
    // directory.
    if (!arguments.contains(QStringLiteral("--cache-path")))
        arguments << QStringLiteral("--cache-path") << m_dir->filePath(QStringLiteral("cache"));
    const Outcome outcome = runProgram(program, arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    // An empty text is found in any output, so such a row rests on its exit code and its absent
    // text.
    QVERIFY2(outcome.all().contains(text), qPrintable(outcome.all().left(2000)));
    // An empty absent text would be found in any output too and fail the row, so it is skipped.
    if (!absent.isEmpty())
        QVERIFY2(!outcome.all().contains(absent), qPrintable(outcome.all().left(2000)));
}

QTEST_GUILESS_MAIN(tst_StartUp)
#include "tst_startup.moc"
