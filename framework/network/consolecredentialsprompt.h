#ifndef TAVLO_CONSOLECREDENTIALSPROMPT_H
#define TAVLO_CONSOLECREDENTIALSPROMPT_H

#include "consolereader.h"
#include "credentialsprompt.h"

#include <cstdio>

namespace Tavlo {

// Asks on the terminal: "Username: ", then "Password: " typed without echo.
// A question that gets no word before the end of input is not answered.
class ConsoleCredentialsPrompt : public CredentialsPrompt
{
public:
    explicit ConsoleCredentialsPrompt(std::FILE *in = stdin, std::FILE *out = stdout);

    bool askProxyCredentials(const QNetworkProxy &proxy, QString *user,
                             QString *password) override;
    bool askServerCredentials(const QString &message, QString *user,
                              QString *password) override;

    // One whitespace-delimited word of at most MaxWordLength bytes, as UTF-8.
    static constexpr int MaxWordLength = ConsoleReader::MaxWordLength;

private:
    bool ask(QString *user, QString *password);

    std::FILE *m_in;
    std::FILE *m_out;
};

} // namespace Tavlo

#endif // TAVLO_CONSOLECREDENTIALSPROMPT_H
