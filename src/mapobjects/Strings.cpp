/*
 * Turns text into fields, numbers and file records, and turns numbers back into short display
 * text. IsValidNumber is the gate for parsing: ReadNumber converts nothing that it refuses, and
 * ParseNumber and IsValidInteger build on the same test. Number output runs from the Format
 * functions through a pattern and a decimal digit string, so rounding happens on decimal digits
 * and not on the binary value. Text is held as UTF-8 in memory and written as Latin-1, while
 * reading a line accepts either encoding. The remaining functions shorten names to a length or a
 * pixel width and look up files and folders. The functions share no state; what they keep between
 * calls lies in the caller's streams and strings.
 */
#include "mapobjects/Strings.h"

#include <QFontMetrics>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <fnmatch.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <system_error>

// ---------------------------------------------------------------------------------------------
// Field splitting
// ---------------------------------------------------------------------------------------------
namespace {

// Cuts blanks and control bytes (below 33) from both ends. The result is a view into the caller's
// text, so it must not outlive that text. The cast to unsigned keeps bytes from 0x80 up, which
// would be negative in a signed char, from counting as controls.
std::string_view TrimControls(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) < 33)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) < 33)
        --e;
    return text.substr(b, e - b);
}

// A field is stored only when a delimiter is met after it, so the last field needs one too: the
// terminator, or the appended blanks where a blank is a delimiter. Splitting "a,,b" at commas
// gives "a" and "b", because a run of delimiters counts as one. A delimiter at the very start
// still yields an empty first field.
template <typename IsDelimiter>
void SplitAt(std::string_view trimmed, char terminator, IsDelimiter isDelimiter, std::vector<std::string>& fields)
{
    std::string line(trimmed);
    if (terminator != 0)
        line.push_back(terminator);
    // With another delimiter set these blanks follow the terminator and form no field, since no
    // delimiter comes after them.
    line.append(5, ' ');
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (!isDelimiter(line[i])) {
            ++i;
            continue;
        }
        std::string field = line.substr(start, i - start);
        // Stray NULs carry nothing: drop them from the field.
        std::erase(field, '\0');
        fields.push_back(std::move(field));
        // Skips the whole run before the next field starts; without this, each repeated delimiter
        // would add an empty field.
        while (i < line.size() && isDelimiter(line[i]))
            ++i;
        start = i;
    }
}

} // namespace

// A delimiter of 0 selects the usual set of blank, tab, colon, comma and semicolon. With a single
// delimiter, blanks inside the text stay in the fields: "a; b" split at ';' gives "a" and " b".
// Blank text leaves the list empty and still returns true.
bool SplitFieldsByChar(std::string_view text, std::vector<std::string>& fields, char delimiter)
{
    fields.clear();
    const std::string_view trimmed = TrimControls(text);
    if (trimmed.empty())
        return true;
    if (delimiter == 0) {
        SplitAt(
            trimmed, 0, [](char c) { return c == ' ' || c == '\t' || c == ':' || c == ',' || c == ';'; }, fields);
    } else {
        SplitAt(
            trimmed, delimiter, [delimiter](char c) { return c == delimiter; }, fields);
    }
    return true;
}

// Slots holding 0 in the array are unused. If all of them are 0, nothing can end a field and the
// list stays empty.
bool SplitFields(std::string_view text, std::vector<std::string>& fields, const std::array<char, 5>& delimiters)
{
    fields.clear();
    const std::string_view trimmed = TrimControls(text);
    if (trimmed.empty())
        return true;
    // The first delimiter in use closes the last field; which one is taken makes no difference, as
    // each ends a field in the same way.
    char terminator = 0;
    for (char d : delimiters)
        if (d != 0) {
            terminator = d;
            break;
        }
    SplitAt(
        trimmed, terminator,
        [&delimiters](char c) {
            return c != 0 && std::find(delimiters.begin(), delimiters.end(), c) != delimiters.end();
        },
        fields);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Number tests
// ---------------------------------------------------------------------------------------------
namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsClassLetter(char c)
{
    return c == 'N' || (c >= 'A' && c <= 'G');
}
bool IsTokenSeparator(char c)
{
    return c == ',' || c == '\t' || c == ' ' || c == ';' || c == ':' || c == '\r' || c == '\n';
}
} // namespace

// Accepts a token in the shapes that IsNumericLine cuts out: "N" alone, a two-letter class, a
// class letter with a separator after it ("A,"), or a class letter in the middle of three
// characters with a separator behind it (" A,"). The first of three characters is not tested.
bool IsStabilityClassToken(std::string_view token)
{
    switch (token.size()) {
    case 1: return token[0] == 'N';
    case 2:
        if (token == "VS" || token == "VU" || token == "MS" || token == "MU" || token == "SS" || token == "SU")
            return true;
        return IsClassLetter(token[0]) && IsTokenSeparator(token[1]);
    case 3: return IsTokenSeparator(token[2]) && IsClassLetter(token[1]);
    default: return false;
    }
}

