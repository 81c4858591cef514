#include "selfrestarter.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

class SelfRestarter::Private
{
public:
    Private(int argc, char *argv[])
        : workingPath(QDir::currentPath())
    {
        if (argc > 0)
            executable = QString::fromLocal8Bit(argv[0]);
        for (int i = 1; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
    }

    QString executable;
    QStringList args;
    bool restartOnQuit = false;
    QString workingPath;

    static SelfRestarter *instance;
};

SelfRestarter *SelfRestarter::Private::instance = nullptr;

SelfRestarter::SelfRestarter(int argc, char *argv[])
    : d(new Private(argc, argv))
{
    Private::instance = this;
}

SelfRestarter::~SelfRestarter()
{
    if (d->restartOnQuit)
        QProcess::startDetached(d->executable, d->args, d->workingPath);
    d.reset();
    if (Private::instance == this)
        Private::instance = nullptr;
}

bool SelfRestarter::restartOnQuit()
{
    return Private::instance && Private::instance->d->restartOnQuit;
}

void SelfRestarter::setRestartOnQuit(bool restart)
{
    if (Private::instance)
        Private::instance->d->restartOnQuit = restart;
}
