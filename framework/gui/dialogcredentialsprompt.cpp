#include "dialogcredentialsprompt.h"

#include "filetaskitem.h"
#include "proxycredentialsdialog.h"
#include "serverauthenticationdialog.h"

namespace Tavlo {

bool DialogCredentialsPrompt::askProxyCredentials(const QNetworkProxy &proxy, QString *user,
                                                  QString *password)
{
    ProxyCredentialsDialog dialog(proxy);
    if (!user->isEmpty() || !password->isEmpty()) {
        dialog.setUserName(*user);
        dialog.setPassword(*password);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *user = dialog.userName();
    *password = dialog.password();
    return true;
}

bool DialogCredentialsPrompt::askServerCredentials(const QString &message, QString *user,
                                                   QString *password)
{
    FileTaskItem item;
    QAuthenticator stored;
    stored.setUser(*user);
    stored.setPassword(*password);
    item.insert(AuthenticatorRole, QVariant::fromValue(stored));
    ServerAuthenticationDialog dialog(message, item);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *user = dialog.user();
    *password = dialog.password();
    return true;
}

} // namespace Tavlo
