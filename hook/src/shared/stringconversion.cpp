#include "stringconversion.h"

#include <cstdio>
#include <vector>

#include <iconv.h>

namespace Wexel {

std::string locale_codeset()
{
    return std::string();
}

std::string mbs2mbs(const std::string &text, const std::string &from, const std::string &to)
{
    if (text.empty())
        return std::string();
    iconv_t converter = ::iconv_open(to.c_str(), from.c_str());
    if (converter == iconv_t(-1)) {
        std::perror("iconv_open");
        return std::string();
    }
    std::vector<char> output(text.size() * 4);
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char *out = output.data();
    size_t outLeft = output.size();
    const size_t rc = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (rc == size_t(-1) || inLeft != 0) {
        std::perror("iconv");
        return std::string();
    }
    return std::string(output.data(), output.size() - outLeft);
}

std::string utf8ToLocal8Bit(const std::string &text)
{
    return mbs2mbs(text, "UTF-8", locale_codeset());
}

std::string local8BitToUTF8(const std::string &text)
{
    return mbs2mbs(text, locale_codeset(), "UTF-8");
}

} // namespace Wexel