// Tells whether a line holds only numbers, separators, stability classes and the marker. It checks
// characters and their neighbours, not whole numbers, so a field that passes still has to go
// through ReadNumber before its value is used.
bool IsNumericLine(std::string_view text, std::string_view marker)
{
    const std::string_view s = TrimControls(text);
    const std::size_t n = s.size();
    if (n == 0)
        return false;
    bool result = true;
    std::size_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (IsDigit(c) || c == ' ' || c == '.' || c == '-' || c == '+' || c == ',' || c == '\t' || c == ':' ||
            c == ';' || c == '*') {
            ++i;
        } else if (c >= 'A' && c <= 'G') {
            // A stability class letter: the token is the letter with its neighbours.
            std::string token;
            if (i == 0) {
                // At the start of the line a blank stands in for the missing left neighbour, so "A
                // 1" is tested as " A ".
                token = std::string(" ") + c;
                if (n > 1)
                    token += s[1];
            } else if (i == n - 1) {
                token = std::string(1, s[i - 1]) + c + ' ';
            } else {
                token = std::string(1, s[i - 1]) + c + s[i + 1];
            }
            if (!IsStabilityClassToken(token))
                return false;
            // Steps over the letter and the separator just tested behind it. A capital E also
            // lands in this branch, so "1E5" is refused here, while "1e5" goes through the
            // exponent branch below.
            i += 2;
        } else if (c == 'e') {
            // An exponent letter needs a neighbour on both sides; this test also keeps the two
            // reads below inside the text.
            if (i == 0 || i == n - 1)
                return false;
            const char before = s[i - 1];
            const char after = s[i + 1];
            if (!IsDigit(before) && before != '.')
                result = false;
            if (!IsDigit(after) && after != '+' && after != '-')
                result = false;
            ++i;
        } else if (c == 'V' || c == 'M' || c == 'S' || c == 'U' || c == 'N') {
            // At the end of the line substr gives a single character, which passes only for "N".
            // The letters V, M, S and U need their partner.
            if (!IsStabilityClassToken(s.substr(i, 2)))
                return false;
            i += 2;
        } else {
            if (marker.empty() || c != marker[0])
                return false;
            // Only the marker's first character is compared; the rest of its length and one
            // character behind it are then skipped unread.
            i += marker.size() + 1;
        }
    }
    return result;
}

// Checks the form of a number without converting it. Trimming serves only the test for blank text:
// the loop below runs over the text as given, so a number with a blank before or after it is
// refused.
bool IsValidNumber(std::string_view text)
{
    if (TrimControls(text).empty())
        return false;
    if (text[0] == 'E')
        return false;
    // Works on a copy whose first capital E is made small. A second exponent letter in either case
    // is still counted, and refused further down.
    std::string t(text);
    const auto firstUpper = t.find('E');
    if (firstUpper != std::string::npos)
        t[firstUpper] = 'e';

    int points = 0, minuses = 0, pluses = 0, exponents = 0;
    std::size_t pointPos = std::string::npos, expPos = std::string::npos;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (IsDigit(c))
            continue;
        switch (c) {
        case '.':
            ++points;
            pointPos = i;
            break;
        case '-': ++minuses; break;
        case '+': ++pluses; break;
        case 'e':
        case 'E':
            ++exponents;
            expPos = i;
            break;
        default: return false;
        }
    }
    if (points > 1 || minuses > 2 || pluses > 2 || exponents > 1)
        return false;
    // The exponent must be whole: "1e2.5" is refused because the point comes after the letter.
    if (points == 1 && exponents == 1 && expPos < pointPos)
        return false;

    const auto afterExponentIs = [&](char sign) {
        return exponents == 1 && expPos + 1 < t.size() && t[expPos + 1] == sign;
    };
    // A sign may stand in two places, at the very front or directly behind the exponent letter.
    // Two equal signs must fill both, as in "-1e-5"; a single one may take either.
    const auto signsPlaced = [&](char sign, int count) {
        if (count == 2)
            return t[0] == sign && afterExponentIs(sign);
        if (count == 1) {
            const auto pos = t.find(sign);
            return pos == 0 || (exponents == 1 && pos == expPos + 1);
        }
        return true;
    };
    if (!signsPlaced('-', minuses) || !signsPlaced('+', pluses))
        return false;
    // Where both signs occur, one must lead and the other follow the exponent letter, as in
    // "+1e-5" or "-1e+5".
    if (minuses > 0 && pluses > 0) {
        const bool plusThenMinus = t[0] == '+' && afterExponentIs('-');
        const bool minusThenPlus = t[0] == '-' && afterExponentIs('+');
        if (!plusThenMinus && !minusThenPlus)
            return false;
    }

    // A number needs a digit in its mantissa, and an exponent letter needs digits after it.
    const std::string_view mantissa = std::string_view(t).substr(0, expPos);
    if (std::none_of(mantissa.begin(), mantissa.end(), IsDigit))
        return false;
    if (exponents == 1) {
        const std::string_view exponent = std::string_view(t).substr(expPos + 1);
        if (std::none_of(exponent.begin(), exponent.end(), IsDigit))
            return false;
    }
    return true;
}

