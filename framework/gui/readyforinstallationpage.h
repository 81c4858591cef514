#ifndef TAVLO_READYFORINSTALLATIONPAGE_H
#define TAVLO_READYFORINSTALLATIONPAGE_H

#include "packagemanagerpage.h"

#include <memory>

namespace Tavlo {

class ReadyForInstallationPagePrivate;

// The last page before the run: what will be installed, updated or
// removed, and the space it takes. Its commit button names the run and is
// enabled once the core resolved the selection and found the space.
class ReadyForInstallationPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(ReadyForInstallationPage)

public:
    explicit ReadyForInstallationPage(PackageManagerCore *core);
    ~ReadyForInstallationPage() override;

    void entering() override;
    void leaving() override;

private:
    std::unique_ptr<ReadyForInstallationPagePrivate> d;
};

} // namespace Tavlo

#endif // TAVLO_READYFORINSTALLATIONPAGE_H
