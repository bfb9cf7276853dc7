// The tagged object stream alone, read by a factory that takes every field of a record through one of
// the getters (chosen by the record's kind byte and the field's place), the text-line lists included.
#include "FuzzSession.h"

#include "mapobjects/TCanvas.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TextLines.h"
#include "mapobjects/Units.h"

#include <QColor>

#include <array>
#include <sstream>
#include <vector>

namespace {

bool ReadRecord(TProjectStream& stream, std::uint8_t kind)
{
    // Copies: the getters mark the stream's own list.
    const std::vector<TDataField> fields = stream.Fields();
    if (kind % 7 == 0) {
        std::vector<std::string> lines;
        ReadTextLines(stream, static_cast<std::int16_t>(kind / 7 - 10), kind % 200, kind % 200 + 1, lines);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TDataField& field = fields[i];
        // The class ID and field number that make the key; negative IDs wrap around 65536.
        const int signedKey = field.Key >= 32768 ? field.Key - 65536 : field.Key;
        const int classID = signedKey >= 0
            ? signedKey / TProjectStream::FieldKeyMultiplier
            : -((-signedKey + TProjectStream::FieldKeyMultiplier - 1) / TProjectStream::FieldKeyMultiplier);
        const int number = signedKey - classID * TProjectStream::FieldKeyMultiplier;
        stream.SetClassID(static_cast<std::int16_t>(classID));
        std::string text;
        std::int32_t integer = 0;
        double real = 0.0;
        QColor color;
        TPoint point;
        TDoublePoint exact;
        std::array<std::uint8_t, 37> block{};
        std::vector<std::uint8_t> image;
        switch ((kind + i) % 9) {
        case 0: stream.ReadString(number, text); break;
        case 1: stream.ReadInt32(number, integer); break;
        case 2: stream.ReadDouble(number, real); break;
        case 3: stream.ReadColor(number, color); break;
        case 4: stream.ReadPoint(number, point); break;
        case 5: stream.ReadDoublePoint(number, exact); break;
        case 6: stream.ReadStruct(number, block); break;
        case 7: stream.ReadNestedObject(number, image); break;
        default: {
            TFont font;
            ReadFontFieldsDefault(stream, number % 193, font, TFont{});
            break;
        }
        }
        stream.Ok = true;
    }
    return kind != 0xFF;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    std::stringstream file(vortisan::fuzz::Bytes(data, size), std::ios::in | std::ios::out | std::ios::binary);
    TProjectStream stream(nullptr, file);
    bool loadOK = true;
    stream.ReadProject(ReadRecord, loadOK, [](const std::string&) {});
    return 0;
}
