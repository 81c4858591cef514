#ifndef TAVLO_DIALOGCREDENTIALSPROMPT_H
#define TAVLO_DIALOGCREDENTIALSPROMPT_H

#include "credentialsprompt.h"

namespace Tavlo {

// The graphical answer to a proxy's or a server's login request: a modal
// dialog, filled in with what user and password carry in.
class DialogCredentialsPrompt : public CredentialsPrompt
{
public:
    bool askProxyCredentials(const QNetworkProxy &proxy, QString *user, QString *password) override;
    bool askServerCredentials(const QString &message, QString *user, QString *password) override;
};

} // namespace Tavlo

#endif // TAVLO_DIALOGCREDENTIALSPROMPT_H
