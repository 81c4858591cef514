#ifndef JOB_H
#define JOB_H

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

class JobPrivate;

// Base of the asynchronous jobs: started with a queued call, run in the
// event loop of the owning thread, ended by finished().
class Job : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Job)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout)
    Q_PROPERTY(bool autoDelete READ autoDelete WRITE setAutoDelete)

public:
    enum Capability {
        Cancelable = 1
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)

    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    int error() const;
    QString errorString() const;

    Capabilities capabilities() const;
    bool hasCapability(Capability capability) const;

    int timeout() const;
    void setTimeout(int milliseconds);

    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);

    quint64 totalAmount() const;
    quint64 processedAmount() const;

    void waitForStarted();
    void waitForFinished();

    void setError(int error);
    void setErrorString(const QString &errorString);
    void setCapabilities(Capabilities capabilities);

Q_SIGNALS:
    void started(Job *job);
    void finished(Job *job);
    void infoMessage(Job *job, const QString &message);
    void progress(Job *job, quint64 processed, quint64 total);
    void totalProgress(quint64 total);

public Q_SLOTS:
    void start();
    void cancel();

protected:
    virtual void doStart() = 0;
    virtual void doCancel() = 0;

    void setTotalAmount(quint64 amount);
    void setProcessedAmount(quint64 amount);

    void emitFinished();
    void emitFinishedWithError(int error, const QString &errorString);

private Q_SLOTS:
    void onFinished();
    void delayedStart();

private:
    void waitFor(void (Job::*signal)(Job *));

    QScopedPointer<JobPrivate> d_ptr;
    Q_DECLARE_PRIVATE(Job)
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Job::Capabilities)
Q_DECLARE_METATYPE(Job *)

#endif // JOB_H
