#ifndef WEXEL_STRINGCONVERSION_H
#define WEXEL_STRINGCONVERSION_H

#include <string>

namespace Wexel {

// The empty name, which iconv takes as the current locale's encoding.
std::string locale_codeset();
// Converts with iconv; empty when the text is empty or does not convert whole.
std::string mbs2mbs(const std::string &text, const std::string &from, const std::string &to);
std::string utf8ToLocal8Bit(const std::string &text);
std::string local8BitToUTF8(const std::string &text);

} // namespace Wexel

#endif // WEXEL_STRINGCONVERSION_H
