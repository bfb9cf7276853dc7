#include "mapobjects/Strings.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

// ---------------------------------------------------------------------------------------------
// Latin-1 <-> UTF-8
// ---------------------------------------------------------------------------------------------
std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        if ((u & 0xE0) == 0xC0) { len = 2; cp = u & 0x1F; }
        else if ((u & 0xF0) == 0xE0) { len = 3; cp = u & 0x0F; }
        else if ((u & 0xF8) == 0xF0) { len = 4; cp = u & 0x07; }
        bool ok = len != 0 && i + len <= utf8.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
        i += len;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Streams and lines
// ---------------------------------------------------------------------------------------------
bool ReadTextLine(std::istream& stream, std::string& line, std::size_t size)
{
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(size, 4096));
    bool fits = true;
    for (;;) {
        if (bytes.size() >= size) {
            fits = false;
            break;
        }
        const int c = stream.get();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\r' || c == '\n') {
            // Skip empty lines and the leading blanks of the next line; give back the first
            // other character so that it starts the next line.
            for (;;) {
                const int d = stream.peek();
                if (d == ' ' || d == '\r' || d == '\n' || d == '\t' || d == 8) stream.get();
                else break;
            }
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    // Reaching the end is not a stream failure for our callers: the next call sees the end.
    if (stream.eof()) stream.clear(std::ios::eofbit);
    line = Latin1ToUtf8(bytes);
    return fits;
}

bool WriteText(std::ostream& stream, std::string_view text)
{
    const std::string bytes = Utf8ToLatin1(text);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}

bool WriteTextLine(std::ostream& stream, std::string_view text)
{
    WriteText(stream, text);
    return WriteLineEnd(stream);
}

bool WriteLineEnd(std::ostream& stream)
{
    stream.write("\r\n", 2);
    return true;
}

bool WriteStreamString(std::ostream& stream, std::string_view text)
{
    std::string bytes = Utf8ToLatin1(text);
    // Longer texts could not be read back: the reader refuses lengths above 2059.
    if (bytes.size() > MaxStreamStringLength) bytes.resize(MaxStreamStringLength);
    const auto n = static_cast<std::uint32_t>(bytes.size() + 1);
    const char len[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                         static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    stream.write(len, 4);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.put('\0');
    return static_cast<bool>(stream);
}

bool ReadStreamString(std::istream& stream, std::string& text)
{
    unsigned char len[4];
    if (!stream.read(reinterpret_cast<char*>(len), 4)) return false;
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(len[0]) |
                                                     (static_cast<std::uint32_t>(len[1]) << 8) |
                                                     (static_cast<std::uint32_t>(len[2]) << 16) |
                                                     (static_cast<std::uint32_t>(len[3]) << 24));
    if (n < 1 || n > static_cast<std::int32_t>(MaxStreamStringLength) + 1) return false;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (!stream.read(bytes.data(), n)) return false;
    const auto nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    text = Latin1ToUtf8(bytes);
    return true;
}
