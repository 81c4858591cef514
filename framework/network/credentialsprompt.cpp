#include "credentialsprompt.h"

#include <atomic>

namespace Tavlo {

namespace {
std::atomic<CredentialsPrompt *> s_dialogPrompt { nullptr };
}

bool CredentialsPrompt::askServerCredentials(const QString &, QString *, QString *)
{
    return false;
}

void CredentialsPrompt::setDialogPrompt(CredentialsPrompt *prompt)
{
    s_dialogPrompt = prompt;
}

CredentialsPrompt *CredentialsPrompt::dialogPrompt()
{
    return s_dialogPrompt;
}

} // namespace Tavlo