// A leading sign passes, as in "+7", but a decimal point fails even where the value is whole, as
// in "5.0".
bool IsValidInteger(std::string_view text)
{
    return IsValidNumber(text) && text.find('E') == std::string_view::npos && text.find('.') == std::string_view::npos;
}

namespace {

// The power of ten of a number's first significant digit ("123.4" 2, "0.05e-3" -5), for a text that
// passes IsValidNumber and has a digit other than 0; saturated far beyond the range of a double.
long long DecimalMagnitude(std::string_view text)
{
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // The limit is applied after each digit, so an exponent of any length cannot overflow the
        // sum.
        for (const char c : digits)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000);
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_of("123456789");
    const long long position = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    // For "123.4" the point is at 3 and the first digit at 0, giving 3 - 0 - 1 = 2. For "0.05e-3"
    // they are at 1 and 3, giving 1 - 3 = -2, and with the exponent -5.
    const auto at = static_cast<long long>(first);
    // Digits before the point count down from it; those after it count below it.
    return exponent + (at < position ? position - at - 1 : position - at);
}

} // namespace

// Separates text that is no number from a number that no double can hold. Text that fails
// IsValidNumber returns the reading as it was constructed.
TNumberReading ReadNumber(std::string_view text)
{
    TNumberReading reading;
    if (!IsValidNumber(text))
        return reading;
    // from_chars takes no leading plus sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    // from_chars does not depend on the locale, so the decimal separator is a point on every
    // system. Success also requires that it used the text to its end.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), reading.Value);
    if (ec == std::errc() && ptr == text.data() + text.size()) {
        reading.Fault = TNumberFault::None;
    } else if (ec == std::errc::result_out_of_range) {
        // Too large for a double, or so small that its nearest double is zero.
        if (DecimalMagnitude(text) > 0) {
            // from_chars reports the same error for both ends of the range, so the magnitude
            // decides: "1e999" has 999 and is too large.
            reading.Fault = TNumberFault::OutOfRange;
        } else {
            // "1e-400" has magnitude -400 and is taken as a plain zero, not as a fault.
            reading.Value = 0.0;
            reading.Fault = TNumberFault::None;
        }
    }
    return reading;
}

namespace {

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx; every other byte
// starts a character.
bool ContinuesACharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The control character that starts at `at` (C0, DEL, or a C1 character's two bytes), if one does.
std::optional<char32_t> ControlCharacterAt(std::string_view utf8, std::size_t at)
{
    // For a C1 character the second byte equals the code point, so the bytes C2 85 give U+0085
    // without further decoding.
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x20 || byte == 0x7F)
        return byte;
    if (byte == 0xC2 && at + 1 < utf8.size()) {
        const auto next = static_cast<unsigned char>(utf8[at + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return next;
    }
    return std::nullopt;
}

} // namespace

// Stepping byte by byte is enough: a continuation byte lies between 0x80 and 0xBF and so cannot be
// mistaken for the start of a control character.
std::optional<char32_t> FirstControlCharacter(std::string_view utf8)
{
    for (std::size_t at = 0; at < utf8.size(); ++at)
        if (const std::optional<char32_t> control = ControlCharacterAt(utf8, at))
            return control;
    return std::nullopt;
}

// Builds the digits from the lowest up and pads to four: a tab gives "U+0009", while a larger code
// such as 0x1F600 keeps its five digits.
std::string CharacterCode(char32_t character)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t rest = character; rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), hex[rest & 0xF]);
    return "U+" + digits;
}

std::string ControlsAsQuestionMarks(std::string_view utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (const std::optional<char32_t> control = ControlCharacterAt(utf8, at)) {
            shown.push_back('?');
            // A C1 character takes two bytes, so its second one is skipped and one character gives
            // one question mark.
            at += *control >= 0x80 ? 1 : 0;
        } else {
            shown.push_back(utf8[at]);
        }
    }
    return shown;
}

// Counts the bytes that start a character, so an accented letter stored in two bytes counts once.
std::size_t CharacterCount(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !ContinuesACharacter(c); }));
}

// Shortens text for quoting in a message. Seventy characters come back as the first 64 followed by
// "... (70 characters)"; a text of 64 or fewer keeps its length.
std::string QuotedExcerpt(std::string_view text)
{
    constexpr std::size_t shown = 64;
    // Cut before the first character past the 64th, never inside one.
    std::size_t characters = 0;
    std::size_t cut = text.size();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (ContinuesACharacter(text[at]))
            continue;
        // The count equals the limit just once, at the start of the 65th character. The loop runs
        // on after that because the total is needed for the note at the end.
        if (characters == shown)
            cut = at;
        ++characters;
    }
    std::string excerpt = ControlsAsQuestionMarks(text.substr(0, cut));
    if (characters > shown)
        excerpt += "... (" + std::to_string(characters) + " characters)";
    return excerpt;
}

