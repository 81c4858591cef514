#ifndef TAVLO_EARLYARCHIVEVERIFIER_H
#define TAVLO_EARLYARCHIVEVERIFIER_H

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class EarlyArchiveVerifierPrivate;

// Checks each archive against its ".sha1" file as soon as the archive is
// written, on threads of its own, so that it can be used while the other
// downloads of the same batch go on. An archive that does not match is only
// left alone: the downloader's own check at the end decides about it.
class EarlyArchiveVerifier : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(EarlyArchiveVerifier)
    Q_DECLARE_PRIVATE(EarlyArchiveVerifier)

public:
    explicit EarlyArchiveVerifier(QObject *parent = nullptr);
    // Waits for the checks still running.
    ~EarlyArchiveVerifier() override;

    // An archive of the batch: the component name its download is told by,
    // its installer:// name and where it is written (its checksum beside it).
    void expect(const QString &componentName, const QString &resourceName,
                const QString &target);
    // A file of the batch is written; an expected archive is checked. Two
    // archives told by the same names are left to the downloader.
    void fileWritten(const QString &fileName, const QString &componentName);
    // No result is told any more.
    void cancel();
    // Waits for the checks started so far; their results come with the
    // next events of this thread.
    void waitForDone();

Q_SIGNALS:
    void verified(const QString &resourceName, const QString &target);

private:
    QScopedPointer<EarlyArchiveVerifierPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_EARLYARCHIVEVERIFIER_H
