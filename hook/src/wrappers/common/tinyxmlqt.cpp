#include "tinyxmlqt.h"

#include <QFile>

#include <algorithm>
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
        } else if (rest.startsWith("<?")) {
            i = past(i + 2, "?>");
        } else if (rest.startsWith("<!")) {
            i = past(i + 2, ">");
        } else if (rest.startsWith("</")) {
            // A stray close gives no credit for later opens.
            depth = std::max(0, depth - 1);
            i = past(i + 2, ">");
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