// The phrases are predicates, meant to follow the text or the name of the value at fault.
std::string NumberFaultText(TNumberFault fault)
{
    switch (fault) {
    case TNumberFault::None: return {};
    case TNumberFault::OutOfRange: return "is beyond the range of numbers";
    default: return "is not a number";
    }
}

// Only the ASCII letters are matched without regard to case; other bytes must be equal. The result
// is a byte offset, and an empty part is found at 0 even in an empty text.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto at = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                [&lower](char a, char b) { return lower(a) == lower(b); });
    return at == text.end() && !part.empty() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

std::optional<double> ParseNumber(std::string_view text)
{
    const TNumberReading reading = ReadNumber(text);
    return reading ? std::optional<double>(reading.Value) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------------------------
namespace {

// What a pattern such as "###0.0#" asks for: at least one digit before the point, four places
// there, and one to two digits after it.
struct TNumberPattern
{
    int minIntDigits = 1; // '0' placeholders before the point
    int intPlaces = 1; // all placeholders before the point (the mantissa width in scientific)
    int minFracDigits = 0;
    int maxFracDigits = 0;
    bool scientific = false;
    bool exponentSign = false; // "e+": the exponent's sign is always written
};

TNumberPattern ParsePattern(std::string_view pattern)
{
    // Counting starts from zero and not from the member defaults, which would add one place to
    // every pattern.
    TNumberPattern p{0, 0, 0, 0, false, false};
    bool afterPoint = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '.')
            afterPoint = true;
        else if (c == 'e' || c == 'E') {
            p.scientific = true;
            // With "e-" only a negative exponent shows its sign; with "e+" a positive one shows it
            // as well.
            p.exponentSign = i + 1 < pattern.size() && pattern[i + 1] == '+';
            break;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++p.maxFracDigits;
                // The position of the last '0' sets the minimum, so a '#' that stands before a '0'
                // is required too.
                if (c == '0')
                    p.minFracDigits = p.maxFracDigits;
            } else {
                ++p.intPlaces;
                if (c == '0')
                    ++p.minIntDigits;
            }
        }
    }
    // A fixed number shows at least one digit before the point, so "#.0" writes 0.5 as "0.5" and
    // not as ".5".
    p.minIntDigits = std::max(p.minIntDigits, p.scientific ? 0 : 1);
    p.intPlaces = std::max(p.intPlaces, 1);
    return p;
}

// The shortest decimal digits that read back as a positive finite double: value = d0.d1d2... x
// 10^exponent. Rounding works on these, so that a value typed or read as 2.675 shows as 2.68 and not
// as the 2.67 of its binary expansion just below the half.
struct TDecimal
{
    std::string digits;
    int exponent = 0;
};

// Splits the scientific form into digits and exponent: 1500 is printed as "1.5e+03" and becomes
// "15" with exponent 3. The value must be above zero and finite, since the text of an infinity has
// no exponent to find.
TDecimal ShortestDecimal(double a)
{
    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double, which is what the decimal rounding relies on.
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = text.find('e');
    TDecimal d;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    d.exponent = exponent;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; the result has
// exactly `keep` digits (or keep + 1 after a carry, with the exponent raised) or is zero.
TDecimal RoundDigits(const TDecimal& d, int keep)
{
    // With no digit to keep, the value lies just below the rounding place and can still round up
    // to one unit: 0.7 without a fraction becomes 1, and 0.4 becomes 0. With a negative count it
    // is less than a tenth of a unit and gives zero.
    if (keep <= 0) {
        if (keep == 0 && d.digits[0] >= '5')
            return {"1", d.exponent + 1};
        return {"0", 0};
    }
    TDecimal r;
    r.exponent = d.exponent;
    r.digits = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(keep)));
    r.digits.resize(static_cast<std::size_t>(keep), '0');
    // The first dropped digit alone decides: 2.675 kept to three digits is "267" with '5' next,
    // and becomes "268".
    const char next = static_cast<std::size_t>(keep) < d.digits.size() ? d.digits[static_cast<std::size_t>(keep)] : '0';
    if (next >= '5') {
        int i = keep - 1;
        // Nines turn to zeros as the carry moves left. For 9.996 kept to three digits, "999"
        // becomes "000", then "1000" with the exponent raised to 1, which reads as 10.00.
        while (i >= 0 && r.digits[static_cast<std::size_t>(i)] == '9')
            r.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++r.digits[static_cast<std::size_t>(i)];
        } else {
            r.digits.insert(r.digits.begin(), '1');
            ++r.exponent;
        }
    }
    return r;
}

