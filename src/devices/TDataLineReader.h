#pragma once
// Reads the lines of an input data file and splits them into fields. The file is 8-bit text: a line
// ends at CR or LF, and the blanks, tabs, backspaces and line ends after it are passed over, so blank
// lines vanish and only the first line of a file can be empty. A line holds at most 3000 characters; a
// longer one is one bad line, read to its end and dropped (a file of one 10 MB line has one bad line,
// not thousands). The data end at the end of the file or at a Ctrl-Z; the last line needs no line end.
#include <array>
#include <cstddef>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class TDataLineReader
{
public:
    static constexpr std::size_t MaxLineLength = 3000;
    // The end-of-data character of old text files.
    static constexpr char EndOfData = '\x1A';

    enum class TResult
    {
        Line, // a line (possibly empty) was read
        TooLong, // more than MaxLineLength characters: the line holds the first MaxLineLength of them, and
                 // the rest of it has been passed over
        End // no data remain
    };

    explicit TDataLineReader(std::istream& stream) : Stream(stream) {}

    TResult ReadLine(std::string& line);
    // True while characters remain before the end of the file or a Ctrl-Z.
    bool DataRemain();

private:
    void SkipLineEnd();
    std::istream& Stream;
};

// The six delimiter slots of an input data file: comma, space, tab, colon, semicolon, other; 0 is off.
using TDelimiterSlots = std::array<char, 6>;

// The fields of a line: the line is trimmed of blanks (codes up to 32) at both ends; a field ends at
// any character of an active slot; a run of delimiters separates once, so no field is empty; NULs are
// dropped; fields keep their inner blanks unless the space slot is active.
std::vector<std::string> SplitDataFields(std::string_view line, const TDelimiterSlots& delimiters);
// The text trimmed of blanks (codes up to 32) at both ends.
std::string TrimDataText(std::string_view text);
// Opens a data file for reading: only a regular file that opens.
bool OpenDataFileForReading(std::fstream& stream, const std::string& path);
// What keeps `path` from being read as a data file, after its name: "does not exist", "is a folder, not
// a file", "is a FIFO (a named pipe), not a file", "is a device, not a file", "cannot be read (Permission
// denied)"; empty for a regular file that opens.
std::string DataFileProblem(const std::string& path);
// The path as a message names it: absolute and without "." or ".." steps.
std::string ShownDataFilePath(const std::string& path);
// Whether a field holds the missing-data symbol: the field contains the symbol (trimmed) anywhere, so
// that "-99999" and "-9999.00" are missing under "-9999". An empty symbol never matches.
bool IsMissingDataField(std::string_view field, std::string_view symbol);
