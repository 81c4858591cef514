/*
 * Checks the objects that installer scripts reach by name: gui, systemInfo, QDesktopServices and
 * QFileDialog. Most tests evaluate script text in a ScriptEngine and compare the result with a
 * prepared value or with what the matching Qt call returns. Questions on a terminal need a second
 * process, so main() looks at an environment variable and, when it is set, runs fileQueryChild()
 * instead of the tests. That child asks one question and prints one marked line, which the parent
 * picks out with resultLine(). The parent starts it either on a pseudo-terminal or on plain pipes
 * to cover both outcomes.
 */
#include "componentfixture.h"

#include "errors.h"
#include "guiproxy.h"
#include "packagemanagercore.h"
#include "qfiledialogproxy.h"
#include "scriptengine.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

// Both switch and argument: main() tests whether the variable is set, and fileQueryChild() reads
// its value, where "file" asks for a file and any other value for a directory.
const char scChildMode[] = "TAVLO_FILE_QUERY_CHILD";

std::unique_ptr<PackageManagerCore> headlessCore()
{
    // With this core, file questions are settled by a stored answer or on the terminal and not by
    // a dialog window. The child depends on that, as it has only a QCoreApplication, which cannot
    // show widgets.
    return std::make_unique<PackageManagerCore>(BinaryMarker::Installer,
        QList<OperationBlob>(), QString(), QString(), QString(), Protocol::Mode(1),
        QHash<QString, QString>(), true);
}

// The child process: one headless question, its answer on standard output.
int fileQueryChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared after the application object and therefore destroyed before it.
    auto core = headlessCore();
    QFileDialogProxy proxy(core.get());
    QString line;
    // A question that cannot be asked throws. The message is printed under its own marker and the
    // exit code stays 0, so the parent tells the outcomes apart by the text alone.
    try {
        const QString result = qgetenv(scChildMode) == "file"
            ? proxy.getOpenFileName(QStringLiteral("Pick a file"), QString(), QString())
            : proxy.getExistingDirectory(QStringLiteral("Pick a folder"), QString());
        line = QStringLiteral("RESULT:") + result;
    } catch (const Error &error) {
        line = QStringLiteral("ERROR:") + error.message();
    }
    // Written in the local encoding, which resultLine() reverses when it reads the line.
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    return 0;
}

