#ifndef TAVLO_CONSOLEREADER_H
#define TAVLO_CONSOLEREADER_H

#include <QtCore/QByteArray>

#include <cstdio>

namespace Tavlo {

// Asks questions on a console and reads the answers as white-space delimited
// words; secret answers are typed without echo.
class ConsoleReader
{
public:
    // Longer words are cut to this many bytes.
    static constexpr int MaxWordLength = 4096;

    explicit ConsoleReader(std::FILE *in = stdin, std::FILE *out = stdout);

    // Shows prompt and returns the next word.
    QByteArray ask(const QByteArray &prompt);
    // One line without its end, cut to maxLength bytes; a null array at the
    // end of input.
    static QByteArray readLine(std::FILE *input, int maxLength);

    // The same without echo; the rest of the answer's line is dropped and a
    // line break written once echo is back.
    QByteArray askHidden(const QByteArray &prompt);

private:
    void write(const char *text);
    QByteArray readWord();

    std::FILE *m_in;
    std::FILE *m_out;
    int m_last = EOF;
};

} // namespace Tavlo

#endif // TAVLO_CONSOLEREADER_H
