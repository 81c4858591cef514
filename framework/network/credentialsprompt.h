#ifndef TAVLO_CREDENTIALSPROMPT_H
#define TAVLO_CREDENTIALSPROMPT_H

#include <QtCore/QString>
#include <QtNetwork/QNetworkProxy>

namespace Tavlo {

// Asks the user for the user name and password of a proxy or a server. The
// graphical installer registers its dialog with setDialogPrompt(); headless
// runs ask on the terminal.
class CredentialsPrompt
{
public:
    virtual ~CredentialsPrompt() = default;

    // The proxy carries the credentials stored for it so far, to start from.
    // Returns false when the user cancelled.
    virtual bool askProxyCredentials(const QNetworkProxy &proxy, QString *user,
                                     QString *password) = 0;

    // message names the realm and host that asked. Returns false when the
    // user cancelled or nobody can answer.
    virtual bool askServerCredentials(const QString &message, QString *user, QString *password);

    // Not owned; null when no dialog is available.
    static void setDialogPrompt(CredentialsPrompt *prompt);
    static CredentialsPrompt *dialogPrompt();
};

} // namespace Tavlo

#endif // TAVLO_CREDENTIALSPROMPT_H
