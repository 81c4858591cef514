#include "earlyarchiveverifier.h"

#include "utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>

namespace Tavlo {

namespace {

struct Expected
{
    QString resourceName;
    QString target;
    bool ambiguous = false;
};

// The downloader compares the checksum file's bytes with the hex digest as
// they are; the same comparison here keeps both answers alike.
bool matchesChecksumFile(const QString &target)
{
    QFile checksum(target + QLatin1String(".sha1"));
    if (!checksum.open(QIODevice::ReadOnly))
        return false;
    const QByteArray expected = checksum.read(4096);
    if (expected.isEmpty())
        return false;
    return calculateHash(target, QCryptographicHash::Sha1).toHex() == expected;
}

} // namespace

class EarlyArchiveVerifierPrivate
{
public:
    static QString key(const QString &componentName, const QString &fileName)
    {
        return componentName + QLatin1Char('\n') + fileName;
    }

    QHash<QString, Expected> expected;
    QThreadPool pool;
    bool canceled = false;
};

EarlyArchiveVerifier::EarlyArchiveVerifier(QObject *parent)
    : QObject(parent)
    , d_ptr(new EarlyArchiveVerifierPrivate)
{
    // Archives arrive more slowly than one thread hashes them; a second
    // keeps up with a burst of small ones. More would only take cores and
    // buffers from the extractions.
    d_ptr->pool.setMaxThreadCount(2);
}

EarlyArchiveVerifier::~EarlyArchiveVerifier()
{
    cancel();
    waitForDone();
}

void EarlyArchiveVerifier::expect(const QString &componentName, const QString &resourceName,
                                  const QString &target)
{
    Q_D(EarlyArchiveVerifier);
    const QString key = d->key(componentName, QFileInfo(target).fileName());
    const auto found = d->expected.find(key);
    if (found != d->expected.end())
        found->ambiguous = true;
    else
        d->expected.insert(key, { resourceName, target });
}

void EarlyArchiveVerifier::fileWritten(const QString &fileName, const QString &componentName)
{
    Q_D(EarlyArchiveVerifier);
    if (d->canceled)
        return;
    const Expected archive = d->expected.take(d->key(componentName, fileName));
    if (archive.target.isEmpty() || archive.ambiguous)
        return;

    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, archive] {
        watcher->deleteLater();
        if (!d_func()->canceled && watcher->result())
            emit verified(archive.resourceName, archive.target);
    });
    const QString target = archive.target;
    watcher->setFuture(QtConcurrent::run(&d->pool, [target] { return matchesChecksumFile(target); }));
}

void EarlyArchiveVerifier::cancel()
{
    d_func()->canceled = true;
}

void EarlyArchiveVerifier::waitForDone()
{
    d_func()->pool.waitForDone();
}

} // namespace Tavlo