// Runs the child on a terminal of its own, types the line and returns all
// that the terminal showed.
QByteArray runOnTerminal(const QByteArray &mode, const QByteArray &typed)
{
    // The child is this same test program. The path is worked out before the fork, so the new
    // process has little to do before it calls execl.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    int master = -1;
    // Makes the new terminal the child's standard input, output and error, so the child sees a
    // real terminal. The parent gets the master end, through which it types and reads.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return QByteArray();
    if (pid == 0) {
        // Set after the fork, so the variables reach the child while the parent's own environment
        // stays as it was.
        setenv(scChildMode, mode.constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        // Reached only if execl fails. _exit ends the copy at once, so it neither goes on running
        // the tests nor flushes output buffers inherited from the parent.
        _exit(127);
    }
    // The newline completes the line; a terminal in its usual line mode hands input to the reader
    // only then. It may be typed before the child asks, since the terminal holds it until it is
    // read.
    const QByteArray input = typed + '\n';
    if (write(master, input.constData(), size_t(input.size())) != input.size())
        return QByteArray();

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Reading stops after 30 seconds even if the child neither writes nor ends.
    while (clock.elapsed() < 30000) {
        pollfd descriptor { master, POLLIN, 0 };
        // Waits at most 200 ms at a time, so the time limit is checked again even when the
        // terminal is silent.
        if (poll(&descriptor, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(master, buffer, sizeof buffer);
        // On Linux, reading the master fails once the other end is closed, so a negative count is
        // a normal end here and not only a zero.
        if (count <= 0)
            break; // the child closed the terminal
        output.append(buffer, int(count));
    }
    // Closing the master hangs up the terminal, so a child still waiting for input is not left
    // waiting when waitpid collects it.
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

QString resultLine(const QByteArray &output, const char *marker)
{
    const qsizetype start = output.indexOf(marker);
    if (start < 0)
        return QStringLiteral("<none>");
    qsizetype end = start;
    while (end < output.size() && output.at(end) != '\r' && output.at(end) != '\n')
        ++end;
    return QString::fromLocal8Bit(output.mid(start, end - start));
}

// A stand-in wizard with the signals that `gui` relays.
class FakeWizard : public QObject
{
    Q_OBJECT

signals:
    // The one signal that the tests emit; the others complete the set.
    void interrupted();
    void languageChanged();
    void finishButtonClicked();
    void gotRestarted();
    void settingsButtonClicked();
};

// Receives what QDesktopServices would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Has to be a slot, because QDesktopServices finds it by the name given to setUrlHandler.
    void catchUrl(const QUrl &url) { urls.append(url); }
};

} // namespace

class tst_ScriptApiObjects : public QObject
{
    Q_OBJECT

private slots:
    void guiWithoutWizard_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");

        // typeof tells undefined from null, for which it would give "object", so these rows check
        // that a script gets undefined when there is no wizard.
        QTest::newRow("pageById") << "typeof gui.pageById(0x1000)" << "undefined";
        QTest::newRow("pageByObjectName") << "typeof gui.pageByObjectName(\"p\")" << "undefined";
        QTest::newRow("currentPageWidget") << "typeof gui.currentPageWidget()" << "undefined";
        QTest::newRow("pageWidgetByObjectName")
            << "typeof gui.pageWidgetByObjectName(\"p\")" << "undefined";
        QTest::newRow("defaultButtonText") << "gui.defaultButtonText(buttons.NextButton)" << "";
        QTest::newRow("isButtonEnabled") << "gui.isButtonEnabled(buttons.NextButton)" << "false";
        QTest::newRow("clickButton by id") << "typeof gui.clickButton(buttons.NextButton)"
                                           << "undefined";
        QTest::newRow("clickButton by name") << "typeof gui.clickButton(\"Next\", 10)"
                                             << "undefined";
        // The value of the whole text is its last expression, so "done" arrives only if none of
        // the calls before it threw.
        QTest::newRow("slots") << "gui.reject(); gui.cancelButtonClicked(); "
                                  "gui.rejectWithoutPrompt(); gui.showFinishedPage(); "
                                  "gui.setModified(true); gui.setSilent(true); \"done\""
                               << "done";
    }

    void guiWithoutWizard()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);

        auto core = ComponentFixture::makeCore();
        ScriptEngine engine(core.get());
        const QJSValue result = engine.evaluate(expression);
        // An exception in the script comes back as an error value. Checking that first reports the
        // script's own message and not just a mismatch.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), expected);
    }

    void guiRelaysTheWizardsSignals()
    {
        auto core = ComponentFixture::makeCore();
        ScriptEngine engine(core.get());
        // The engine owns its gui object as a child, which lets the test reach the same object
        // that scripts see.
        GuiProxy *proxy = engine.findChild<GuiProxy *>();
        QVERIFY(proxy);
        // "heard" is a global of this engine, so later evaluate calls can read what the connected
        // function counted.
        engine.evaluate(QStringLiteral(
            "var heard = 0; gui.interrupted.connect(function() { ++heard; });"));

        FakeWizard wizard;
        // Emitted before the wizard is attached and therefore not heard; only the emission after
        // setPackageManagerGui brings the count to 1.
        emit wizard.interrupted();
        proxy->setPackageManagerGui(&wizard);
        emit wizard.interrupted();
        QCOMPARE(engine.evaluate(QStringLiteral("heard")).toInt(), 1);

        FakeWizard next;
        // Attaching another wizard lets go of the first. Of the three emissions that follow, only
        // the one from "next" while it is attached counts, which takes the total from 1 to 2.
        proxy->setPackageManagerGui(&next);
        emit wizard.interrupted();
        emit next.interrupted();
        proxy->setPackageManagerGui(nullptr);
        emit next.interrupted();
        QCOMPARE(engine.evaluate(QStringLiteral("heard")).toInt(), 2);
    }

    void guiIgnoresObjectsThatAreNoWizard()
    {
        auto core = ComponentFixture::makeCore();
        ScriptEngine engine(core.get());
        engine.evaluate(QStringLiteral(
            "var heard = 0; gui.interrupted.connect(function() { ++heard; });"));
        FakeWizard plain;
        // Goes through the core and not straight to the proxy as in the test above. The object has
        // the same signals, yet it is not taken for a wizard and the count stays 0.
        core->setGuiObject(&plain);
        emit plain.interrupted();
        QCOMPARE(engine.evaluate(QStringLiteral("heard")).toInt(), 0);
        // The object is destroyed before the engine and the core, so the core has to forget it
        // first.
        core->setGuiObject(nullptr);
    }

    void systemInfo_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");

        // The expected values are asked from QSysInfo at run time, so the rows hold on whatever
        // machine runs them.
        QTest::newRow("currentCpuArchitecture") << "currentCpuArchitecture"
                                                << QSysInfo::currentCpuArchitecture();
        QTest::newRow("buildCpuArchitecture") << "buildCpuArchitecture"
                                              << QSysInfo::buildCpuArchitecture();
        QTest::newRow("kernelType") << "kernelType" << QSysInfo::kernelType();
        QTest::newRow("kernelVersion") << "kernelVersion" << QSysInfo::kernelVersion();
        QTest::newRow("productType") << "productType" << QSysInfo::productType();
        QTest::newRow("productVersion") << "productVersion" << QSysInfo::productVersion();
        QTest::newRow("prettyProductName") << "prettyProductName"
                                           << QSysInfo::prettyProductName();
    }

    void systemInfo()
    {
        QFETCH(QString, property);
        QFETCH(QString, expected);

        // An engine without a core is enough here, since systemInfo depends only on the machine.
        ScriptEngine engine;
        QCOMPARE(engine.evaluate(QStringLiteral("systemInfo.") + property).toString(), expected);
        // Read-only: a script cannot change what the machine is.
        engine.evaluate(QStringLiteral("systemInfo.%1 = \"changed\"").arg(property));
        // Whether the assignment fails silently or with an error is left open; only the value
        // afterwards counts.
        QCOMPARE(engine.evaluate(QStringLiteral("systemInfo.") + property).toString(), expected);
    }

    void findFiles()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        QVERIFY(QDir().mkpath(a + QLatin1String("/b")));
        for (const QString &file : { a + "/x.txt", a + "/b/y.txt", a + "/b/z.dat" }) {
            // Opening for writing creates the empty file, and the local object closes it at the
            // end of each round.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Links to a folder and to a file. If links were followed or listed, the result would also
        // hold c/y.txt and w.txt.
        QVERIFY(QFile::link(a + QLatin1String("/b"), a + QLatin1String("/c")));
        QVERIFY(QFile::link(a + QLatin1String("/x.txt"), a + QLatin1String("/w.txt")));

        ScriptEngine engine;
        const QJSValue found = engine.evaluate(
            QStringLiteral("QDesktopServices.findFiles(\"%1\", \"*.txt\").join(\"|\")").arg(a));
        // The folder's own file comes before those of its subfolder, and z.dat is dropped by the
        // pattern.
        QCOMPARE(found.toString(), a + QLatin1String("/x.txt|") + a + QLatin1String("/b/y.txt"));

        // A missing folder has to give an empty array. Anything that is not an array would make
        // the expression "false" and not "0".
        const QJSValue missing = engine.evaluate(QStringLiteral(
            "var m = QDesktopServices.findFiles(\"%1/none\", \"*\"); Array.isArray(m) && m.length")
            .arg(a));
        QCOMPARE(missing.toString(), QStringLiteral("0"));
    }

    void storageLocations()
    {
        ScriptEngine engine;
        // The constant is also read from the script object, so a number that differs from Qt's own
        // would lead to another folder than the C++ call.
        QCOMPARE(engine.evaluate(QStringLiteral(
                     "QDesktopServices.storageLocation(QDesktopServices.TempLocation)")).toString(),
                 QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        QCOMPARE(engine.evaluate(QStringLiteral(
                     "QDesktopServices.displayName(QDesktopServices.HomeLocation)")).toString(),
                 QStandardPaths::displayName(QStandardPaths::HomeLocation));
    }

    void openUrlTurnsBackslashes_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");

        // The script text doubles each backslash once more.
        QTest::newRow("doubled") << "\\\\\\\\tmp\\\\\\\\dir\\\\\\\\file.txt" << "/tmp/dir/file.txt";
        // Four backslashes in this source are two in the QString, one after the script has parsed
        // its literal, and one slash in the path. The row "doubled" starts from eight, so two
        // reach openUrl and still become a single slash.
        QTest::newRow("single") << "/tmp\\\\dir\\\\file.txt" << "/tmp/dir/file.txt";
        QTest::newRow("mixed") << "/tmp\\\\\\\\dir\\\\file.txt" << "/tmp/dir/file.txt";
    }

    void openUrlTurnsBackslashes()
    {
        QFETCH(QString, argument);
        QFETCH(QString, path);

        UrlCatcher catcher;
        // Takes over file URLs, so openUrl hands them to the catcher and no outside program
        // starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "catchUrl");
        ScriptEngine engine;
        const QJSValue opened =
            engine.evaluate(QStringLiteral("QDesktopServices.openUrl(\"%1\")").arg(argument));
        // Removed before the checks, because a failing check returns at once and the handler would
        // then point to a destroyed local object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QVERIFY(opened.toBool());
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toLocalFile(), path);
    }

    // A stored answer is taken only if the path exists and is of the kind asked for; a file
    // offered for a directory is refused just like a missing path.
    void automaticFileAnswers_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("directory for directory") << true << "dir" << true;
        QTest::newRow("file for directory") << true << "file.txt" << false;
        QTest::newRow("missing directory") << true << "gone" << false;
        QTest::newRow("file for file") << false << "file.txt" << true;
        QTest::newRow("directory for file") << false << "dir" << false;
    }

    void automaticFileAnswers()
    {
        QFETCH(bool, directory);
        QFETCH(QString, answer);
        QFETCH(bool, accepted);

        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dir"))));
        QFile file(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        auto core = headlessCore();
        // The identifiers under which an answer is looked up when the script passes none of its
        // own.
        const QString identifier = directory ? QStringLiteral("GetExistingDirectory")
                                             : QStringLiteral("GetExistingFile");
        const QString path = dir.filePath(answer);
        core->setFileDialogAutomaticAnswer(identifier, path);
        if (!accepted) {
            // Has to be announced before the call that logs it. It also makes the warning
            // compulsory, as QtTest fails a test whose announced message does not arrive.
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("Automatic answer for %1: %2 '%3' not found.")
                               .arg(identifier, directory ? "Directory" : "File", path)));
        }
        ScriptEngine engine(core.get());
        const QString call = directory
            ? QStringLiteral("QFileDialog.getExistingDirectory(\"Where?\", \"/\")")
            : QStringLiteral("QFileDialog.getOpenFileName(\"Which?\", \"/\", \"*.txt\")");
        // A refused answer reaches the script as an empty string and not as an error.
        QCOMPARE(engine.evaluate(call).toString(), accepted ? path : QString());
    }

    void namedAnswerIdentifier()
    {
        QTemporaryDir dir;
        auto core = headlessCore();
        // Stored under a name that the script passes as its third argument, so one of several
        // directory questions can be given its own answer.
        core->setFileDialogAutomaticAnswer(QStringLiteral("InstallRoot"), dir.path());
        ScriptEngine engine(core.get());
        QCOMPARE(engine.evaluate(QStringLiteral(
                     "QFileDialog.getExistingDirectory(\"Where?\", \"\", \"InstallRoot\")"))
                     .toString(),
                 dir.path());
    }

    // "existing" tells whether the typed path is there, and the prompt shows the identifier
    // followed by the caption.
    void questionOnTerminal_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("prompt");

        QTest::newRow("directory") << QByteArray("dir") << true
                                   << "GetExistingDirectory: Pick a folder: ";
        QTest::newRow("missing directory") << QByteArray("dir") << false
                                           << "GetExistingDirectory: Pick a folder: ";
        QTest::newRow("file") << QByteArray("file") << true << "GetExistingFile: Pick a file: ";
    }

    void questionOnTerminal()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, existing);
        QFETCH(QString, prompt);

        QTemporaryDir dir;
        QString typed = dir.filePath(mode == "file" ? QStringLiteral("f.txt") : QStringLiteral("d"));
        if (mode == "file") {
            QFile file(typed);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(typed));
        }
        // Added after the folder was created, so the typed path lies in an existing parent but is
        // itself missing.
        if (!existing)
            typed += QLatin1String("-gone");

        const QByteArray output = runOnTerminal(mode, typed.toLocal8Bit());
        QVERIFY2(output.contains(prompt.toLocal8Bit()), output.constData());
        // A missing path still produces a RESULT line, but an empty one, so the child is seen to
        // finish normally.
        QCOMPARE(resultLine(output, "RESULT:"),
                 QStringLiteral("RESULT:") + (existing ? typed : QString()));
        // The only row with a missing path asks for a directory, so the message can name that kind
        // outright.
        if (!existing) {
            QVERIFY2(output.contains(QStringLiteral("Directory '%1' not found.").arg(typed)
                                         .toLocal8Bit()),
                     output.constData());
        }
    }

    void questionWithoutTerminal()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QProcess connects the child through pipes, so the same question that works in
        // questionOnTerminal() finds no terminal here.
        environment.insert(QLatin1String(scChildMode), QStringLiteral("dir"));
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.start();
        QVERIFY(child.waitForStarted());
        // Nothing is typed: the question must not wait for input.
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(resultLine(output, "ERROR:"),
                 QStringLiteral("ERROR:User input is required but the output device is not "
                                "associated with a terminal."));
    }
};

// Written out by hand instead of using QTEST_MAIN, because the choice between child and test run
// has to come before any application object is created.
int main(int argc, char **argv)
{
    // Without this branch the child would run the whole test class again and start children of its
    // own.
    if (qEnvironmentVariableIsSet(scChildMode))
        return fileQueryChild(argc, argv);
    QApplication app(argc, argv);
    tst_ScriptApiObjects test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptapiobjects.moc"
