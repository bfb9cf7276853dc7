#pragma once
// Shared texts, field splitting, number tests and formats, line and stream-string I/O, path and
// width helpers. Every number written here uses the point as decimal separator, whatever the locale.
//
// Text in the core is UTF-8. The byte-stream functions below (ReadTextLine, WriteText*,
// Read/WriteStreamString) stand at the file boundary: files hold 8-bit Latin-1, so they convert
// Latin-1 <-> UTF-8 themselves. Callers pass and receive UTF-8.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFontMetrics;

// ---------------------------------------------------------------------------------------------
// Shared texts
// ---------------------------------------------------------------------------------------------
inline const std::string MissingValueText = "-9999";
inline const std::string UnknownValueText = "????";
inline const std::string BlankText = " ";
inline const std::string IndentText = "     ";
inline const std::string EmptyText = "";
inline const std::string OpenBracketText = "(";
inline const std::string CloseBracketText = ")";
inline const std::string NameSeparatorText = ": ";
inline const std::string GivenSuffixText = "  (given)";
inline const std::string CalculatedSuffixText = "  (calculated)";
inline const std::string NotEnabledText = "Not enabled";
inline const std::string StepCancelledText = "Step cancelled due to error";
inline const std::string RunCompletedText = "Run completed.";
inline const std::string ResultsPendingText = "Model run is incomplete; new results pending";
inline const std::string StandardDeviationText = "Standard Deviation";
inline const std::string ConfidenceIntervalText = "Confidence Interval";
inline const std::string RelativeDeviationText = "Standard Deviation / Mean";
inline const std::string EmissionRateText = "Emission Rate (";
inline const std::string TrueText = "true";
inline const std::string FalseText = "false";
inline const std::string ProductPrefixText = "Vortisan ";
inline const std::string ProductCaptionText = ProductPrefixText + "- "; // "Vortisan - "
inline const std::string ErrorWordText = "Error ";
// The captions of the program's message boxes: "Vortisan - Query" and so on.
inline const std::string QueryCaption = ProductCaptionText + "Query";
inline const std::string NoticeCaption = ProductCaptionText + "Notice";
inline const std::string WarningCaption = ProductCaptionText + "Warning";
inline const std::string ErrorCaption = ProductCaptionText + "Error";
inline const std::string FileErrorCaption = ProductCaptionText + "File Error";
// The question before an output file is replaced; it names the file, since a project may write several.
inline std::string OverwriteQuestion(const std::string& path)
{
    return "Overwrite existing output file?\n'" + path + "'";
}
inline const std::string UnspecifiedErrorText = "unspecified run-time error occurred;";

// Counts below 11 are spelled with these words in messages.
inline const std::array<std::string, 11> NumberWords = {"zero", "one",   "two",   "three", "four", "five",
                                                        "six",  "seven", "eight", "nine",  "ten"};

// Texts of the error codes 0 to 16, indexed by code.
inline const std::array<std::string, 17> ErrorCodeTexts = {
    "no error",
    "attempt to write to invalid data channel",
    "error while deleting data bus",
    "error while allocating memory",
    "error while generating touchdowns",
    "error while transmitting input file data",
    "assigned non-valid data",
    "attempt to assign non-valid measurement height",
    "attempt to assign non-valid wind speed",
    "incorrect data type for specified stability mode",
    "error while connecting data channel",
    "error while disconnecting data channel",
    "error while parsing input data",
    "error while creating object",
    "error while deleting object",
    "error while closing project",
    "error while loading project file",
};

// ---------------------------------------------------------------------------------------------
// Field splitting and number tests
// ---------------------------------------------------------------------------------------------
// Splits a line into fields at a delimiter (0: any of blank, TAB, ':', ',' and ';'). The line is
// trimmed of control characters and blanks first; a run of delimiters separates once; only a
// line starting with a non-blank delimiter yields an empty (first) field. Always true.
bool SplitFieldsByChar(std::string_view text, std::vector<std::string>& fields, char delimiter = 0);
// The same with a set of up to five delimiters; 0 entries are unused. A set without any
// delimiter yields no field.
bool SplitFields(std::string_view text, std::vector<std::string>& fields, const std::array<char, 5>& delimiters);

