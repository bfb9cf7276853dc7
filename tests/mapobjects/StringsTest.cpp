/*
 * Pins down the text helpers with literal inputs and expected results: splitting and checking
 * fields, turning numbers into text and back, moving lines and length-prefixed strings through
 * streams, and shortening names to fit. Table-driven tests walk a local array of cases and name
 * the failing one, and several number formats share one checker that takes the formatter as a
 * function pointer. Text is UTF-8 in memory and Latin-1 in what is written to a stream, so bytes
 * beyond ASCII are spelt out in hex. The tests share no state, but the two that measure widths
 * need a Qt application before they create a font.
 */
#include "mapobjects/Strings.h"
#include "mapobjects/TestNumbers.h"

#include "TestApp.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace {

// Builds a string from byte values given as ints. Values above 0x7F need no cast at the call, and
// zeros stay in the text, where a plain C string would end at the first one.
std::string ByteText(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared texts
// ---------------------------------------------------------------------------------------------
TEST(StringsTest, CaptionsHaveTwoBlanksBeforeTheDash)
{
    EXPECT_EQ(ProductCaptionText, "Vortisan - ");
    EXPECT_EQ(ProductCaptionText + ErrorWordText, "Vortisan - Error ");
    EXPECT_EQ(QueryCaption, "Vortisan - Query");
    EXPECT_EQ(NoticeCaption, "Vortisan - Notice");
    EXPECT_EQ(WarningCaption, "Vortisan - Warning");
    EXPECT_EQ(ErrorCaption, "Vortisan - Error");
    EXPECT_EQ(FileErrorCaption, "Vortisan - File Error");
    EXPECT_EQ(GivenSuffixText, "  (given)");
    EXPECT_EQ(CalculatedSuffixText, "  (calculated)");
    EXPECT_EQ(IndentText.size(), 5u);
}

// Each table is indexed by the number or the error code itself, so an entry inserted or dropped in
// the middle shifts the later ones. Entries well apart are checked to catch such a shift.
TEST(StringsTest, NumberWordsAndErrorTexts)
{
    EXPECT_EQ(NumberWords[0], "zero");
    EXPECT_EQ(NumberWords[7], "seven");
    EXPECT_EQ(NumberWords[10], "ten");
    EXPECT_EQ(ErrorCodeTexts[0], "no error");
    EXPECT_EQ(ErrorCodeTexts[1], "attempt to write to invalid data channel");
    EXPECT_EQ(ErrorCodeTexts[16], "error while loading project file");
}

// ---------------------------------------------------------------------------------------------
// Field splitting
// ---------------------------------------------------------------------------------------------
TEST(StringsTest, SplitFieldsByChar)
{
    struct Case
    {
        std::string text;
        char delimiter;
        std::vector<std::string> fields;
    };
    // Delimiter 0 stands for a whole set: blanks, tabs, line ends, commas, colons and semicolons.
    // A run of delimiters counts as one and a trailing one adds no field, so "a;;b;" gives two
    // fields. A named delimiter at the very start does give an empty first field, as ";a" shows.
    // With ';' a blank inside a field stays ("a b"), but blanks at the end of the text go.
    const Case cases[] = {
        {"  1.5  2.0\t3 ", 0, {"1.5", "2.0", "3"}},
        {"1,,,2::3;4", 0, {"1", "2", "3", "4"}},
        {"a;;b;", ';', {"a", "b"}},
        {";a", ';', {"", "a"}},
        {"a;b  ", ';', {"a", "b"}},
        {"a b;c", ';', {"a b", "c"}},
        {",1,2", ',', {"", "1", "2"}},
        {"single", ',', {"single"}},
        {"", ';', {}},
        {" \t\r\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old content must be replaced, not added to. The inputs without any field show this
        // best, since they have to leave the vector empty.
        std::vector<std::string> fields{"left over"};
        EXPECT_TRUE(SplitFieldsByChar(c.text, fields, c.delimiter));
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(StringsTest, SplitFieldsWithDelimiterSet)
{
    std::vector<std::string> fields{"left over"};
    // The set has five slots and a 0 marks an unused one, wherever it stands. A 0 is therefore
    // skipped and does not end the set, as the next call with its leading 0 shows.
    EXPECT_TRUE(SplitFields("1,2", fields, {',', 0, 0, 0, 0}));
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "2"}));

    EXPECT_TRUE(SplitFields("1;2 3;;  4", fields, {0, ';', ' ', 0, 0}));
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "2", "3", "4"}));

    // With no delimiter at all the call still succeeds but gives no fields. The text does not come
    // back as one field.
    EXPECT_TRUE(SplitFields("1,2", fields, {0, 0, 0, 0, 0}));
    EXPECT_TRUE(fields.empty());
}

