#pragma once
// Fonts and lists of text lines in object records (a label's font and description, a text box's font
// and lines). A font is seven fields: colour, size, name, italic, bold, underline, strike-out. A list
// is a count, then one string field per line. Line i is field `firstField` + i of the class; its key runs on into the
// next class numbers' blocks as the plain key arithmetic gives, so long lists keep the file format.
//
// Reading checks the stored count before anything is allocated: it must be 0 or more and no larger
// than the line fields present (or, in legacy files, than the bytes that remain allow); otherwise the
// read fails and nothing is taken.
#include <cstdint>
#include <string>
#include <vector>

class TProjectStream;
class TLegacyStream;
struct TFont;

// The seven font fields from `firstField` on, under the stream's current class ID.
void WriteFontFields(TProjectStream& stream, int firstField, const TFont& font);
// Reads them; missing fields clear the stream's Ok. False when any was missing.
bool ReadFontFields(TProjectStream& stream, int firstField, TFont& font);
// Reads them, each missing field taking the value of `defaults`.
void ReadFontFieldsDefault(TProjectStream& stream, int firstField, TFont& font, const TFont& defaults);

// Writes the count as `countField` and the lines after it. The class ID is left at `classID`.
void WriteTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                    const std::vector<std::string>& lines);
// Reads the count and the lines. False (lines unchanged) when the count is refused or a line is
// missing. The class ID is left at `classID`.
bool ReadTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                   std::vector<std::string>& lines);
// The legacy form: a 4-byte count and as many legacy stream strings.
bool ReadLegacyTextLines(TLegacyStream& legacy, std::vector<std::string>& lines);
