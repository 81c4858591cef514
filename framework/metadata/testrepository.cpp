#include "testrepository.h"
#include "testrepository_p.h"

#include "authenticationrequiredexception.h"
#include "consolecredentialsprompt.h"
#include "credentialsprompt.h"
#include "downloadfiletask.h"
#include "globals.h"
#include "joberror.h"
#include "abstractmetadatacore.h"
#include "packagemanagerproxyfactory.h"
#include "taskexception.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QAuthenticator>
#include <QtXml/QDomDocument>

namespace Tavlo {

namespace {

void removeResultFiles(const QFuture<FileTaskResult> &future)
{
    try {
        const QList<FileTaskResult> results = future.results();
        for (const FileTaskResult &result : results) {
            if (!result.target().isEmpty())
                QFile::remove(result.target());
        }
    } catch (...) {
        // A failed download reported no file.
    }
}

} // namespace

// The console needs the command-line instance: without one, stdin belongs
// to nobody who reads these questions.
TestRepositoryPrivate::Answer
TestRepositoryPrivate::ask(const std::function<bool(CredentialsPrompt &)> &question) const
{
    if (core && core->isCommandLineInstance()) {
        ConsoleCredentialsPrompt prompt;
        return question(prompt) ? Given : Unanswerable;
    }
    if (CredentialsPrompt *dialog = CredentialsPrompt::dialogPrompt())
        return question(*dialog) ? Given : Refused;
    return Unanswerable;
}

void TestRepositoryPrivate::releaseDownloads(bool wait)
{
    for (auto it = downloads.begin(); it != downloads.end();) {
        if (wait) {
            it->future.cancel();
            try {
                it->future.waitForFinished();
            } catch (...) {
            }
        }
        if (!it->future.isFinished()) {
            ++it;
            continue;
        }
        if (!it->judged)
            removeResultFiles(it->future);
        delete it->task;
        it = downloads.erase(it);
    }
}

TestRepository::TestRepository(AbstractMetadataCore *core)
    : Job(dynamic_cast<QObject *>(core)) // a child of the core's object
    , d_ptr(new TestRepositoryPrivate)
{
    Q_D(TestRepository);
    d->core = core;
    setCapabilities(Cancelable);
    setAutoDelete(false);
    d->timer.setSingleShot(true);
    d->timer.setInterval(DefaultAttemptTimeout);
    connect(&d->timer, &QTimer::timeout, this, &TestRepository::onTimeout);
    connect(&d->watcher, &QFutureWatcherBase::finished, this, &TestRepository::downloadCompleted);
}

TestRepository::~TestRepository()
{
    reset();
    d_func()->releaseDownloads(true);
}

Repository TestRepository::repository() const
{
    return d_func()->repository;
}

void TestRepository::setRepository(const Repository &repository)
{
    reset();
    d_func()->repository = repository;
}

int TestRepository::attemptTimeout() const
{
    return d_func()->timer.interval();
}

void TestRepository::setAttemptTimeout(int milliseconds)
{
    d_func()->timer.setInterval(milliseconds);
}

void TestRepository::doStart()
{
    Q_D(TestRepository);
    reset();
    d->releaseDownloads(false);
    if (!d->core) {
        emitFinishedWithError(Canceled, tr("Missing package manager core engine."));
        return;
    }
    if (d->repository.url().isEmpty()) {
        emitFinishedWithError(InvalidUrl, tr("Empty repository URL."));
        return;
    }

    QAuthenticator authenticator;
    authenticator.setUser(d->repository.username());
    authenticator.setPassword(d->repository.password());

    const QString source = d->repository.url().toString() + QLatin1String("/Updates.xml?")
        + QString::number(QRandomGenerator::global()->generate());
    FileTaskItem item(source);
    item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));

    d->timer.start();
    TestRepositoryDownload download;
    download.task = new DownloadFileTask({ item });
    download.task->setProxyFactory(proxyFactory());
    download.future = runTask<FileTaskResult>(download.task);
    d->downloads.append(download);
    d->attemptRunning = true;
    d->watcher.setFuture(download.future);
}

void TestRepository::setProxyConfiguration(const ProxyConfiguration *configuration)
{
    d_func()->proxyConfiguration = configuration;
}

