/*
 * Stores lists of text lines and font settings as numbered fields of a project stream, and reads
 * lines from legacy streams too. A list is a count followed by one field per line; when the lines
 * outgrow the fields of one class, they run on into the following class numbers. Writer and reader
 * find a line through the same mapping, so the two stay in step. The line readers and
 * ReadFontFields build their result aside and hand it over only on success, while
 * ReadFontFieldsDefault fills the gaps from defaults.
 */
#include "mapobjects/TextLines.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"

#include <algorithm>

namespace {

constexpr int FieldsPerClass = TProjectStream::FieldKeyMultiplier;
// The largest line index whose key still fits into 16 bits.
int MaxLines(int16_t classID, int firstField)
{
    // A key is the class number times FieldsPerClass plus the field number. If the first key is
    // 65530, six lines fit, with keys 65530 to 65535; a first key beyond 65535 leaves room for
    // none.
    const int firstKey = classID * FieldsPerClass + firstField;
    return std::max(0, 65535 - firstKey + 1);
}

// Selects the class block that holds line i and returns its field number there.
int SelectLineField(TProjectStream& stream, int16_t classID, int firstField, int i)
{
    // With firstField 2, line FieldsPerClass - 2 gives field FieldsPerClass, which is field 0 of
    // the class after classID. The stream is left on that class, so callers have to select their
    // own again.
    const int field = firstField + i;
    stream.SetClassID(static_cast<int16_t>(classID + field / FieldsPerClass));
    return field % FieldsPerClass;
}

} // namespace

void WriteTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                    const std::vector<std::string>& lines)
{
    // Lines beyond the limit are dropped, and the count stored is that of the lines really
    // written, so the reader looks for no others.
    const int count =
        static_cast<int>(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(MaxLines(classID, firstField))));
    stream.SetClassID(classID);
    stream.WriteInt32(countField, count);
    for (int i = 0; i < count; ++i)
        stream.WriteString(SelectLineField(stream, classID, firstField, i), lines[static_cast<std::size_t>(i)]);
    // Back to the caller's class, so that fields written next do not land in a block the lines ran
    // into.
    stream.SetClassID(classID);
}

bool ReadTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                   std::vector<std::string>& lines)
{
    stream.SetClassID(classID);
    int32_t count = 0;
    if (!stream.ReadInt32(countField, count))
        return false;
    // Bounded by the fields of the record before any line is looked for.
    if (count < 0 || count > MaxLines(classID, firstField) || static_cast<std::size_t>(count) > stream.Fields().size())
        return false;
    // A first pass checks that every line is present before any text is read; one gap refuses the
    // whole list and leaves the caller's lines untouched.
    for (int i = 0; i < count; ++i) {
        const bool present = stream.HasField(SelectLineField(stream, classID, firstField, i));
        if (!present) {
            stream.SetClassID(classID);
            return false;
        }
    }
    std::vector<std::string> read;
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string line;
        stream.ReadString(SelectLineField(stream, classID, firstField, i), line);
        read.push_back(std::move(line));
    }
    stream.SetClassID(classID);
    if (!stream.Ok)
        return false;
    // Replaces the caller's list only now that every line has been read.
    lines = std::move(read);
    return true;
}

bool ReadLegacyTextLines(TLegacyStream& legacy, std::vector<std::string>& lines)
{
    int32_t count = 0;
    // A legacy string takes at least its 4-byte length and one byte.
    if (!legacy.ReadCount(count, 5, 0))
        return false;
    std::vector<std::string> read;
    // A stream that cannot tell its length bounds nothing: the lines are taken as they come.
    read.reserve(static_cast<std::size_t>(std::min(count, 1024)));
    for (int i = 0; i < count; ++i) {
        std::string line;
        if (!legacy.ReadString(line))
            return false;
        read.push_back(std::move(line));
    }
    lines = std::move(read);
    return true;
}

// Takes seven consecutive fields, firstField to firstField + 6, in whatever class the caller has
// selected. Both font readers rely on this order.
void WriteFontFields(TProjectStream& stream, int firstField, const TFont& font)
{
    stream.WriteColor(firstField, font.Color);
    stream.WriteInt32(firstField + 1, font.Size);
    stream.WriteString(firstField + 2, font.Name);
    stream.WriteBool(firstField + 3, font.Italic);
    stream.WriteBool(firstField + 4, font.Bold);
    stream.WriteBool(firstField + 5, font.Underline);
    stream.WriteBool(firstField + 6, font.StrikeOut);
}

bool ReadFontFields(TProjectStream& stream, int firstField, TFont& font)
{
    TFont read = font;
    int32_t size = read.Size;
    bool ok = stream.ReadColor(firstField, read.Color);
    // The read stands left of && so that it takes place even after an earlier field failed. One
    // missing field makes the result false, and the caller's font stays as it was.
    ok = stream.ReadInt32(firstField + 1, size) && ok;
    ok = stream.ReadString(firstField + 2, read.Name) && ok;
    ok = stream.ReadBool(firstField + 3, read.Italic) && ok;
    ok = stream.ReadBool(firstField + 4, read.Bold) && ok;
    ok = stream.ReadBool(firstField + 5, read.Underline) && ok;
    ok = stream.ReadBool(firstField + 6, read.StrikeOut) && ok;
    read.Size = size;
    if (ok)
        font = read;
    return ok;
}

// Unlike ReadFontFields it judges each field by itself and writes straight into the font: a record
// with only a colour gives that colour and the defaults for the rest.
void ReadFontFieldsDefault(TProjectStream& stream, int firstField, TFont& font, const TFont& defaults)
{
    int32_t size = defaults.Size;
    stream.ReadColorDefault(firstField, font.Color, defaults.Color);
    stream.ReadInt32Default(firstField + 1, size, defaults.Size);
    font.Size = size;
    stream.ReadStringDefault(firstField + 2, font.Name, defaults.Name);
    stream.ReadBoolDefault(firstField + 3, font.Italic, defaults.Italic);
    stream.ReadBoolDefault(firstField + 4, font.Bold, defaults.Bold);
    stream.ReadBoolDefault(firstField + 5, font.Underline, defaults.Underline);
    stream.ReadBoolDefault(firstField + 6, font.StrikeOut, defaults.StrikeOut);
}