// ---------------------------------------------------------------------------------------------
// Number tests
// ---------------------------------------------------------------------------------------------
TEST(StringsTest, IsNumericLine)
{
    struct Case
    {
        std::string text;
        bool numeric;
    };
    // The second argument of IsNumericLine is a marker word that may stand among the numbers, so
    // "x" passes where "y" fails. A stability class may stand before, between or after the
    // numbers, but S is half of a two-letter class and fails alone, where N passes.
    const Case cases[] = {
        {"1.0 2.0 B", true},  {"1.5E3", false}, // capital E is a class letter, and "5E3" is no class token
        {"1.5e3", true},      {"e5", false}, // exponent letter first
        {"1.0 2.0e", false}, // exponent letter last
        {"1.0 2e,5", false}, // nothing numeric after the exponent letter
        {"", false},          {"A 1.0", true},        {"B", false}, // a lone class letter
        {"AB 1", false},      {"1.0 2.0 VS", true},   {"1.0 MU 2.0", true},
        {"1.0 2.0 N", true},  {"1.0 2.0 S", false},   {"1.0 x 2.0", true}, // the marker
        {"1.0 y 2.0", false}, {"1,2;3:4\t5*6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumericLine(c.text, "x"), c.numeric);
    }
}

TEST(StringsTest, IsStabilityClassToken)
{
    // The two-letter classes and N stand by themselves. A letter class needs a separator behind it
    // and may have one character in front, so "A" fails while "A," and "xA;" pass. The letters end
    // at G: "G\t" passes and "H," does not.
    for (const char* t : {"VS", "VU", "MS", "MU", "SS", "SU", "N", "A,", "G\t", "N ", "xA;", "9D\n"})
        EXPECT_TRUE(IsStabilityClassToken(t)) << t;
    for (const char* t : {"", "A", "S", "ZZ", "H,", "xAB", "xH ", "A,,,"})
        EXPECT_FALSE(IsStabilityClassToken(t)) << t;
}

TEST(StringsTest, IsValidNumberRequiresDigits)
{
    // Digits may be missing on one side of the point (".5", "5.") but not on both, and the
    // exponent may be e or E with either sign or none.
    for (const char* t : {"1.5", "-1.5e-3", "+1.5e+3", "-1e-2", "+1e-2", "-1e+2", "1e5", "1E5", "1.5E-3", ".5", "5.",
                          "0", "-0", "+7", "007"})
        EXPECT_TRUE(IsValidNumber(t)) << t;
    // Nothing is trimmed or skipped: a blank on either side, a decimal comma, a trailing letter or
    // a hex prefix makes the text invalid. A sign or an exponent needs digits of its own, so "-",
    // "1e+" and ".e1" fail.
    for (const char* t :
         {"1.5.2", "1e5.2", "E5",  "e5",  " 1.5", "1.5 ", "",    "   ",   "-",    "+",    ".",   "e",    "5e",
          "1e+",   "1e-",   "-e5", ".e1", "1-2",  "--1",  "+-1", "1e--2", "1e5e", "1E5E", "1,5", "1.5x", "0x10"})
        EXPECT_FALSE(IsValidNumber(t)) << t;
}

TEST(StringsTest, IsValidInteger)
{
    for (const char* t : {"12", "-3", "1e5"})
        EXPECT_TRUE(IsValidInteger(t)) << t;
    // An integer may carry an exponent with a small e ("1e5") but not with a capital one, unlike
    // IsValidNumber, which takes both. A point is refused even when no fraction follows it ("1.").
    for (const char* t : {"12.0", "1E5", "-", "1.", ""})
        EXPECT_FALSE(IsValidInteger(t)) << t;
}

TEST(StringsTest, ParseNumber)
{
    struct Case
    {
        std::string text;
        double value;
    };
    // The "-0" case does not test the sign, because EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal.
    const Case valid[] = {{"+1.5e+3", 1500.0}, {"-1e-2", -0.01}, {"1e5", 100000.0}, {".5", 0.5},
                          {"5.", 5.0},         {"1E2", 100.0},   {"-0", 0.0}};
    for (const Case& c : valid) {
        SCOPED_TRACE(c.text);
        const auto v = ParseNumber(c.text);
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.value);
    }
    // "1e999" is well formed but too large for a double. It has to give no value and not infinity,
    // so a caller cannot rely on the form of the text alone.
    for (const char* t : {"-", "+", "e5", " 1.5", "1e999", "1,5", ""})
        EXPECT_FALSE(ParseNumber(t).has_value()) << t;
}