// Drops trailing zeros down to the pattern's minimum: "250" with a minimum of 1 gives ".25", and
// "000" gives ".0". If nothing is left, the point is omitted as well.
void AppendFraction(std::string& out, std::string fraction, int minDigits)
{
    while (static_cast<int>(fraction.size()) > minDigits && fraction.back() == '0')
        fraction.pop_back();
    if (fraction.empty())
        return;
    out.push_back('.');
    out += fraction;
}

std::string FormatFixed(double a, const TNumberPattern& p)
{
    TDecimal r{"0", 0};
    if (a != 0.0) {
        const TDecimal d = ShortestDecimal(a);
        // Counts the digits from the first one down to the last decimal place. For 123.45 with one
        // decimal this is 2 + 1 + 1 = 4, so "1234" is kept and the next '5' makes it 123.5.
        r = RoundDigits(d, d.exponent + 1 + p.maxFracDigits);
    }
    const bool zero = r.digits.find_first_not_of('0') == std::string::npos;
    if (zero)
        r = {"0", 0};
    // Digit k of r stands for 10^(exponent - k).
    const auto digitAt = [&r](int power) {
        // Places outside the stored digits read as zero, which fills the gap after the point in
        // 0.005 and the end of 1500.
        const int k = r.exponent - power;
        return k >= 0 && k < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(k)] : '0';
    };
    std::string intPart;
    for (int power = std::max(r.exponent, 0); power >= 0; --power)
        intPart.push_back(digitAt(power));
    // Strips the leading zeros and then pads to the pattern's minimum. For 0.5 the whole part "0"
    // is emptied first and restored by the padding.
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart.erase(0, std::min(firstNonZero, intPart.size()));
    if (static_cast<int>(intPart.size()) < p.minIntDigits)
        intPart.insert(0, static_cast<std::size_t>(p.minIntDigits) - intPart.size(), '0');
    std::string out = intPart;
    std::string fraction;
    for (int power = -1; power >= -p.maxFracDigits; --power)
        fraction.push_back(digitAt(power));
    AppendFraction(out, fraction, p.minFracDigits);
    return out;
}

// Expects the absolute value and reports through `zero` whether it was exactly 0, so that the
// caller can leave out the sign.
std::string FormatScientific(double a, const TNumberPattern& p, bool& zero)
{
    TDecimal r{std::string(static_cast<std::size_t>(p.intPlaces + p.maxFracDigits), '0'), p.intPlaces - 1};
    if (a != 0.0) {
        r = RoundDigits(ShortestDecimal(a), p.intPlaces + p.maxFracDigits);
        // A carry adds a digit in front: the last one is a zero, drop it.
        r.digits.resize(static_cast<std::size_t>(p.intPlaces + p.maxFracDigits));
    }
    zero = a == 0.0;
    std::string out = r.digits.substr(0, static_cast<std::size_t>(p.intPlaces));
    AppendFraction(out, r.digits.substr(static_cast<std::size_t>(p.intPlaces)), p.minFracDigits);
    // With more than one place before the point the exponent drops to match: 12345 in "00.0e-"
    // keeps "123" and is written "12.3e3".
    const int exponent = zero ? 0 : r.exponent - (p.intPlaces - 1);
    out.push_back('e');
    if (p.exponentSign && exponent >= 0)
        out.push_back('+');
    out += std::to_string(exponent);
    return out;
}

// Values that mean "no value here".
bool IsMissing(double x)
{
    // Takes everything within 1 of -9999.9, so -9999 and -10000 count as missing too.
    return std::abs(x + 9999.9) < 1.0;
}

// The band is chosen before rounding, so 999.96 still uses the hundreds pattern and shows as
// "1000.0". Zero would fall into the scientific band; the callers answer it before they come here.
std::string FormatByMagnitude(double x, std::string_view sci, std::string_view hundreds, std::string_view tens,
                              std::string_view ones, std::string_view small)
{
    const double a = std::abs(x);
    if (a > 1000.0 || a < 0.1)
        return FormatByPattern(x, sci);
    if (a >= 100.0)
        return FormatByPattern(x, hundreds);
    if (a >= 10.0)
        return FormatByPattern(x, tens);
    if (a >= 1.0)
        return FormatByPattern(x, ones);
    return FormatByPattern(x, small);
}

} // namespace

// Formats the absolute value and puts the sign in front afterwards, so that positive and negative
// values round alike.
std::string FormatByPattern(double x, std::string_view pattern)
{
    // A value that is no number is written as missing, never as text a number test refuses.
    if (!std::isfinite(x))
        return MissingValueText;
    const TNumberPattern p = ParsePattern(pattern);
    const double a = std::abs(x);
    std::string body;
    bool zero = false;
    if (p.scientific) {
        body = FormatScientific(a, p, zero);
    } else {
        body = FormatFixed(a, p);
        // Judged on the finished text and not on the value: -0.04 in "0.0" gives "0.0", which must
        // carry no sign.
        zero = body.find_first_of("123456789") == std::string::npos;
    }
    // No "-0.0": a value that rounds to zero carries no sign.
    return (x < 0.0 && !zero) ? "-" + body : body;
}

