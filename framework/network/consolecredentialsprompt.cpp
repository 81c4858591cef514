#include "consolecredentialsprompt.h"

namespace Tavlo {

ConsoleCredentialsPrompt::ConsoleCredentialsPrompt(std::FILE *in, std::FILE *out)
    : m_in(in)
    , m_out(out)
{
}

bool ConsoleCredentialsPrompt::askProxyCredentials(const QNetworkProxy &, QString *user,
                                                   QString *password)
{
    return ask(user, password);
}

bool ConsoleCredentialsPrompt::askServerCredentials(const QString &, QString *user,
                                                    QString *password)
{
    return ask(user, password);
}

// Words are separated by blanks, so an empty name means the input ended.
bool ConsoleCredentialsPrompt::ask(QString *user, QString *password)
{
    ConsoleReader console(m_in, m_out);
    const QByteArray name = console.ask("Username: ");
    QByteArray secret = console.askHidden("Password: ");

    *user = QString::fromUtf8(name);
    *password = QString::fromUtf8(secret);
    secret.fill('\0');
    return !user->isEmpty();
}

} // namespace Tavlo