// A refused text is quoted by its first 64 characters, however many bytes they take: a two-byte
// character that ends at byte 64 (or later) is shown whole, and a character past the 64th never. Control
// characters, C0, DEL and C1 alike, are shown as '?'.
TEST(StringsTest, AnExcerptKeepsItsFirst64CharactersWholeAndShowsControlsAsQuestionMarks)
{
    const std::string e = "\xc3\xa9";
    std::string accents; // 24 characters in 48 bytes
    for (int i = 0; i < 24; ++i)
        accents += e;
    struct Case
    {
        std::string text;
        std::string quoted;
    };
    // The count in brackets is that of the whole text, and it appears only when something was cut.
    // In the first case the accent is character 63 and ends at byte 64, so "b" is still the 64th
    // character and "c" is dropped. Forty letters and 24 accents take 88 bytes but are exactly 64
    // characters, so they stay whole. The literals are split after a hex escape because a
    // following letter such as c would be read as another hex digit.
    const Case cases[] = {
        {std::string(62, 'a') + e + "bc", std::string(62, 'a') + e + "b... (65 characters)"},
        {std::string(63, 'a') + e + "b", std::string(63, 'a') + e + "... (65 characters)"},
        {std::string(64, 'a') + e, std::string(64, 'a') + "... (65 characters)"},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(40, 'a') + accents, std::string(40, 'a') + accents},
        {"a\tb\x7f" "c\xc2\x85" "d\xc2\x9f" "e\xc2\xa0" "f", "a?b?c?d?e\xc2\xa0" "f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedExcerpt(c.text), c.quoted) << c.text;
}

// The control characters are C0, DEL and C1 (U+0080-U+009F); a message names one by its code.
TEST(StringsTest, ControlCharactersAreC0DelAndC1AndAreNamedByTheirCodes)
{
    // U+00A0, the no-break space, lies just above the C1 range and is an ordinary character here.
    EXPECT_EQ(FirstControlCharacter("plain \xc3\xa9t\xc3\xa9 \xc2\xa0"), std::nullopt);
    EXPECT_EQ(FirstControlCharacter("a\nb"), U'\n');
    EXPECT_EQ(FirstControlCharacter("a\x7f"), U'\x7f');
    // The first control character wins, and it is the decoded one: the bytes C2 85 give U+0085,
    // not C2, and the 01 behind them is not reached.
    EXPECT_EQ(FirstControlCharacter("a\xc2\x85\x01"), U'\x85');
    EXPECT_EQ(FirstControlCharacter("\xc2\x80"), U'\x80');
    EXPECT_EQ(FirstControlCharacter("\xc2\x9f"), U'\x9f');
    // The code is in capital hex, padded to at least four digits; U+1F600 shows that a longer one
    // is not cut.
    EXPECT_EQ(CharacterCode(0x85), "U+0085");
    EXPECT_EQ(CharacterCode(0x7f), "U+007F");
    EXPECT_EQ(CharacterCode(0x20ac), "U+20AC");
    EXPECT_EQ(CharacterCode(0x1f600), "U+1F600");
    // Six characters in nine bytes: the accent takes two and the euro sign three.
    EXPECT_EQ(CharacterCount("caf\xc3\xa9 \xe2\x82\xac"), 6u);
}

// ---------------------------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------------------------
namespace {
struct FormatCase
{
    double value;
    const char* text;
};

// Runs one formatter over its table. The formatter is a plain function pointer, so it must take a
// double and nothing else; FormatSignificant and FormatByPattern, which need a second argument,
// are called directly. The trace names the value whose text differs.
void CheckFormats(std::string (*format)(double), std::initializer_list<FormatCase> cases)
{
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(format(c.value), c.text);
    }
}

using vortisan::test::Inf;
using vortisan::test::NaN;
} // namespace

TEST(NumberFormatTest, FormatValue)
{
    CheckFormats(FormatValue,
                 {
                     {0.0, "0.0"},          {-0.0, "0.0"},         {-9999.0, "-9999"},
                     {-9999.5, "-9999"},    {-9998.95, "-9999"},   {150.0, "150.0"},
                     {15.0, "15.0"},        {1.5, "1.5"},          {0.5, "0.5"},
                     {-0.5, "-0.5"},        {0.05, "5.00e-2"},     {1234.5, "1.235e3"}, // exact half: away from zero
                     {1000.5, "1.001e3"},   {1e-7, "1.00e-7"},     {1e21, "1.00e21"},
                     {-1e21, "-1.00e21"},   {0.125, "0.125"},      {2.5, "2.5"},
                     {10.125, "10.13"},     {-10.125, "-10.13"},   {12.345, "12.35"}, // stored a little above the half
                     {0.099999, "1.00e-1"}, // carry into a new leading digit
                     {999.96, "1000.0"},    {123456.0, "1.235e5"}, {NaN, "-9999"},
                     {Inf, "-9999"},        {-Inf, "-9999"},
                 });
}