// The everyday format, with up to three decimals or, outside 0.1 to 1000, a short exponent form:
// 12.3456 gives "12.35" and 1234.5 gives "1.235e3".
std::string FormatValue(double x)
{
    if (x == 0.0)
        return "0.0";
    if (!std::isfinite(x) || IsMissing(x))
        return MissingValueText;
    return FormatByMagnitude(x, "0.00#e-", "###0.0", "###0.0#", "0.0##", "0.0###");
}

// Works like FormatValue with two more optional digits: 12.3456 stays "12.3456" and 1234.5 gives
// "1.2345e3".
std::string FormatValuePrecise(double x)
{
    if (x == 0.0)
        return "0.0";
    if (!std::isfinite(x) || IsMissing(x))
        return MissingValueText;
    return FormatByMagnitude(x, "0.00###e-", "###0.000", "###0.0###", "0.0####", "0.0#####");
}

// The shortest of the three forms: 12.3456 gives "12.3" and 1234.5 gives "1.2e3".
std::string FormatValueBrief(double x)
{
    if (x == 0.0)
        return "0.0";
    if (!std::isfinite(x) || IsMissing(x))
        return MissingValueText;
    return FormatByMagnitude(x, "0.0e-", "0.0", "0.0", "0.0#", "0.0##");
}

std::string FormatDataValue(double x)
{
    if (x == 0.0)
        return "0.0";
    if (!std::isfinite(x))
        return MissingValueText;
    const double r = std::round(x); // halves away from zero
    // A value within a ten-thousandth of itself from a whole number is written as that number:
    // 1200.05 is off by about 0.00004 of its size and gives "1200". Very small values are not
    // turned to 0, because their relative distance from it is 1.
    if (std::abs(x - r) / std::abs(x) < 0.0001 && std::abs(x) < 1e9)
        return FormatByPattern(r, "########0");
    return FormatByMagnitude(x, "0.00#e-", "###0.0", "###0.0#", "0.0##", "0.0###");
}

std::string FormatSignificant(int digits, double x)
{
    std::string pattern = "0";
    const bool hasFraction = std::abs(x - std::trunc(x)) > 1e-20;
    // Zeros before the digits would read as part of the number ("000000000001390"): a whole number
    // keeps its own digits while it has no more than the count, and beyond that goes to the exponent
    // form, whose further digits a double does not hold anyway.
    const bool wholeInRange = !hasFraction && std::abs(x) < std::pow(10.0, digits);
    if (digits > 1 && !wholeInRange) {
        pattern += '.';
        pattern.append(static_cast<std::size_t>(digits - 1), '0');
        if (!hasFraction || std::abs(x) > 1000.0 || std::abs(x) < 0.1)
            pattern += "e-";
    }
    return FormatByPattern(x, pattern);
}

// The largest unit shown is not padded, the ones after it have two digits: 59 gives "0:59", 3661
// gives "1:01:01" and 90061 gives "1:01:01:01". Minutes are written even when they are zero.
std::string FormatDuration(std::int64_t seconds)
{
    const std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds - days * 86400;
    const std::int64_t hours = rest / 3600;
    rest -= hours * 3600;
    const std::int64_t minutes = rest / 60;
    const std::int64_t secs = rest - minutes * 60;
    const auto two = [](std::int64_t v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    if (days > 0)
        return std::to_string(days) + ":" + two(hours) + ":" + two(minutes) + ":" + two(secs);
    if (hours > 0)
        return std::to_string(hours) + ":" + two(minutes) + ":" + two(secs);
    return std::to_string(minutes) + ":" + two(secs);
}

std::string FormatHex(std::uint32_t value, bool prefix)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = prefix ? "0x" : "";
    // Starts at the highest four bits and writes all eight digits, so 255 gives "000000FF".
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back(hex[(value >> shift) & 0xF]);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Latin-1 <-> UTF-8
// ---------------------------------------------------------------------------------------------
namespace {

QString QStringOfUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Plain ASCII reads the same in every encoding here: most texts take this road, without a conversion.
bool IsPlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Cannot fail, since each Latin-1 byte is the code point of one character.
std::string Latin1ToUtf8(std::string_view latin1)
{
    if (IsPlainAscii(latin1))
        return std::string(latin1);
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())).toStdString();
}

// Characters that Latin-1 does not have are lost here. Where that matters, use
// Utf8ToLatin1Exactly, or CharactersBeyondLatin1 to name them.
std::string Utf8ToLatin1(std::string_view utf8)
{
    if (IsPlainAscii(utf8))
        return std::string(utf8);
    return QStringOfUtf8(utf8).toLatin1().toStdString();
}

