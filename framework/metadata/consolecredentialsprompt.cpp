#include "consolecredentialsprompt.h"

#include <QtCore/QByteArray>

#include <termios.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// Turns terminal echo off for its lifetime; restores the terminal on every
// way out. Does nothing when the input is no terminal.
class EchoOff
{
public:
    explicit EchoOff(int fd)
        : m_fd(fd)
    {
        if (!isatty(fd) || tcgetattr(fd, &m_saved) != 0)
            return;
        termios silent = m_saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(fd, TCSANOW, &silent) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(m_fd, TCSANOW, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_fd;
    termios m_saved {};
    bool m_active = false;
};

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads one word; the character that ended it is returned through last.
QByteArray readWord(std::FILE *in, int *last)
{
    int c = std::fgetc(in);
    while (c != EOF && isBlank(c))
        c = std::fgetc(in);
    QByteArray word;
    while (c != EOF && !isBlank(c)) {
        if (word.size() < ConsoleCredentialsPrompt::MaxWordLength)
            word.append(char(c));
        c = std::fgetc(in);
    }
    *last = c;
    return word;
}

} // namespace

ConsoleCredentialsPrompt::ConsoleCredentialsPrompt(std::FILE *in, std::FILE *out)
    : m_in(in)
    , m_out(out)
{
}

bool ConsoleCredentialsPrompt::askProxyCredentials(const QNetworkProxy &, QString *user,
                                                   QString *password)
{
    int last = EOF;
    std::fputs("Username: ", m_out);
    std::fflush(m_out);
    const QByteArray name = readWord(m_in, &last);

    QByteArray secret;
    {
        // Echo goes off before the prompt shows, so that nothing typed at
        // the prompt is echoed.
        EchoOff echoOff(fileno(m_in));
        std::fputs("Password: ", m_out);
        std::fflush(m_out);
        secret = readWord(m_in, &last);
        while (last != EOF && last != '\n')
            last = std::fgetc(m_in);
    }
    std::fputs("\n", m_out);
    std::fflush(m_out);

    *user = QString::fromUtf8(name);
    *password = QString::fromUtf8(secret);
    secret.fill('\0');
    return true;
}

} // namespace Tavlo