// Keeps more digits than FormatValue, with the same change to an exponent: 1234.5 stays exact as
// "1.2345e3". Padding differs by size: 150 is filled up to "150.000", while 15 drops its spare
// zeros to "15.0".
TEST(NumberFormatTest, FormatValuePrecise)
{
    CheckFormats(FormatValuePrecise,
                 {
                     {0.0, "0.0"},
                     {-9999.0, "-9999"},
                     {0.05, "5.00e-2"},
                     {1234.5, "1.2345e3"},
                     {1e-7, "1.00e-7"},
                     {150.0, "150.000"},
                     {15.0, "15.0"},
                     {12.34567, "12.3457"},
                     {1.5, "1.5"},
                     {0.123456789, "0.123457"},
                     {2.5, "2.5"},
                 });
}

// The exponent form has a single decimal, so 1234.5 becomes "1.2e3". Small fixed values still keep
// up to three decimals, as 0.125 does.
TEST(NumberFormatTest, FormatValueBrief)
{
    CheckFormats(FormatValueBrief,
                 {
                     {0.0, "0.0"},
                     {-9999.0, "-9999"},
                     {150.25, "150.3"},
                     {-150.25, "-150.3"},
                     {15.0, "15.0"},
                     {1234.5, "1.2e3"},
                     {0.05, "5.0e-2"},
                     {2.5, "2.5"},
                     {1.125, "1.13"},
                     {0.5, "0.5"},
                     {0.125, "0.125"},
                     {1e21, "1.0e21"},
                 });
}

// A value close to a whole number, measured against its own size, is written as that number
// without a point. 12345.6 is 0.4 away from 12346, about 3 parts in 100000, and becomes "12346";
// 1234.5 is 0.5 away, about 4 parts in 10000, and takes the exponent form. Whole numbers end below
// 1e9, which is why 999999999.4 is still written out and 1e9 is not.
TEST(NumberFormatTest, FormatDataValue)
{
    CheckFormats(FormatDataValue,
                 {
                     {0.0, "0.0"},
                     {-0.0, "0.0"},
                     {150.0, "150"},
                     {12345.6, "12346"},
                     {-12345.6, "-12346"},
                     {1.5, "1.5"},
                     {-2.5, "-2.5"},
                     {0.99999, "1"},
                     {2e9, "2.00e9"},
                     {1e9, "1.00e9"},
                     {999999999.4, "999999999"},
                     {1234.5, "1.235e3"},
                     {1e-7, "1.00e-7"},
                     {1e21, "1.00e21"},
                     {-9999.0, "-9999"},
                     {NaN, "-9999"},
                 });
}

