#include "coreproxyconfiguration.h"

#include "packagemanagercore.h"
#include "settings.h"

namespace Tavlo {

int CoreProxyConfiguration::proxyType() const
{
    return m_core->settings().proxyType();
}

QNetworkProxy CoreProxyConfiguration::httpProxy() const
{
    return m_core->settings().httpProxy();
}

QNetworkProxy CoreProxyConfiguration::ftpProxy() const
{
    return m_core->settings().ftpProxy();
}

bool CoreProxyConfiguration::isCommandLineInstance() const
{
    return m_core->isCommandLineInstance();
}

} // namespace Tavlo
