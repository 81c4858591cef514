#ifndef TAVLO_RESTARTPAGE_H
#define TAVLO_RESTARTPAGE_H

#include "packagemanagerpage.h"

namespace Tavlo {

// The maintenance tool's last page: asking for a restart starts the wizard
// over in the run mode chosen meanwhile.
class RestartPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(RestartPage)

public:
    explicit RestartPage(PackageManagerCore *core);

Q_SIGNALS:
    void restart();
};

} // namespace Tavlo

#endif // TAVLO_RESTARTPAGE_H