// The core's factory keeps the proxy logins the user gave; a configuration
// of the test's own gets them too.
PackageManagerProxyFactory *TestRepository::proxyFactory() const
{
    Q_D(const TestRepository);
    PackageManagerProxyFactory *factory = d->core->proxyFactory();
    if (!d->proxyConfiguration)
        return factory;
    auto *shown = new PackageManagerProxyFactory(d->proxyConfiguration);
    for (const ProxyCredential &credential : factory->proxyCredentials()) {
        shown->setProxyCredentials(QNetworkProxy(QNetworkProxy::HttpProxy, credential.host,
                                                 quint16(credential.port)),
                                   credential.user, credential.password);
    }
    delete factory;
    return shown;
}

void TestRepository::doCancel()
{
    reset();
    emitFinishedWithError(Canceled, tr("Download canceled."));
}

void TestRepository::onTimeout()
{
    reset();
    emitFinishedWithError(Canceled, tr("Timeout while testing repository \"%1\".")
                                        .arg(d_func()->repository.displayname()));
}

void TestRepository::reset()
{
    Q_D(TestRepository);
    d->timer.stop();
    d->attemptRunning = false;
    setError(NoError);
    setErrorString(QString());
    try {
        if (d->watcher.isRunning())
            d->watcher.cancel();
    } catch (...) {
        // The attempt is over either way.
    }
}

void TestRepository::downloadCompleted()
{
    Q_D(TestRepository);
    // Canceled, timed out or replaced: a late end means nothing now.
    if (!d->attemptRunning || error() != NoError) {
        d->releaseDownloads(false);
        return;
    }
    d->attemptRunning = false;
    d->timer.stop();

    const QString displayName = d->repository.displayname();
    try {
        d->watcher.waitForFinished();
        const QList<FileTaskResult> results = d->watcher.future().results();
        // The watched download is the attempt's, the last one started.
        if (!d->downloads.isEmpty())
            d->downloads.last().judged = true;
        const QString path = results.isEmpty() ? QString() : results.first().target();

        // A failed transfer leaves a result without a file but with the reason.
        const QString transferError = results.isEmpty()
            ? QString() : results.first().value(ErrorStringRole).toString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            emitFinishedWithError(TransferFailure, tr("Cannot open Updates.xml for reading: %1")
                .arg(path.isEmpty() && !transferError.isEmpty() ? transferError : file.errorString()));
        } else {
            QDomDocument document;
            QString message;
            const bool parsed = document.setContent(&file, &message);
            file.close();
            QFile::remove(path);
            if (parsed)
                emitFinishedWithError(NoError, QString());
            else
                emitFinishedWithError(InvalidUpdatesFile, tr("Cannot parse Updates.xml: %1").arg(message));
        }
    } catch (const AuthenticationRequiredException &e) {
        QString user;
        QString password;
        if (e.type() == AuthenticationRequiredException::Server) {
            qCInfo(lcInstallerInstallLog).noquote() << e.message();
            const TestRepositoryPrivate::Answer answer = d->ask([&](CredentialsPrompt &prompt) {
                return prompt.askServerCredentials(e.message(), &user, &password);
            });
            if (answer == TestRepositoryPrivate::Given) {
                d->repository.setUsername(user);
                d->repository.setPassword(password);
                QMetaObject::invokeMethod(this, "doStart", Qt::QueuedConnection);
            } else {
                QMetaObject::invokeMethod(this, "doCancel", Qt::QueuedConnection);
            }
        } else {
            const TestRepositoryPrivate::Answer answer = d->ask([&](CredentialsPrompt &prompt) {
                return prompt.askProxyCredentials(e.proxy(), &user, &password);
            });
            if (answer == TestRepositoryPrivate::Given) {
                PackageManagerProxyFactory *factory = d->core->proxyFactory();
                factory->setProxyCredentials(e.proxy(), user, password);
                d->core->setProxyFactory(factory);
            }
            // A refusal asks again; with nobody to ask, that would never end.
            QMetaObject::invokeMethod(this, answer == TestRepositoryPrivate::Unanswerable
                                                ? "doCancel" : "doStart", Qt::QueuedConnection);
        }
        user.fill(QLatin1Char('\0'));
        password.fill(QLatin1Char('\0'));
    } catch (const TaskException &e) {
        emitFinishedWithError(TransferFailure, e.message());
    } catch (const QUnhandledException &e) {
        emitFinishedWithError(TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        emitFinishedWithError(TransferFailure,
            tr("Unknown error while testing repository \"%1\".").arg(displayName));
    }
    d->releaseDownloads(false);
}

} // namespace Tavlo
