// The text helpers that meet outside text: the line reader, the number tests, the field splitters, the
// Latin-1 conversion and the stored-string reader. Checks what they promise each other: a number that
// passes the test parses (unless out of range), an integer is a number, Latin-1 survives a round trip
// through UTF-8, and the line reader never gives more characters than asked for.
#include "mapobjects/Strings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A broken promise aborts with its line, so that the fuzzer keeps the input.
#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzTextHelpers.cpp:%d: %s\n", __LINE__, #condition);                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string_view text(input);

    if (IsValidInteger(text))
        Check(IsValidNumber(text));
    const std::optional<double> number = ParseNumber(text);
    if (number.has_value())
        Check(IsValidNumber(text));
    IsNumericLine(text, "-9999");
    IsStabilityClassToken(text);

    std::vector<std::string> fields;
    SplitFieldsByChar(text, fields);
    for (const std::string& field : fields)
        Check(field.size() <= size);
    if (size > 0)
        SplitFieldsByChar(text.substr(1), fields, static_cast<char>(data[0]));
    if (size >= 5)
        SplitFields(text.substr(5), fields, {input[0], input[1], input[2], input[3], input[4]});

    Check(Utf8ToLatin1(Latin1ToUtf8(text)) == input);
    Utf8ToLatin1(text);

    {
        std::istringstream lines(input, std::ios::binary);
        const std::size_t limit = size > 0 ? 1 + data[0] % 64 : 1;
        std::string line;
        for (int i = 0; i < 1000 && lines.peek() != std::char_traits<char>::eof(); ++i) {
            ReadTextLine(lines, line, limit);
            Check(Utf8ToLatin1(line).size() <= limit); // characters, not UTF-8 bytes
        }
    }
    {
        std::istringstream stored(input, std::ios::binary);
        std::string value;
        while (ReadStreamString(stored, value))
            Check(value.size() <= 2 * size);
    }
    NormalizePath(text);
    ExtractDirectory(text);
    return 0;
}
