/*
 * Turns a byte stream into lines and lines into fields, and tells whether a path can be read as a
 * data file at all. The reading looks one character ahead with peek and takes a character only
 * once its role is known, so the stream position is the only state carried from one ReadLine call
 * to the next. A line from ReadLine is meant for SplitDataFields, and a single field for
 * IsMissingDataField. The path functions at the end stand apart from this and do not touch the
 * reader.
 */
#include "devices/TDataLineReader.h"

#include "mapobjects/Strings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsLineEnd(int c)
{
    return c == '\r' || c == '\n';
}

bool IsPassedOver(int c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\b';
}

// The cast matters where char is signed: a byte such as 0xE9 would be negative there, count as at
// most 32, and be trimmed off the end of a text.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

bool TDataLineReader::DataRemain()
{
    const int c = Stream.peek();
    return c != std::char_traits<char>::eof() && c != static_cast<unsigned char>(EndOfData);
}

void TDataLineReader::SkipLineEnd()
{
    // The end of the stream matches none of these characters, which ends the loop. Blanks at the
    // start of the next line go too: after "1\r\n  2" the second line read is "2".
    while (IsPassedOver(Stream.peek()))
        Stream.get();
}

TDataLineReader::TResult TDataLineReader::ReadLine(std::string& line)
{
    line.clear();
    if (!DataRemain())
        return TResult::End;
    for (;;) {
        const int c = Stream.peek();
        // Data that stop without a line end still make a line; End comes from the next call, when
        // DataRemain finds nothing.
        if (c == std::char_traits<char>::eof() || c == static_cast<unsigned char>(EndOfData))
            return TResult::Line;
        if (IsLineEnd(c)) {
            SkipLineEnd();
            return TResult::Line;
        }
        Stream.get();
        // A character beyond a full line makes the line too long: the rest of it goes too, so that the
        // line counts as one bad line, whatever its length.
        if (line.size() == MaxLineLength) {
            for (int d = Stream.peek(); d != std::char_traits<char>::eof() && d != static_cast<unsigned char>(EndOfData) &&
                 !IsLineEnd(d);
                 d = Stream.peek())
                Stream.get();
            SkipLineEnd();
            return TResult::TooLong;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::string TrimDataText(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    // The bound at first ends the loop for a text of blanks alone, which gives an empty string.
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

std::vector<std::string> SplitDataFields(std::string_view line, const TDelimiterSlots& delimiters)
{
    const std::string trimmed = TrimDataText(line);
    std::vector<std::string> fields;
    std::string field;
    const auto isDelimiter = [&delimiters](char c) {
        for (char d : delimiters)
            if (d != 0 && c == d)
                return true;
        return false;
    };
    for (char c : trimmed) {
        if (c == '\0')
            continue;
        if (isDelimiter(c)) {
            // Only a filled field is stored, so "1,,2" gives two fields, "1" and "2", and a gap
            // moves the later fields forward.
            if (!field.empty())
                fields.push_back(std::move(field));
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty())
        fields.push_back(std::move(field));
    return fields;
}

bool IsMissingDataField(std::string_view field, std::string_view symbol)
{
    // Any field that carries the symbol is missing: files mark gaps with variants of it ("-99999",
    // "-9999.00") as often as with the symbol itself, and none of them is a reading.
    const std::string mark = TrimDataText(symbol);
    // find reports a match at 0 for an empty text, so without the first test an empty symbol would
    // make every field missing.
    return !mark.empty() && field.find(mark) != std::string_view::npos;
}

std::string DataFileProblem(const std::string& path)
{
    if (path.empty())
        return "does not exist";
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string("does not exist")
                                                   : "cannot be read (" + std::generic_category().message(errno) + ")";
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "is a FIFO (a named pipe), not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "is a device, not a file";
    if (S_ISSOCK(info.st_mode))
        return "is a socket, not a file";
    if (!S_ISREG(info.st_mode))
        return "is not a file";
    // Opened without reading: a FIFO put there meanwhile would block, but a regular file never does.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return "cannot be read (" + std::generic_category().message(errno) + ")";
    ::close(descriptor);
    return {};
}

std::string ShownDataFilePath(const std::string& path)
{
    if (path.empty())
        return path;
    return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString();
}

bool OpenDataFileForReading(std::fstream& stream, const std::string& path)
{
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile())
        return false;
    stream.open(path, std::ios::in | std::ios::binary);
    return stream.is_open() && stream.good();
}