TEST(NumberFormatTest, FormatSignificant)
{
    struct Case
    {
        // For a value that is not whole, this sets the decimals to one less than the count: 12.5
        // with 4 gives "12.500", and 0.125 with 3 gives "0.13". With a count of 1 there are no
        // decimals, so 2.5 gives "3" and -0.4 gives "0" without a minus sign. The exponent rule
        // below does not show at that count: 40 stays "40".
        int digits;
        double value;
        const char* text;
    };
    // A whole number keeps its own digits, unpadded, up to the count (5 with 4 figures is "5", never
    // "0005"); from 10^count it takes the exponent form with the count's figures: 12345 with 4 figures
    // is 1.2345e4 rounded to 1.235e4 (the half away from zero).
    const Case cases[] = {
        {4, 12.5, "12.500"}, {4, 5.0, "5"},           {4, 999.5, "999.500"}, {4, 1500.25, "1.500e3"},
        {1, 12.4, "12"},     {1, 2.5, "3"},           {1, -2.5, "-3"},       {1, -0.4, "0"},
        {3, 0.125, "0.13"},  {3, 0.03125, "3.13e-2"}, {4, 1e-7, "1.000e-7"}, {4, 0.0, "0"},
        {4, 9999.0, "9999"}, {4, -1390.0, "-1390"},   {4, 12345.0, "1.235e4"}, {1, 40.0, "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatSignificant(c.digits, c.value), c.text);
    }
}

TEST(NumberFormatTest, FormatByPatternRoundsHalvesAwayFromZero)
{
    // These are exact halves in binary too. The usual rounding of printf, half to even, would give
    // 0.12, 2 and 1234 here, so the helper cannot simply pass the value on to it.
    EXPECT_EQ(FormatByPattern(0.125, "0.00"), "0.13");
    EXPECT_EQ(FormatByPattern(-0.125, "0.00"), "-0.13");
    EXPECT_EQ(FormatByPattern(2.5, "0"), "3");
    EXPECT_EQ(FormatByPattern(1234.5, "0"), "1235");
    EXPECT_EQ(FormatByPattern(-0.004, "0.00"), "0.00"); // no "-0.00"
    EXPECT_EQ(FormatByPattern(5.0, "0.#"), "5"); // no fraction digits, no point
    // 9.96 with one decimal rounds to 10.0, which no longer has a single leading digit. The
    // mantissa goes back to 1.0 and the exponent rises from 0 to 1. The "e-" in the pattern shows
    // a sign for negative exponents only.
    EXPECT_EQ(FormatByPattern(9.96, "0.0e-"), "1.0e1");
}

// Halves of the decimal text: the value read as 2.675 is stored a little below the half (the double is
// 2.67499999999999982236...), yet what was typed or read is a half and shows rounded up, as in the
// numeric edit. 0.125 is a half in both readings. The expected texts are the decimal halves rounded by
// hand, away from zero.
TEST(NumberFormatTest, HalvesOfTheDecimalTextRoundAwayFromZeroInFilesAndSummaries)
{
    const FormatCase halves[] = {
        {0.045, "0.05"}, {1.005, "1.01"}, {2.675, "2.68"}, {0.125, "0.13"}, {-2.675, "-2.68"},
    };
    for (const FormatCase& c : halves) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatByPattern(c.value, "0.00"), c.text);
        // 0.045 is below 0.1, so three figures put it in exponent form, where 4.50 needs no
        // rounding. The other values have two decimals and must agree with the pattern "0.00".
        EXPECT_EQ(FormatSignificant(3, c.value), c.value == 0.045 ? "4.50e-2" : c.text); // output files
    }
    // The summary and data-file formats, on values stored just below their halves.
    EXPECT_EQ(FormatValue(2.6755), "2.676");
    EXPECT_EQ(FormatValue(1.0005), "1.001");
    EXPECT_EQ(FormatValue(10.135), "10.14");
    EXPECT_EQ(FormatValue(150.35), "150.4");
    EXPECT_EQ(FormatDataValue(-150.35), "-150.4");
    EXPECT_EQ(FormatValueBrief(150.35), "150.4");
    // A value far from any half keeps its digits: 0.1 + 0.2 is 0.30000000000000004.
    EXPECT_EQ(FormatByPattern(0.1 + 0.2, "0.0################"), "0.30000000000000004");
}

