#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Wexel {

// A Latin-1 C string someone else owns.
class ILatin1String
{
public:
    explicit ILatin1String(const char *text) : m_text(text) {}
    const char *latin1() const { return m_text; }

private:
    const char *m_text;
};

// The extensions' string: owns NUL-terminated UTF-8 bytes.
class IString
{
public:
    IString() = default;
    // The bytes are kept as they are.
    IString(const char *bytes) { assign(bytes); }
    IString(const ILatin1String &text) { assign(text.latin1()); }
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
    bool operator==(const IString &other) const { return std::strcmp(utf8(), other.utf8()) == 0; }
    bool operator!=(const IString &other) const { return !(*this == other); }

    static IString fromBool(bool value) { return IString(value ? "true" : "false"); }
    static IString fromInt(int value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        return IString(text);
    }
    // The leading decimal number, 0 without one.
    int toInt() const { return std::atoi(utf8()); }
    // Byte by byte, as the C library lowers them.
    IString toLower() const
    {
        IString lower(*this);
        if (lower.m_bytes) {
            for (char *c = lower.m_bytes; *c; ++c)
                *c = char(std::tolower(static_cast<unsigned char>(*c)));
        }
        return lower;
    }
    // False for "", "0" and any case of "false".
    bool toBool() const
    {
        const char *text = utf8();
        return *text && std::strcmp(text, "0") != 0 && std::strcmp(toLower().utf8(), "false") != 0;
    }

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
