/*
 * Runs an Xvfb process and starts the test program again as its client. start() has to succeed
 * first, because environment() passes on the display number it read, and runSelf() and
 * grabScreen() build on that environment. A screen picture takes two sides: grabScreen() starts
 * the program with a special argument, and grabMode() in that child recognizes it and saves the
 * image.
 */
#include "xvfbfixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <signal.h>

namespace {
const char scGrabMode[] = "--grab-screen";
}

XvfbFixture::~XvfbFixture()
{
    stop();
}

bool XvfbFixture::start(QString *error, const QString &screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd 1: the server writes the display number it chose to its
    // standard output once it accepts clients. -br: a black background, so
    // that a picture of the screen shows only what clients drew. -noreset:
    // the tests' programs come one after another, and a server that resets
    // when its last client leaves refuses the next one while it does.
    m_server.setProgram(program);
    m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                            QStringLiteral("-screen"), QStringLiteral("0"),
                            screen, QStringLiteral("-br"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        *error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    // The number may arrive in pieces, and the newline shows that it is complete: without waiting
    // for it, "12" could be read as 1. The loop also ends when the server exits early, so a failed
    // start does not use up the whole deadline.
    while (!output.contains('\n') && !deadline.hasExpired()
           && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += m_server.readAllStandardOutput();
    }
    bool number = false;
    const int display = output.trimmed().toInt(&number);
    if (!number) {
        *error = QStringLiteral("Xvfb reported no display: ")
            + QString::fromLocal8Bit(m_server.readAllStandardError());
        // The process may still be running without having reported a display, so it is ended here.
        stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);
    return true;
}

// Asks with SIGTERM first, which lets Xvfb remove its lock file and socket, and kills it if it has
// not ended after 10 seconds. Without a running server it does nothing, so the destructor may call
// it after an explicit stop.
void XvfbFixture::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGTERM);
    if (!m_server.waitForFinished(10000)) {
        ::kill(pid_t(m_server.processId()), SIGKILL);
        m_server.waitForFinished(5000);
    }
    m_display.clear();
}

// The variable is how the child can tell that it is the second run. The output is handed over even
// after a timeout or a crash, so the caller can show it.
bool XvfbFixture::runSelf(const QStringList &testFunctions, const char *childVariable, QByteArray *output) const
{
    QProcessEnvironment childEnvironment = environment();
    childEnvironment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), testFunctions);
    const bool finished = child.waitForFinished(50000);
    *output = child.readAll();
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QProcessEnvironment XvfbFixture::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Besides the display, the platform plugin is forced to xcb, or a setting inherited from the
    // session could send the windows elsewhere.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

bool XvfbFixture::grabScreen(const QString &path) const
{
    QProcess grabber;
    grabber.setProcessEnvironment(environment());
    grabber.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(scGrabMode), path });
    return grabber.waitForFinished(30000) && grabber.exitStatus() == QProcess::NormalExit
        && grabber.exitCode() == 0;
}

// Creates its own QGuiApplication, so it has to run before main() makes one. When it returns
// false, *exitCode is left untouched.
bool XvfbFixture::grabMode(int argc, char *argv[], int *exitCode)
{
    if (argc != 3 || qstrcmp(argv[1], scGrabMode) != 0)
        return false;
    QGuiApplication app(argc, argv);
    // Window 0 is the root window, so the picture takes in the windows of other clients.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    *exitCode = shot.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    return true;
}
