#ifndef TAVLO_TESTREPOSITORY_H
#define TAVLO_TESTREPOSITORY_H

#include "job.h"
#include "repository.h"

#include <QtCore/QScopedPointer>

namespace Tavlo {

class AbstractMetadataCore;
class PackageManagerProxyFactory;
class ProxyConfiguration;
class TestRepositoryPrivate;

// Tells whether a repository can be reached and serves a well-formed
// Updates.xml. Asks for server or proxy credentials on the way and keeps
// the accepted ones in repository().
class TestRepository : public Job
{
    Q_OBJECT
    Q_DISABLE_COPY(TestRepository)

public:
    static constexpr int DefaultAttemptTimeout = 10000;

    explicit TestRepository(AbstractMetadataCore *core = nullptr);
    ~TestRepository() override;

    Repository repository() const;
    void setRepository(const Repository &repository);

    // The proxies to test with, as a dialog shows them before they are
    // saved; none: the core's. Not owned; it must outlive the test.
    void setProxyConfiguration(const ProxyConfiguration *configuration);

    // How long one attempt may take, in milliseconds.
    int attemptTimeout() const;
    void setAttemptTimeout(int milliseconds);

private Q_SLOTS:
    void doStart() override;
    void doCancel() override;
    void onTimeout();
    void downloadCompleted();

private:
    void reset();
    PackageManagerProxyFactory *proxyFactory() const;

    QScopedPointer<TestRepositoryPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TestRepository)
};

} // namespace Tavlo

#endif // TAVLO_TESTREPOSITORY_H
