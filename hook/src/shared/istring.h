#pragma once

#include <cstring>

namespace Wexel {

// The extensions' string: owns NUL-terminated UTF-8 bytes.
class IString
{
public:
    IString() = default;
    IString(const IString &other) { assign(other.m_bytes); }
    IString &operator=(const IString &other)
    {
        if (this != &other)
            assign(other.m_bytes);
        return *this;
    }
    ~IString() { delete[] m_bytes; }

    static IString fromUtf8(const char *bytes)
    {
        IString s;
        s.assign(bytes);
        return s;
    }
    const char *utf8() const { return m_bytes ? m_bytes : ""; }

private:
    void assign(const char *bytes)
    {
        char *copy = nullptr;
        if (bytes) {
            const size_t n = std::strlen(bytes);
            copy = new char[n + 1];
            std::memcpy(copy, bytes, n + 1);
        }
        delete[] m_bytes;
        m_bytes = copy;
    }

    char *m_bytes = nullptr;
};

} // namespace Wexel
