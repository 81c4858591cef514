#ifndef XVFBFIXTURE_H
#define XVFBFIXTURE_H

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A private X server for the programs a test starts: Xvfb picks a free
// display number and reports it; the fixture stops the server by its
// process id. Needs no authorization and no window manager.
class XvfbFixture
{
public:
    XvfbFixture() = default;
    ~XvfbFixture();
    XvfbFixture(const XvfbFixture &) = delete;
    XvfbFixture &operator=(const XvfbFixture &) = delete;

    // False, with the reason, when the server cannot be started. screen:
    // its one screen, "WIDTHxHEIGHTxDEPTH".
    bool start(QString *error, const QString &screen = QStringLiteral("1280x1024x24"));
    void stop();

    QString display() const { return m_display; }
    // The environment for a child that is to show its windows on the server.
    QProcessEnvironment environment() const;

    // Runs the running test program again on the server, limited to the
    // given test functions and with childVariable set to "1"; true when it
    // exited normally with 0. Its merged output goes to *output.
    bool runSelf(const QStringList &testFunctions, const char *childVariable, QByteArray *output) const;

    // A PNG of the server's whole screen, taken by the running test program
    // started again in its grab mode, as a second client of the server.
    bool grabScreen(const QString &path) const;
    // Called first in a test's main(): true when the arguments ask for the
    // grab mode, which then ran with *exitCode as its result.
    static bool grabMode(int argc, char *argv[], int *exitCode);

private:
    QProcess m_server;
    QString m_display;
};

#endif // XVFBFIXTURE_H