TEST(NumberFormatTest, FormatDurationAndHex)
{
    // Hours and days appear only when they are reached. The leading unit is not padded and the
    // later ones have two digits: 90061 is 86400 + 3600 + 60 + 1, a day, an hour, a minute and a
    // second.
    const std::pair<std::int64_t, const char*> durations[] = {
        {0, "0:00"}, {65, "1:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {86400, "1:00:00:00"}, {90061, "1:01:01:01"}};
    for (const auto& [s, text] : durations)
        EXPECT_EQ(FormatDuration(s), text) << s;
    EXPECT_EQ(FormatHex(255, false), "000000FF");
    EXPECT_EQ(FormatHex(255, true), "0x000000FF");
    EXPECT_EQ(FormatHex(0xDEADBEEF, false), "DEADBEEF");
}

// ---------------------------------------------------------------------------------------------
// Lines and streams
// ---------------------------------------------------------------------------------------------
TEST(StringsTest, ReadTextLineSkipsEmptyLinesAndLeadingBlanks)
{
    // The empty line between the two texts is passed over, not returned. The last line has no line
    // end and still counts as a full line.
    std::istringstream in("ab\r\n\r\n  cd");
    std::string line;
    EXPECT_TRUE(ReadTextLine(in, line, 3001));
    EXPECT_EQ(line, "ab");
    EXPECT_TRUE(ReadTextLine(in, line, 3001));
    EXPECT_EQ(line, "cd");

    // With a bare \n the next character already belongs to the next line, so the reader must not
    // swallow it as the second half of a line end.
    std::istringstream in2("ab\nX");
    EXPECT_TRUE(ReadTextLine(in2, line, 3001));
    EXPECT_EQ(line, "ab");
    EXPECT_TRUE(ReadTextLine(in2, line, 3001));
    EXPECT_EQ(line, "X");
}

TEST(StringsTest, ReadTextLineLengthLimit)
{
    std::string line;
    // The limit leaves room for one character beyond the text. Five characters with a limit of 5
    // give false, although the text is complete, because the limit is reached before the line end
    // is seen; a limit of 6 gives true.
    std::istringstream exact("abcde\nfg");
    EXPECT_FALSE(ReadTextLine(exact, line, 5));
    EXPECT_EQ(line, "abcde");

    std::istringstream fits("abcde\nfg");
    EXPECT_TRUE(ReadTextLine(fits, line, 6));
    EXPECT_EQ(line, "abcde");

    // The rest of a long line comes with the next calls.
    std::istringstream longLine("abcdefgh");
    // False means that the limit stopped the reading, not that text was lost. Eight characters
    // with a limit of 3 come as 3, 3 and 2, and the last call gives true.
    EXPECT_FALSE(ReadTextLine(longLine, line, 3));
    EXPECT_EQ(line, "abc");
    EXPECT_FALSE(ReadTextLine(longLine, line, 3));
    EXPECT_EQ(line, "def");
    EXPECT_TRUE(ReadTextLine(longLine, line, 3));
    EXPECT_EQ(line, "gh");
}

TEST(StringsTest, TextIsLatin1InFiles)
{
    std::istringstream in(ByteText({'Z', 0xFC, 'r', 'i', 'c', 'h', '\r', '\n'}));
    std::string line;
    EXPECT_TRUE(ReadTextLine(in, line, 100));
    EXPECT_EQ(line, "Z\xC3\xBCrich");

    std::ostringstream out;
    WriteText(out, "\xC3\xA9t\xC3\xA9");
    WriteTextLine(out, "x");
    WriteLineEnd(out);
    // Each accent is two bytes in memory and one in the stream. WriteText adds no line end; the
    // other two calls write \r\n whatever the platform.
    EXPECT_EQ(out.str(), ByteText({0xE9, 't', 0xE9, 'x', '\r', '\n', '\r', '\n'}));
}

TEST(StringsTest, TextFromOutsideIsUtf8WhenWellFormedAndLatin1Otherwise)
{
    // The choice holds for the whole text: one malformed sequence turns all of it to Latin-1. The
    // three-byte character that lacks its last byte therefore becomes two characters, U+00E9 and
    // U+009B, each two bytes long in UTF-8.
    const struct
    {
        const char* Bytes;
        const char* Text;
    } cases[] = {
        {"plain", "plain"},
        {"/home/jos\xC3\xA9/p.vsp", "/home/jos\xC3\xA9/p.vsp"}, // UTF-8 "josé"
        {"/home/jos\xE9/p.vsp", "/home/jos\xC3\xA9/p.vsp"}, // Latin-1 "josé"
        {"\xE9\x9B\xAA", "\xE9\x9B\xAA"}, // UTF-8 "雪"
        {"\xE9\x9B", "\xC3\xA9\xC2\x9B"}, // cut short: Latin-1
        {"Temp (\xB0"
         "C)",
         "Temp (\xC2\xB0"
         "C)"}, // Latin-1 degree mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(TextFromFile(c.Bytes), c.Text);
    }
    // A line reader gives the same: a batch file saved as UTF-8 names the project it means.
    std::istringstream in("/home/jos\xC3\xA9/dossier \xC3\xA9/a.vsp\r\n/home/jos\xE9/b.vsp\r\n");
    std::string line;
    EXPECT_TRUE(ReadTextLine(in, line, 100));
    EXPECT_EQ(line, "/home/jos\xC3\xA9/dossier \xC3\xA9/a.vsp");
    // The choice is made anew for each line, so a Latin-1 line is read correctly after a UTF-8 one
    // in the same stream.
    EXPECT_TRUE(ReadTextLine(in, line, 100));
    EXPECT_EQ(line, "/home/jos\xC3\xA9/b.vsp");
}

TEST(StringsTest, CharactersLatin1CannotHoldAreNamedAndNeverStoredExactly)
{
    const struct
    {
        const char* Text;
        // The characters without a Latin-1 byte, in the order they first appear and without
        // repeats, so that a message can name them.
        const char* Beyond;
        // No value when any character does not fit; the exact conversion gives no partial text,
        // unlike Utf8ToLatin1 below.
        std::optional<std::string> Latin1;
    } cases[] = {
        {"", "", std::string()},
        {"Wind 270\xC2\xB0 S\xC3\xBC"
         "d",
         "",
         std::string("Wind 270\xB0 S\xFC"
                     "d")},
        {"S\xC3\xBC"
         "d \xE9\x9B\xAA \xE2\x82\xAC\xE9\x9B\xAA",
         "\xE9\x9B\xAA\xE2\x82\xAC", std::nullopt}, // 雪 and €, once each
        {"x\xFFy", "\xEF\xBF\xBD", std::nullopt}, // a malformed byte shows as U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(CharactersBeyondLatin1(c.Text), c.Beyond);
        EXPECT_EQ(Utf8ToLatin1Exactly(c.Text), c.Latin1);
    }
    // The lossy form puts '?' in their place.
    EXPECT_EQ(Utf8ToLatin1("S\xC3\xBC"
                           "d \xE9\x9B\xAA"),
              "S\xFC"
              "d ?");
}

TEST(StringsTest, StreamStringBytes)
{
    std::ostringstream out;
    EXPECT_TRUE(WriteStreamString(out, ""));
    EXPECT_TRUE(WriteStreamString(out, "ab"));
    EXPECT_TRUE(WriteStreamString(out, "\xC3\xBC"));
    // Each record is a four-byte length, low byte first, then the Latin-1 text and a NUL. The
    // length counts the NUL, so "ab" has 3 and an empty text 1. The u-umlaut has 2, because its
    // single Latin-1 byte is counted and not its two UTF-8 bytes.
    EXPECT_EQ(out.str(), ByteText({1, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0, 2, 0, 0, 0, 0xFC, 0}));

    std::istringstream in(out.str());
    std::string text = "old";
    EXPECT_TRUE(ReadStreamString(in, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(ReadStreamString(in, text));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(ReadStreamString(in, text));
    EXPECT_EQ(text, "\xC3\xBC");
}

TEST(StringsTest, StreamStringRoundTripAndLengthLimit)
{
    // The lengths lie on both sides of the longest text that is kept, 2058 characters.
    for (std::size_t n : {0u, 1u, 2057u, 2058u, 2059u, 5000u}) {
        SCOPED_TRACE(n);
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        std::ostringstream out;
        ASSERT_TRUE(WriteStreamString(out, text));
        // The writer cuts a longer text without reporting it: the call still gives true. The
        // record then takes 4 bytes of length, the kept text and the NUL, at most 2063 bytes.
        const std::size_t kept = std::min<std::size_t>(n, 2058);
        EXPECT_EQ(out.str().size(), 4 + kept + 1);
        std::istringstream in(out.str() + "next");
        std::string back;
        ASSERT_TRUE(ReadStreamString(in, back));
        EXPECT_EQ(back, text.substr(0, kept));
        std::string rest;
        in >> rest;
        // Finding the following word intact shows that the reader takes exactly the bytes of its
        // record, so records can stand directly behind one another.
        EXPECT_EQ(rest, "next");
    }
}

TEST(StringsTest, DamagedStreamStringIsAFailure)
{
    // Valid lengths run from 1, the NUL alone, to 2059, the longest text and its NUL. The bytes 0C
    // 08 make 12 + 8 * 256 = 2060, one too many. Four FF bytes must be refused as a length before
    // anything is read by it.
    const std::string cases[] = {
        ByteText({0, 0, 0, 0, 'a', 0}), // length 0
        ByteText({0x0C, 0x08, 0, 0, 'a', 0}), // 2060
        ByteText({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), // -1
        ByteText({5, 0, 0, 0, 'a', 'b', 0}), // stream ends inside the text
        ByteText({1, 0}), // stream ends inside the length
    };
    for (const std::string& bytes : cases) {
        std::istringstream in(bytes);
        // A failed read must leave the caller's text as it was, so a half-read string never shows
        // up.
        std::string text = "kept";
        EXPECT_FALSE(ReadStreamString(in, text));
        EXPECT_EQ(text, "kept");
    }
    // The text is taken up to the first NUL.
    std::istringstream in(ByteText({4, 0, 0, 0, 'a', 0, 'b', 0}));
    std::string text;
    EXPECT_TRUE(ReadStreamString(in, text));
    EXPECT_EQ(text, "a");
}

// ---------------------------------------------------------------------------------------------
// Paths and widths
// ---------------------------------------------------------------------------------------------
TEST(StringsTest, PathParts)
{
    // Both kinds of slash end a directory on any platform, and the result keeps its last slash so
    // that a name can be added directly. A bare name gives "./", but an empty path stays empty.
    EXPECT_EQ(ExtractDirectory("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(ExtractDirectory("/home/u/x.dat"), "/home/u/");
    EXPECT_EQ(ExtractDirectory("b.txt"), "./");
    EXPECT_EQ(ExtractDirectory(""), "");
    // The directory is dropped before the length is counted. The name has 30 characters, so a
    // limit of 30 keeps it whole, and a limit of 20 leaves 7 from the front, the dots and 10 from
    // the end, which keeps the extension.
    EXPECT_EQ(AbbreviateFileName("C:\\x\\abcdefghijklmnopqrstuvwxyz.dat", 20), "abcdefg...uvwxyz.dat");
    EXPECT_EQ(AbbreviateFileName("/x/abcdefghijklmnopqrstuvwxyz.dat", 30), "abcdefghijklmnopqrstuvwxyz.dat");
    EXPECT_EQ(AbbreviateFileName("C:\\x\\", 20), "");
    EXPECT_EQ(AbbreviateFileName("plain.txt", 20), "plain.txt");
    EXPECT_EQ(NormalizePath("Data\\run 1\\in.txt"), "Data/run 1/in.txt");
}

TEST(StringsTest, FolderAndFileExistence)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vortisan_strings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "data1.txt") << "x";
    const std::string d = dir.string();

    EXPECT_TRUE(FolderExists(d));
    EXPECT_FALSE(FolderExists(d + "/data1.txt"));
    EXPECT_FALSE(FolderExists(""));
    // The flag allows wildcards in the name. A folder counts as existing here too, as the next
    // line shows, so a caller that needs a real file must also ask FolderExists.
    EXPECT_TRUE(FileExistsOnDisk(d + "/data1.txt", false));
    EXPECT_TRUE(FileExistsOnDisk(d, false));
    EXPECT_TRUE(FileExistsOnDisk(d + "/data*.txt", true));
    EXPECT_TRUE(FileExistsOnDisk(d + "/data?.txt", true));
    EXPECT_FALSE(FileExistsOnDisk(d + "/data*.txt", false)); // taken literally
    EXPECT_FALSE(FileExistsOnDisk(d + "/none*.txt", true));
    EXPECT_FALSE(FileExistsOnDisk(d + "/missing.txt", false));
    // The checks above are EXPECTs, which carry on after a failure, so the folder is removed in
    // that case too.
    fs::remove_all(dir);
}

TEST(StringsTest, FitTextToWidth)
{
    // Qt needs its application object before a font or its metrics are created, so this has to
    // come first.
    vortisan::test::EnsureGuiApp();
    const QFontMetrics fm{QFont()};
    // Limits are measured with the same metrics the function gets, so the expected texts do not
    // depend on the fonts installed.
    const auto width = [&fm](const char* s) { return fm.horizontalAdvance(QString::fromUtf8(s)); };

    EXPECT_EQ(FitTextToWidth(100000, fm, "WWWWWWWWWW"), "WWWWWWWWWW");
    // One round: four characters from position len/2 - 2 (counting from 1) become "...".
    EXPECT_EQ(FitTextToWidth(width("ab...ghij"), fm, "abcdefghij"), "ab...ghij");
    // This text needs several rounds, and their number depends on the font. So the test checks the
    // width and the dots and not an exact text.
    const std::string fitted = FitTextToWidth(width("WWWWWW"), fm, "WWWWWWWWWWWWWWWW");
    EXPECT_LE(width(fitted.c_str()), width("WWWWWW"));
    EXPECT_NE(fitted.find("..."), std::string::npos);
    // Too narrow for any text: stops at the shortest text instead of running forever.
    EXPECT_EQ(FitTextToWidth(0, fm, "abcdefghij").size(), 5u);
    // A text this short comes back unchanged even though it is wider than the limit, so callers
    // cannot take the result to fit in every case.
    EXPECT_EQ(FitTextToWidth(0, fm, "abc"), "abc");
    EXPECT_EQ(FitTextToWidth(0, fm, ""), "");
}

TEST(StringsTest, AbbreviateTextAfter)
{
    vortisan::test::EnsureGuiApp();
    const QFontMetrics fm{QFont()};
    const auto width = [&fm](const char* s) { return fm.horizontalAdvance(QString::fromUtf8(s)); };
    const char* path = "C:\\folder\\sub\\file.txt";

    EXPECT_EQ(AbbreviateTextAfter(100000, U'\\', path, fm), path);
    // The part up to the first backslash stays, and text is dropped from behind it until the rest
    // fits. The limit is exactly the width of the expected text, so an equal width counts as
    // fitting, and one more character in front of "file.txt" would be too wide.
    EXPECT_EQ(AbbreviateTextAfter(width("C:\\...file.txt"), U'\\', path, fm), "C:\\...file.txt");
    // Too narrow: everything behind the "..." goes, and it stops there.
    EXPECT_EQ(AbbreviateTextAfter(0, U'\\', path, fm), "C:\\...");
    // Without the character the "..." goes in front.
    EXPECT_EQ(AbbreviateTextAfter(0, U'/', "abcdef", fm), "...");
}