// Whether a line is a data line of numbers and stability-class tokens; `marker` is the
// file's no-value text.
bool IsNumericLine(std::string_view text, std::string_view marker);
bool IsStabilityClassToken(std::string_view token);
// Whether the text is a well-formed decimal number: optional sign, at least one digit, at most
// one point, optional exponent ("e" or "E", not first) with optional sign and at least one
// digit. No blanks allowed; the point is the only decimal separator.
bool IsValidNumber(std::string_view text);
// IsValidNumber, and no "." and no upper-case "E" (a lower-case exponent passes: "1e5").
bool IsValidInteger(std::string_view text);
// A text read as a number: its value, or why it is none. Every text that becomes a number (a channel's
// value, a field of a file) is read through ReadNumber, so that all readers take and refuse the same.
enum class TNumberFault : uint8_t
{
    None,
    NotANumber, // fails IsValidNumber ("inf", "nan", "0x4b0", "1.5e", " 12 ")
    OutOfRange // a number beyond the largest a double holds ("1e309", "-1e309")
};
struct TNumberReading
{
    double Value = 0.0;
    TNumberFault Fault = TNumberFault::NotANumber;
    explicit operator bool() const { return Fault == TNumberFault::None; }
};
// A number too small for a double ("1e-400") reads as 0, the nearest value a double holds: no
// measurement tells it from zero.
TNumberReading ReadNumber(std::string_view text);
// Why a text is no number, after "'<text>' ": "is not a number", "is beyond the range of numbers".
std::string NumberFaultText(TNumberFault fault);
// A refused text as a message quotes it: at most its first 64 characters, then "... (N characters)";
// a control character becomes '?', so that the quote never breaks a line of a log or file.
std::string QuotedExcerpt(std::string_view text);
// The control characters of a UTF-8 text are those below U+0020, U+007F (DEL) and U+0080-U+009F (C1,
// which a Latin-1 file holds as single bytes and some readers take for line ends): the first of them.
std::optional<char32_t> FirstControlCharacter(std::string_view utf8);
// The text with each of its control characters as '?'.
std::string ControlsAsQuestionMarks(std::string_view utf8);
// A character as a message names it: "U+0085".
std::string CharacterCode(char32_t character);
// The characters of a UTF-8 text (a stray byte counts as one).
std::size_t CharacterCount(std::string_view utf8);
// The value of a text ReadNumber takes; nothing otherwise.
std::optional<double> ParseNumber(std::string_view text);
// The text without blanks and control characters at either end.
std::string TrimBlanksAndControls(std::string_view text);
// Where `part` first stands in `text`, ASCII letters of either case taken alike (".VSX" is ".vsx");
// npos when nowhere.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part);

// ---------------------------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------------------------
// Display formats; 0 gives "0.0", values within 1 of -9999.9 give "-9999", NaN and infinities
// give "-9999" as well.
std::string FormatValue(double x);
std::string FormatValuePrecise(double x);
std::string FormatValueBrief(double x);
// The automatic format of output data files: whole numbers (relative fraction < 1e-4, below 1e9)
// without separator, else as FormatValue.
std::string FormatDataValue(double x);
// A count of significant figures, for output data files and channel texts. A whole number below
// 10^digits is written with its own digits and no padding ("1390"); a larger one in exponent form.
std::string FormatSignificant(int digits, double x);
// "m:ss", "h:mm:ss" or "d:hh:mm:ss".
std::string FormatDuration(std::int64_t seconds);
// Eight upper-case hexadecimal digits, optionally after "0x".
std::string FormatHex(std::uint32_t value, bool prefix);
// Formats a value by a number pattern ("0" a digit always written, "#" a digit written when
// significant, "." the point, "e-" scientific notation with the exponent's sign written only when
// negative, "e+" with it always written). The last digit shown is rounded half away from zero on the
// shortest decimal text that reads back as the value (0.045 gives "0.05" with "0.00"). The one
// formatter of the program: files, summaries and the numeric edit all show numbers through it.
std::string FormatByPattern(double x, std::string_view pattern);

