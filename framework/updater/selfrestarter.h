#ifndef SELFRESTARTER_H
#define SELFRESTARTER_H

#include <QtCore/QScopedPointer>

// Starts the program again with its command line once this object is destroyed,
// when a restart was asked for meanwhile.
class SelfRestarter
{
    Q_DISABLE_COPY(SelfRestarter)

public:
    SelfRestarter(int argc, char *argv[]);
    ~SelfRestarter();

    static bool restartOnQuit();
    static void setRestartOnQuit(bool restart);

private:
    class Private;
    QScopedPointer<Private> d;
};

#endif // SELFRESTARTER_H