std::optional<std::string> Utf8ToLatin1Exactly(std::string_view utf8)
{
    if (IsPlainAscii(utf8))
        return std::string(utf8);
    // Checked first because fromUtf8 does not fail on broken bytes but puts a replacement
    // character in their place.
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    // Not stateless: only an encoder with a state counts the characters it could not encode.
    QStringEncoder toLatin1(QStringEncoder::Latin1);
    // The call returns a lazy result that is encoded when it becomes a QByteArray. The type must
    // stay spelled out, or hasError would be asked before the work is done.
    const QByteArray bytes = toLatin1(QStringOfUtf8(utf8));
    if (toLatin1.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

// Lists each such character once, in order of first appearance. Working in UTF-32 keeps a
// character that needs two UTF-16 units in one piece.
std::string CharactersBeyondLatin1(std::string_view utf8)
{
    std::u32string found;
    for (const char32_t c : QStringOfUtf8(utf8).toStdU32String())
        if (c > 0xFF && found.find(c) == std::u32string::npos)
            found.push_back(c);
    return QString::fromStdU32String(found).toStdString();
}

bool IsValidUtf8(std::string_view bytes)
{
    if (IsPlainAscii(bytes))
        return true;
    // Stateless: a sequence cut off at the end is an error too, not a remainder kept for later.
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The string is not used itself, but creating it makes the decoder run; hasError has nothing
    // to report before that.
    const QString text = fromUtf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !fromUtf8.hasError();
}

// UTF-8 is tried first because accented Latin-1 text rarely forms valid UTF-8: a lone byte E9
// fails the test and is read as Latin-1. Bytes that are valid UTF-8 are taken as such.
std::string TextFromFile(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
}

// ---------------------------------------------------------------------------------------------
// Streams and lines
// ---------------------------------------------------------------------------------------------
bool ReadTextLine(std::istream& stream, std::string& line, std::size_t size)
{
    std::string bytes;
    // The size given is a limit and not an expected length, so the memory set aside in advance is
    // capped.
    bytes.reserve(std::min<std::size_t>(size, 4096));
    bool fits = true;
    for (;;) {
        // Tested before a byte is taken, so the rest of a long line, its line end included, stays
        // in the stream for the next call. The bytes read so far are still handed over, with false
        // as the result.
        if (bytes.size() >= size) {
            fits = false;
            break;
        }
        const int c = stream.get();
        if (c == std::char_traits<char>::eof())
            break;
        // Either character ends a line; the second one of a CR LF pair is taken by the loop below.
        if (c == '\r' || c == '\n') {
            // Skip empty lines and the leading blanks of the next line; give back the first
            // other character so that it starts the next line.
            for (;;) {
                // peek leaves the character in the stream, so the next line keeps its first
                // character without any putting back.
                const int d = stream.peek();
                if (d == ' ' || d == '\r' || d == '\n' || d == '\t' || d == 8)
                    stream.get();
                else
                    break;
            }
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    // Reaching the end is not a stream failure for our callers: the next call sees the end.
    if (stream.eof())
        stream.clear(std::ios::eofbit);
    // The encoding is decided for each line by itself, so one file may hold lines of both kinds.
    line = TextFromFile(bytes);
    return fits;
}

// The result is true whatever happens; a failed write shows in the state of the stream, which the
// caller has to look at.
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
    // The two bytes are written out explicitly; ReadTextLine takes them together as one line end.
    stream.write("\r\n", 2);
    return true;
}

// Writes the length in four bytes, lowest first, then the text and a closing NUL that the length
// includes: "abc" becomes 04 00 00 00 61 62 63 00. ReadStreamString expects exactly this layout.
bool WriteStreamString(std::ostream& stream, std::string_view text)
{
    // Converted before the length is limited: in Latin-1 each character is one byte, so the cut
    // cannot split one.
    std::string bytes = Utf8ToLatin1(text);
    // Longer texts could not be read back: the reader refuses lengths above 2059.
    if (bytes.size() > MaxStreamStringLength)
        bytes.resize(MaxStreamStringLength);
    const auto n = static_cast<std::uint32_t>(bytes.size() + 1);
    const char len[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                         static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    stream.write(len, 4);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.put('\0');
    return static_cast<bool>(stream);
}

// Sets `text` only on success. After a refused length or a short read, the bytes already taken are
// not put back into the stream.
bool ReadStreamString(std::istream& stream, std::string& text)
{
    unsigned char len[4];
    if (!stream.read(reinterpret_cast<char*>(len), 4))
        return false;
    // Joined as unsigned, because shifting the top byte into the sign bit of an int is to be
    // avoided. A length with that bit set comes out negative and is refused below.
    const std::int32_t n = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(len[0]) | (static_cast<std::uint32_t>(len[1]) << 8) |
        (static_cast<std::uint32_t>(len[2]) << 16) | (static_cast<std::uint32_t>(len[3]) << 24));
    // The smallest valid length is 1, an empty text with its NUL. The test stands before the
    // allocation, so a damaged length cannot ask for a huge buffer.
    if (n < 1 || n > static_cast<std::int32_t>(MaxStreamStringLength) + 1)
        return false;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (!stream.read(bytes.data(), n))
        return false;
    // Ends the text at the first NUL, which removes the closing one and anything behind an earlier
    // one.
    const auto nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    text = Latin1ToUtf8(bytes);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Paths and widths
// ---------------------------------------------------------------------------------------------
std::string NormalizePath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The separator stays on the result, so a file name can be appended directly: "a/b.txt" gives "a/"
// and "b.txt" gives "./". An empty path gives an empty text and not the current folder.
std::string ExtractDirectory(std::string_view path)
{
    if (path.empty())
        return {};
    const auto sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos)
        return "./";
    return std::string(path.substr(0, sep + 1));
}

namespace {
// The shortening functions cut in UTF-32, where each element is a whole code point, so no cut
// leaves half a UTF-8 sequence.
std::u32string ToU32(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String();
}

std::string FromU32(const std::u32string& text)
{
    return QString::fromStdU32String(text).toStdString();
}

int WidthOf(const QFontMetrics& metrics, const std::u32string& text)
{
    return metrics.horizontalAdvance(QString::fromStdU32String(text));
}
} // namespace

std::string AbbreviateFileName(std::string_view path, int maxLength)
{
    const auto sep = path.find_last_of("/\\");
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const std::u32string chars = ToU32(name);
    if (static_cast<long long>(chars.size()) <= maxLength)
        return std::string(name);
    // Seven characters from the front and ten from the end keep the extension visible:
    // "measurement_station.dat" becomes "measure...tation.dat". `maxLength` decides whether to
    // shorten, not how long the result is.
    const std::u32string head = chars.substr(0, 7);
    const std::u32string tail = chars.size() > 10 ? chars.substr(chars.size() - 10) : chars;
    return FromU32(head + U"..." + tail);
}

std::string FitTextToWidth(int maxWidth, const QFontMetrics& metrics, std::string_view text)
{
    std::u32string s = ToU32(text);
    // Each round cuts four characters around the middle and puts "..." there; below six
    // characters there is nothing left to cut, so the shortest text reached is returned.
    while (s.size() >= 6 && WidthOf(metrics, s) > maxWidth) {
        // Each round makes the text one character shorter, so the loop ends. "abcdefghij" becomes
        // "ab...ghij", and the next round cuts around the dots already there and gives "a...ghij".
        // With six characters the cut starts at 0, the lowest start possible.
        const std::size_t m = s.size() / 2;
        s.replace(m - 3, 4, U"...");
    }
    return FromU32(s);
}

// Keeps the text up to and including the first `ch` and removes what follows it until the rest
// fits. If `ch` does not occur, the cut starts at the front.
std::string AbbreviateTextAfter(int maxWidth, char32_t ch, std::string_view text, const QFontMetrics& metrics)
{
    std::u32string s = ToU32(text);
    if (WidthOf(metrics, s) <= maxWidth)
        return std::string(text);
    const std::size_t found = s.find(ch);
    const std::size_t p = found == std::u32string::npos ? 0 : found + 1;
    // For "C:/data/run" and '/' the cut is at 3: "dat" is replaced, giving "C:/...a/run", and the
    // erase below removes the "a" to give "C:/.../run". Without that erase the first step would
    // not shorten the text.
    s.replace(p, 3, U"...");
    const std::size_t after = p + 3;
    if (after < s.size())
        s.erase(after, 1);
    // Stops when nothing is left behind the "...": the shortest text reached.
    while (after < s.size() && WidthOf(metrics, s) > maxWidth)
        s.erase(after, 1);
    return FromU32(s);
}

bool FolderExists(std::string_view path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    // The form with an error code does not throw for a path that cannot be examined; the answer is
    // then false.
    return std::filesystem::is_directory(std::filesystem::path(std::string(path)), ec);
}

// Wildcards count only in the last part of the path, and the path is split at '/' alone, so
// backslashes must have gone through NormalizePath first. A folder counts as existing too.
bool FileExistsOnDisk(std::string_view path, bool wildcardsAllowed)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const std::string p(path);
    const auto sep = p.find_last_of('/');
    const std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
    if (!wildcardsAllowed || name.find_first_of("*?") == std::string::npos)
        return std::filesystem::exists(std::filesystem::path(p), ec);
    // A name without a folder is looked for in the current one. A separator at 0 means the root,
    // for which substr would give an empty path.
    const std::string folder = sep == std::string::npos ? "." : (sep == 0 ? "/" : p.substr(0, sep));
    std::filesystem::directory_iterator it(folder, ec);
    // An error in opening or advancing ends the loop, so a folder that cannot be read gives false
    // and does not throw.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string entryName = it->path().filename().string();
        // FNM_NOESCAPE makes a backslash in the pattern an ordinary character. The first match is
        // enough, whatever kind of entry it is.
        if (fnmatch(name.c_str(), entryName.c_str(), FNM_NOESCAPE) == 0)
            return true;
    }
    return false;
}

// Removes the same bytes as TrimControls, but returns a copy of its own that may outlive the text
// passed in.
std::string TrimBlanksAndControls(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}
