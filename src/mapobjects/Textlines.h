#pragma once
// Lists of text lines in object records (a label's description, a text box's lines): a count, then
// one string field per line. Line i is field `firstField` + i of the class; its key runs on into the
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

// Writes the count as `countField` and the lines after it. The class ID is left at `classID`.
void WriteTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                    const std::vector<std::string>& lines);
// Reads the count and the lines. False (lines unchanged) when the count is refused or a line is
// missing. The class ID is left at `classID`.
bool ReadTextLines(TProjectStream& stream, int16_t classID, int countField, int firstField,
                   std::vector<std::string>& lines);
// The legacy form: a 4-byte count and as many legacy stream strings.
bool ReadLegacyTextLines(TLegacyStream& legacy, std::vector<std::string>& lines);
