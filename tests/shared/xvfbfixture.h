#ifndef XVFBFIXTURE_H
#define XVFBFIXTURE_H

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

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

    // False, with the reason, when the server cannot be started.
    bool start(QString *error);
    void stop();

    QString display() const { return m_display; }
    // The environment for a child that is to show its windows on the server.
    QProcessEnvironment environment() const;

private:
    QProcess m_server;
    QString m_display;
};

#endif // XVFBFIXTURE_H
