#pragma once

#include <tinyxml.h>

#include <QByteArray>
#include <QString>

namespace Wexel {
namespace TinyXMLQt {

// Loads a document from a path given as a QString; a file that cannot be
// opened sets the document's opening error.
bool loadFile(TiXmlDocument &document, const QString &path, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Parses markup from outside. The parser steps over some constructs, and
// over a UTF-8 sequence by the length its first byte announces, without
// looking for the end of the text: the markup is handed over with a tail of
// NULs, and markup that is not valid UTF-8 is read byte by byte (valid
// markup with the given encoding).
void parse(TiXmlDocument &document, const QByteArray &markup, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// How deeply the elements of markup nest, for refusing markup that would
// take the recursive parser too deep before it is parsed.
int elementDepth(const QByteArray &markup);

} // namespace TinyXMLQt
} // namespace Wexel