// ---------------------------------------------------------------------------------------------
// Latin-1 <-> UTF-8 (the file boundary)
// ---------------------------------------------------------------------------------------------
// The program keeps its texts in UTF-8; its files hold 8-bit Latin-1 text. These are the one place that
// converts between the two.
std::string Latin1ToUtf8(std::string_view latin1);
// Characters outside Latin-1 (and malformed bytes) become '?'; callers that must not lose a character
// ask CharactersBeyondLatin1 first.
std::string Utf8ToLatin1(std::string_view utf8);
// The Latin-1 bytes of the text, or nothing when it holds a character Latin-1 lacks.
std::optional<std::string> Utf8ToLatin1Exactly(std::string_view utf8);
// The characters of the text that Latin-1 cannot hold, each once, in order of first appearance
// (a malformed byte counts as U+FFFD); empty when the text fits.
std::string CharactersBeyondLatin1(std::string_view utf8);
// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// Text from a file made outside the program (a batch file, a list of names, a data file): UTF-8 when
// its bytes are well-formed UTF-8, else Latin-1, as older files were written. A Latin-1 text with
// accents is almost never well-formed UTF-8 (an accented letter would have to be followed by one of
// the symbols 0x80-0xBF every time).
std::string TextFromFile(std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Streams and lines
// ---------------------------------------------------------------------------------------------
// Reads one line of at most `size` bytes, as TextFromFile gives it. CR or LF ends it; the blanks,
// CRs, LFs, TABs and backspaces after it are skipped, so empty lines vanish. Returns false when `size`
// bytes were read before a line end: `line` then holds them and the rest stays in the stream.
bool ReadTextLine(std::istream& stream, std::string& line, std::size_t size);
bool WriteText(std::ostream& stream, std::string_view text); // the characters only
bool WriteTextLine(std::ostream& stream, std::string_view text); // the text, then CR LF
bool WriteLineEnd(std::ostream& stream); // CR LF

// Longest text the legacy stream string form carries (longer ones are cut on writing).
inline constexpr std::size_t MaxStreamStringLength = 2058;
// Legacy stream string: int32 LE n = characters + 1, the characters, a NUL.
// Returns the stream's state after writing.
bool WriteStreamString(std::ostream& stream, std::string_view text);
// Reads the legacy stream string form. A stored length outside 1..2059 or a short read is a
// failure: false, and `text` keeps its value.
bool ReadStreamString(std::istream& stream, std::string& text);

// ---------------------------------------------------------------------------------------------
// Paths and widths
// ---------------------------------------------------------------------------------------------
// Turns the backslashes of a path read from a file into slashes.
std::string NormalizePath(std::string_view path);
// The folder part up to and including the last separator ('/' or '\'); "./" without one;
// an empty path gives "".
std::string ExtractDirectory(std::string_view path);
// The name after the last separator; a name longer than maxLength becomes its first 7
// characters, "..." and its last 10.
std::string AbbreviateFileName(std::string_view path, int maxLength);
// Shortens the text in the middle ("...") until it fits; stops at the shortest text reachable.
std::string FitTextToWidth(int maxWidth, const QFontMetrics& metrics, std::string_view text);
// Shortens the text behind the first occurrence of `ch` ("...") until it fits; stops at the
// shortest text reachable.
std::string AbbreviateTextAfter(int maxWidth, char32_t ch, std::string_view text, const QFontMetrics& metrics);
bool FolderExists(std::string_view path);
// Whether a file or folder matches the path; with wildcards allowed, '*' and '?' in the name part
// match as patterns.
bool FileExistsOnDisk(std::string_view path, bool wildcardsAllowed);
