#include "job.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

class JobPrivate
{
public:
    int error = 0;
    QString errorString;
    Job::Capabilities capabilities;
    bool autoDelete = true;
    quint64 totalAmount = 0;
    quint64 processedAmount = 0;
    int timeout = -1;
    QTimer timer;
};

Job::Job(QObject *parent)
    : QObject(parent)
    , d_ptr(new JobPrivate)
{
    qRegisterMetaType<Job *>();
    connect(&d_ptr->timer, &QTimer::timeout, this, &Job::cancel);
    connect(this, &Job::finished, this, &Job::onFinished);
}

Job::~Job()
{
    d_ptr->timer.stop();
}

int Job::error() const
{
    return d_func()->error;
}

void Job::setError(int error)
{
    d_func()->error = error;
}

QString Job::errorString() const
{
    return d_func()->errorString;
}

void Job::setErrorString(const QString &errorString)
{
    d_func()->errorString = errorString;
}

Job::Capabilities Job::capabilities() const
{
    return d_func()->capabilities;
}

bool Job::hasCapability(Capability capability) const
{
    return d_func()->capabilities.testFlag(capability);
}

void Job::setCapabilities(Capabilities capabilities)
{
    d_func()->capabilities = capabilities;
}

int Job::timeout() const
{
    return d_func()->timeout;
}

void Job::setTimeout(int milliseconds)
{
    d_func()->timeout = milliseconds;
}

bool Job::autoDelete() const
{
    return d_func()->autoDelete;
}

void Job::setAutoDelete(bool autoDelete)
{
    d_func()->autoDelete = autoDelete;
}

quint64 Job::totalAmount() const
{
    return d_func()->totalAmount;
}

quint64 Job::processedAmount() const
{
    return d_func()->processedAmount;
}

void Job::setTotalAmount(quint64 amount)
{
    d_func()->totalAmount = amount;
    emit totalProgress(amount);
}

void Job::setProcessedAmount(quint64 amount)
{
    Q_D(Job);
    if (d->processedAmount == amount)
        return;
    d->processedAmount = amount;
    emit progress(this, amount, d->totalAmount);
}

void Job::emitFinished()
{
    emit finished(this);
}

void Job::emitFinishedWithError(int error, const QString &errorString)
{
    Q_D(Job);
    d->error = error;
    d->errorString = errorString;
    emit finished(this);
}

void Job::start()
{
    QMetaObject::invokeMethod(this, "delayedStart", Qt::QueuedConnection);
}

void Job::cancel()
{
    Q_D(Job);
    if (!d->capabilities.testFlag(Cancelable)) {
        qCDebug(Tavlo::lcInstallerInstallLog)
            << "The current job cannot be canceled, missing \"Cancelable\" capability.";
        return;
    }
    doCancel();
    if (d->error == 0) {
        d->error = 1;
        d->errorString = tr("Canceled");
    }
    emit finished(this);
}

void Job::waitForStarted()
{
    waitFor(&Job::started);
}

void Job::waitForFinished()
{
    waitFor(&Job::finished);
}

// No flags: user input is processed too, so a cancel request can arrive.
void Job::waitFor(void (Job::*signal)(Job *))
{
    Q_D(Job);
    QEventLoop loop;
    connect(this, signal, &loop, &QEventLoop::quit);
    if (d->timeout < 0)
        d->timer.stop();
    else
        d->timer.start(d->timeout);
    loop.exec();
}

void Job::onFinished()
{
    Q_D(Job);
    d->timer.stop();
    if (d->autoDelete)
        deleteLater();
}

void Job::delayedStart()
{
    doStart();
    emit started(this);
}
