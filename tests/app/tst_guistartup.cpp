/*
 * Checks how the installer's front end ends when it cannot start and when a slot throws. The same
 * executable plays both parts: main() becomes the front end if the variable named by scFrontEnd is
 * set, and the test runner otherwise. Each test copies the running program into a fresh directory,
 * puts the installer's content beside it and starts the copy as a child process. Parent and child
 * share no memory, so requests travel as arguments and environment variables, and results come
 * back as printed output and the exit status.
 */
#include "emulation.h"
#include "entrytestutils.h"
#include "tavlobase.h"
#include "errors.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <stdexcept>

using namespace EntryTest;

namespace {

// Only the presence of this variable counts; its value is never read.
const char scFrontEnd[] = "TAVLO_TEST_FRONT_END";
// What a slot of the running wizard throws: "error", "standard" or "other".
const char scThrowingSlot[] = "TAVLO_TEST_THROWING_SLOT";

// The front end itself, in a copy of this program with the installer's
// content beside it: a failed start-up shows its box, which is pressed here
// like a user would, and run() decides the exit code.
int frontEnd(int argc, char *argv[])
{
    Tavlo::LoggingHandler::instance().setVerbose(true); // as the entry does for --verbose
    TavloBase base(argc, argv);
    // Polls, because the box appears at an unknown moment inside run(), and a modal box keeps
    // timers running while it waits.
    auto *press = new QTimer(&base);
    QObject::connect(press, &QTimer::timeout, &base, [press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so that no later tick reports or presses a box again.
        press->stop();
        std::printf("BOX %s|%s|%d\n", qPrintable(box->windowTitle()), qPrintable(box->text()),
                    int(box->standardButtons()));
        // Standard output is a pipe here and therefore buffered; the flush hands the line to the
        // parent even if the process ends abnormally.
        std::fflush(stdout);
        box->button(QMessageBox::Ok)->click();
    });
    press->start(50);
    const QByteArray thrown = qgetenv(scThrowingSlot);
    if (!thrown.isEmpty()) {
        // Fires only once an event loop runs, so the exception leaves a slot and not this
        // function. The value is captured by copy because the slot outlives the enclosing
        // function's block, not its variable's caller.
        QTimer::singleShot(0, &base, [thrown] {
            if (thrown == "error")
                throw Tavlo::Error(QStringLiteral("The slot failed."));
            if (thrown == "standard")
                throw std::runtime_error("the standard slot failed");
            // An int has no what() to report, so this takes the path for unknown exceptions.
            throw 42;
        });
    }
    return base.run();
}

} // namespace

class tst_GuiStartUp : public Fixture
{
    Q_OBJECT

    // A copy of this program with the installer's content beside it, and
    // the environment that makes it the front end.
    bool prepareFrontEnd(QString *program, QProcessEnvironment *environment)
    {
        if (!resetDirectory())
            return false;
        *program = m_dir->filePath(QStringLiteral("setup"));
        if (!QFile::copy(QCoreApplication::applicationFilePath(), *program))
            return false;
        // Reports failure through m_error, not through a return value.
        makeInstaller(QString(), QStringLiteral("installer.dat"), QStringLiteral("plain"));
        if (!m_error.isEmpty()) {
            qWarning("%s", qPrintable(m_error));
            return false;
        }
        *environment = QProcessEnvironment::systemEnvironment();
        environment->insert(QString::fromLatin1(scFrontEnd), QStringLiteral("1"));
        return true;
    }

private Q_SLOTS:
    void unableToStart_data();
    void unableToStart();
    void exceptionInSlot_data();
    void exceptionInSlot();
};

void tst_GuiStartUp::unableToStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pressed"); // else answered without a window

    QTest::newRow("empty cache path") << QStringList{ "--cache-path", "" }
                                      << "Empty value for option 'cache-path'." << true;
    // The message-box options apply to headless runs only.
    QTest::newRow("message-box options do not answer it")
        << QStringList{ "--cache-path", "", "--accept-messages" } << "Empty value for option 'cache-path'."
        << true;
    QTest::newRow("updater from an installer") << QStringList{ "--start-updater" }
                                               << "Cannot start installer binary as updater." << true;
    // "--second" is a mark for unableToStart(), which removes it; the program never receives it.
    QTest::newRow("second instance") << QStringList{ "--second" }
        << "Another setup instance is already running. Wait until it finishes, close it, or restart "
           "your system." << true;
}

void tst_GuiStartUp::unableToStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QFETCH(bool, pressed);

    QString program;
    QProcessEnvironment environment;
    QVERIFY(prepareFrontEnd(&program, &environment));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A first instance that starts well and keeps its wizard open.
    QProcess first;
    first.setProcessEnvironment(environment);
    // removeAll() returns the number removed, so this both tests for the mark and leaves the
    // child's argument list empty.
    if (arguments.removeAll(QStringLiteral("--second"))) {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(program, { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
        QByteArray log;
        // The second start must wait until the first instance is up, or the two would race and
        // either could be refused.
        QVERIFY2(waitForText(&first, &log, "Language:"), log.constData());
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    // A box that nobody presses keeps the child alive, and the test fails here after 30 seconds.
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    // In the other rows first was never started and there is nothing to end.
    if (first.state() != QProcess::NotRunning) {
        first.kill();
        first.waitForFinished();
    }
    QCOMPARE(child.exitCode(), 1);
    // For the empty cache path this gives "BOX Unable to start installer|Empty value for option
    // 'cache-path'.|1024"; 1024 is QMessageBox::Ok alone, so an additional button would fail the
    // match.
    const QString box = QStringLiteral("BOX Unable to start installer|%1|%2").arg(text).arg(int(QMessageBox::Ok));
    QVERIFY2(output.contains(box) == pressed, qPrintable(output.left(3000)));
    // The message must also be logged, whether or not a box was shown.
    QVERIFY2(output.contains(QStringLiteral("UnableToStart : Unable to start installer : ") + text),
             qPrintable(output.left(3000)));
}

void tst_GuiStartUp::exceptionInSlot_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("message");
    QTest::newRow("installer error") << "error" << "Exception thrown: The slot failed.";
    QTest::newRow("standard exception") << "standard" << "Exception thrown: the standard slot failed";
    QTest::newRow("anything else") << "other" << "Unknown exception caught.";
}

// An exception that leaves a slot of the running wizard ends the process
// with a message naming it, not with a bare abort.
void tst_GuiStartUp::exceptionInSlot()
{
    QFETCH(QString, thrown);
    QFETCH(QString, message);

    QString program;
    QProcessEnvironment environment;
    QVERIFY(prepareFrontEnd(&program, &environment));
    environment.insert(QString::fromLatin1(scThrowingSlot), thrown);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, { QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) });
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // CrashExit means that a signal ended the process, as abort() does; an ordinary exit with an
    // error code would fail here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(output.contains(message), qPrintable(output.right(3000)));
}

int main(int argc, char *argv[])
{
    // Decided before the QCoreApplication below is created, since a process can hold only one
    // application object. The runner itself shows no window and needs just the core one, which
    // also supplies applicationFilePath() for the copy.
    if (qEnvironmentVariableIsSet(scFrontEnd))
        return frontEnd(argc, argv);
    QCoreApplication app(argc, argv);
    tst_GuiStartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guistartup.moc"
