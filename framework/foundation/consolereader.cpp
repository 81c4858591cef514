#include "consolereader.h"

#include <termios.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// Turns terminal echo off for its lifetime and restores the terminal on every
// way out. Does nothing when the input is no terminal.
class EchoOffGuard
{
public:
    explicit EchoOffGuard(int fd)
        : m_fd(fd)
    {
        if (fd < 0 || !isatty(fd) || tcgetattr(fd, &m_saved) != 0)
            return;
        termios silent = m_saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(fd, TCSANOW, &silent) == 0;
    }
    ~EchoOffGuard()
    {
        if (m_active)
            tcsetattr(m_fd, TCSANOW, &m_saved);
    }
    EchoOffGuard(const EchoOffGuard &) = delete;
    EchoOffGuard &operator=(const EchoOffGuard &) = delete;

private:
    int m_fd;
    termios m_saved {};
    bool m_active = false;
};

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

ConsoleReader::ConsoleReader(std::FILE *in, std::FILE *out)
    : m_in(in)
    , m_out(out)
{
}

QByteArray ConsoleReader::ask(const QByteArray &prompt)
{
    write(prompt.constData());
    return readWord();
}

QByteArray ConsoleReader::askHidden(const QByteArray &prompt)
{
    QByteArray word;
    {
        // Echo goes off before the prompt shows, so that nothing typed at
        // the prompt is echoed.
        EchoOffGuard echoOff(fileno(m_in));
        write(prompt.constData());
        word = readWord();
        while (m_last != EOF && m_last != '\n')
            m_last = std::fgetc(m_in);
    }
    write("\n");
    return word;
}

void ConsoleReader::write(const char *text)
{
    std::fputs(text, m_out);
    std::fflush(m_out);
}

QByteArray ConsoleReader::readLine(std::FILE *input, int maxLength)
{
    int c = std::fgetc(input);
    if (c == EOF)
        return QByteArray();
    QByteArray line("");
    while (c != EOF && c != '\n') {
        if (line.size() < maxLength)
            line.append(char(c));
        c = std::fgetc(input);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The character that ended the word is kept in m_last.
QByteArray ConsoleReader::readWord()
{
    int c = std::fgetc(m_in);
    while (c != EOF && isBlank(c))
        c = std::fgetc(m_in);
    QByteArray word;
    while (c != EOF && !isBlank(c)) {
        if (word.size() < MaxWordLength)
            word.append(char(c));
        c = std::fgetc(m_in);
    }
    m_last = c;
    return word;
}

} // namespace Tavlo
