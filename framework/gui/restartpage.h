#ifndef TAVLO_RESTARTPAGE_H
#define TAVLO_RESTARTPAGE_H

#include "packagemanagerpage.h"

namespace Tavlo {

// The maintenance tool's last page: it closes the wizard when the tool must
// be started anew, else asks for the wizard to start over in the run mode
// chosen meanwhile.
class RestartPage : public PackageManagerPage
{
    Q_OBJECT
    Q_DISABLE_COPY(RestartPage)

public:
    explicit RestartPage(PackageManagerCore *core);

    int nextId() const override;
    void entering() override;
    void leaving() override;

Q_SIGNALS:
    void restart();
};

} // namespace Tavlo

#endif // TAVLO_RESTARTPAGE_H
