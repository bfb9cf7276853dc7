#pragma once
// Counted lists of a record (a shape's nodes, an image's fill points) run past field 199 of one class
// level, and their keys continue into the blocks of the following class IDs. The stream takes a field
// number below 200 under a class ID, so a large number is written and read as the same key under a
// later ID: this selects that ID and answers the number within its block.
#include "mapobjects/TProjectStream.h"

inline int SelectWideField(TProjectStream& stream, std::int16_t classID, int fieldNumber)
{
    const int block = TProjectStream::MaxFieldNumber + 1;
    stream.SetClassID(static_cast<std::int16_t>(classID + fieldNumber / block));
    return fieldNumber % block;
}
