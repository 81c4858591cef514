#include "tinyxmlqt.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Wexel {
namespace TinyXMLQt {

bool loadFile(TiXmlDocument &document, const QString &path, TiXmlEncoding encoding)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    const bool loaded = document.LoadFile(file, encoding);
    std::fclose(file);
    return loaded;
}

void parse(TiXmlDocument &document, const QByteArray &markup, TiXmlEncoding encoding)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)decoder.decode(markup);
    // Some constructs are skipped by a fixed count of bytes without a look
    // for the end of the text on the way: a tail of NULs stops the parser
    // inside the buffer.
    constexpr qsizetype guard = 64;
    QByteArray padded = markup;
    padded.append(guard, '\0');
    document.Parse(padded.constData(), nullptr, decoder.hasError() ? TIXML_ENCODING_LEGACY : encoding);
}

namespace {
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c));
}

// What the parser takes for the first letter of a name: any byte above 126
// counts as a letter.
bool startsName(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || c == '_' || std::isalpha(u);
}

bool startsWithWord(const QByteArray &markup, qsizetype at, const char *word)
{
    return markup.mid(at, qsizetype(qstrlen(word))).compare(word, Qt::CaseInsensitive) == 0;
}

// Where an "<?xml" declaration ends as the parser reads it: quotes count
// only in the values of version, encoding and standalone. -1 where the
// parser gives up, reading nothing after it.
qsizetype declarationEnd(const QByteArray &markup, qsizetype i)
{
    const qsizetype n = markup.size();
    qsizetype j = i + 5;
    while (j < n) {
        if (markup.at(j) == '>')
            return j + 1;
        while (j < n && isSpace(markup.at(j)))
            ++j;
        if (!startsWithWord(markup, j, "version") && !startsWithWord(markup, j, "encoding")
            && !startsWithWord(markup, j, "standalone")) {
            while (j < n && markup.at(j) != '>' && !isSpace(markup.at(j)))
                ++j;
            continue;
        }
        while (j < n && (std::isalnum(static_cast<unsigned char>(markup.at(j))) || startsName(markup.at(j))
                         || markup.at(j) == '-' || markup.at(j) == '.' || markup.at(j) == ':'))
            ++j;
        while (j < n && isSpace(markup.at(j)))
            ++j;
        if (j >= n || markup.at(j) != '=')
            return -1;
        ++j;
        while (j < n && isSpace(markup.at(j)))
            ++j;
        if (j >= n)
            return -1;
        const char quote = markup.at(j);
        if (quote == '\'' || quote == '"') {
            const qsizetype close = markup.indexOf(quote, j + 1);
            if (close < 0)
                return -1;
            j = close + 1;
            continue;
        }
        for (; j < n && !isSpace(markup.at(j)) && markup.at(j) != '/' && markup.at(j) != '>'; ++j) {
            if (markup.at(j) == '\'' || markup.at(j) == '"')
                return -1;
        }
    }
    return -1;
}
}

// Byte by byte as the parser reads markup that is not UTF-8: each construct
// ends where the parser ends it, so that nothing it nests is missed.
int elementDepth(const QByteArray &markup)
{
    const qsizetype n = markup.size();
    // Where the next occurrence of marker ends, or the end of the text.
    const auto past = [&](qsizetype from, const char *marker) {
        const qsizetype at = markup.indexOf(marker, from);
        return at < 0 ? n : at + qsizetype(qstrlen(marker));
    };
    int depth = 0;
    int deepest = 0;
    qsizetype i = 0;
    while (i < n) {
        if (markup.at(i) != '<') {
            ++i;
            continue;
        }
        const QByteArray rest = markup.mid(i, 9);
        if (rest.startsWith("<!--")) {
            i = past(i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (startsWithWord(markup, i, "<?xml")) {
            i = declarationEnd(markup, i);
            if (i < 0)
                break;
        } else if (rest.startsWith("</")) {
            // A stray close gives no credit for later opens.
            depth = std::max(0, depth - 1);
            i = past(i + 2, ">");
        } else if (i + 1 >= n || !startsName(markup.at(i + 1))) {
            // Anything else that is no element ends at the first '>'.
            i = past(i + 1, ">");
        } else {
            qsizetype j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                const char c = markup.at(j);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n || markup.at(j - 1) != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
}

} // namespace TinyXMLQt
} // namespace Wexel
