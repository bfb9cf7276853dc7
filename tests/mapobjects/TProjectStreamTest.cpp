#include "mapobjects/TProjectStream.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "project/TSession.h"
#include "mapobjects/TestNumbers.h"
#include "mapobjects/Units.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TProfile.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TMapGrid.h"
#include "project/TClock.h"
#include "sensors/TWindVane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vortisan::test::SameBits;

using Bytes = std::vector<std::uint8_t>;

std::string ToString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Writes through a fresh stream and returns the bytes.
Bytes Write(const std::function<void(TProjectStream&)>& body)
{
    std::ostringstream out;
    TProjectStream stream(nullptr, out);
    body(stream);
    return ToBytes(out.str());
}

// Ten bytes behind the records: a record's marker must stand before the last ten bytes of the stream,
// and real files always have many fields behind it. They are a trailer (the byte 0, then the text "2.0."
// as an int32 length 5, its characters and a NUL), which ends the objects: a byte between fields that
// begins none is damage.
const Bytes Padding = {0x00, 0x05, 0x00, 0x00, 0x00, '2', '.', '0', '.', 0x00};

Bytes Padded(Bytes bytes)
{
    bytes.insert(bytes.end(), Padding.begin(), Padding.end());
    return bytes;
}

struct ReadOutcome
{
    bool LoadOK = true;
    bool Ok = true;
    bool ObjectFailed = false;
    bool UnreadFields = false;
    bool DefaultsUsed = false;
    bool CutShort = false;
    bool TrailerFollows = false;
    int TrailingDefaults = 0;
    std::int64_t DamagedAt = -1;
    std::size_t UnreadFieldTotal = 0;
    std::int64_t FirstUnreadAt = -1;
    std::int64_t LastFieldEnd = -1;
    std::int64_t EndPosition = -1;
    std::vector<std::uint8_t> Kinds;
    std::string Message;
};

// Reads a stream with a factory that records each kind and lets `construct` read the fields.
ReadOutcome Read(const Bytes& bytes, const std::function<bool(TProjectStream&)>& construct, std::size_t headerBytes = 0)
{
    std::istringstream in(ToString(bytes));
    in.seekg(static_cast<std::streamoff>(headerBytes));
    ReadOutcome result;
    TProjectStream stream(nullptr, in);
    stream.ReadProject(
        [&](TProjectStream& s, std::uint8_t kind) {
            result.Kinds.push_back(kind);
            return construct(s);
        },
        result.LoadOK, [&](const std::string& text) { result.Message = text; });
    result.Ok = stream.Ok;
    result.ObjectFailed = stream.ObjectFailed;
    result.UnreadFields = stream.UnreadFields;
    result.DefaultsUsed = stream.DefaultsUsed;
    result.CutShort = stream.CutShort;
    result.TrailerFollows = stream.TrailerFollows;
    result.TrailingDefaults = stream.TrailingDefaults;
    result.DamagedAt = stream.DamagedAt;
    result.UnreadFieldTotal = stream.UnreadFieldTotal;
    result.FirstUnreadAt = stream.FirstUnreadAt;
    result.LastFieldEnd = stream.LastFieldEnd;
    result.EndPosition = static_cast<std::int64_t>(in.tellg());
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------
TEST(TProjectStreamTest, FieldKeysAreClassIdTimes200PlusFieldNumberIn16Bits)
{
    struct Case
    {
        std::int16_t id;
        int field;
        std::uint16_t key;
    };
    const Case cases[] = {
        {ClassIDs::TMapObject, 0, 9200},       {ClassIDs::TMapObject, 27, 9227},
        {ClassIDs::TDataBus, 3, 65339}, // -200 + 3 wraps to 65536 - 197
        {ClassIDs::TDataBus, 0, 65336},        {ClassIDs::TDataChannel, 199, 65335},
        {ClassIDs::TSensorLocation, 0, 64936}, {ClassIDs::TConcentrationData, 0, 64536},
        {ClassIDs::T1DPlatform, 0, 0},         {ClassIDs::TMultiSegmentPlatform, 199, 21199},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TProjectStream::MakeKey(c.id, c.field), c.key) << c.id << "/" << c.field;
    // Every key of the inline structures lies above 64,000.
    for (std::int16_t id = -5; id <= -1; ++id) {
        for (int field = 0; field <= 199; ++field)
            EXPECT_GT(TProjectStream::MakeKey(id, field), 64000);
    }
}

TEST(TProjectStreamTest, ClassIdsHaveTheirNumbers)
{
    EXPECT_EQ(ClassIDs::TMapObject, 46);
    EXPECT_EQ(TMOSurfaceLayerModel::ClassID, TProfile::ClassID);
    EXPECT_EQ(ClassIDs::TConcentrationData, ClassIDs::TSonicCalculator);
    EXPECT_EQ(TConnector::ClassID, 23);
    EXPECT_EQ(TClock::ClassID, 67);
    EXPECT_EQ(ClassIDs::TMultiSegmentPlatform, 105);
    std::ostringstream out;
    EXPECT_EQ(TProjectStream(nullptr, out).ClassID, 46);
}

// ---------------------------------------------------------------------------------------------
// Exact bytes of a record
// ---------------------------------------------------------------------------------------------
namespace {
void WriteFixtureRecord(TProjectStream& s)
{
    s.WriteSignature();
    s.BeginObject(9);
    s.SetClassID(ClassIDs::TMapObject);
    s.WriteBool(4, true);
    s.WriteInt32(14, 258);
    s.WriteByte(15, 9);
    s.WritePoint(23, TPoint{3, -1});
    s.WriteString(25,
                  "Gr\xC3\xBC\xC3\x9F"
                  "e"); // "Grüße" in UTF-8
    s.SetClassID(ClassIDs::TDataBus);
    s.WriteInt32(0, 0);
    s.SetClassID(TMapGrid::ClassID);
    s.WriteInt16(3, -2);
    s.WriteFloat(4, 0.5f);
    s.WriteDouble(5, 1.5);
    s.WriteColor(6, QColor(0x11, 0x22, 0x33));
    s.WriteDoublePoint(7, TDoublePoint{-2.0, 0.25});
    s.WriteNestedObject(8, "AB", 2);
}

// Worked out by hand from the format.
const Bytes FixtureBytes = {
    0x40, // signature '@'
    0x7C, 0x09, // object marker '|', kind 9
    0x2A, 0xF4, 0x23, 0x01, 0x01, // key 46*200+4 = 9204 = 0x23F4, 1 byte: true
    0x2A, 0xFE, 0x23, 0x04, 0x02, 0x01, 0x00, 0x00, // key 9214, int32 258 = 0x00000102
    0x2A, 0xFF, 0x23, 0x01, 0x09, // key 9215, byte 9
    0x2A, 0x07, 0x24, 0x08, // key 9223 = 0x2407, 8 bytes: point
    0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, //   x = 3, y = -1
    0x2A, 0x09, 0x24, 0x06, // key 9225, string of 5 characters + NUL
    0x47, 0x72, 0xFC, 0xDF, 0x65, 0x00, //   "Grüße" in Latin-1, NUL
    0x2A, 0x38, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x00, // key -1*200+0 = -200 -> 65336 = 0xFF38, int32 0
    0x2A, 0x2B, 0x23, 0x02, 0xFE, 0xFF, // key 45*200+3 = 9003 = 0x232B, int16 -2
    0x2A, 0x2C, 0x23, 0x04, 0x00, 0x00, 0x00, 0x3F, // key 9004, float 0.5 = 0x3F000000
    0x2A, 0x2D, 0x23, 0x08, // key 9005, double 1.5 = 0x3FF8000000000000
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,
    0x2A, 0x2E, 0x23, 0x04, 0x11, 0x22, 0x33, 0x00, // key 9006, colour R=11 G=22 B=33 as 0x00332211
    0x2A, 0x2F, 0x23, 0x10, // key 9007, 16 bytes: double point
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, //   x = -2.0 = 0xC000000000000000
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, //   y = 0.25 = 0x3FD0000000000000
    0x2B, 0x30, 0x23, 0x02, 0x00, 0x00, 0x00, // key 9008, nested object: long form, length 2
    0x41, 0x42, //   "AB"
};
} // namespace

TEST(TProjectStreamTest, WrittenRecordMatchesHandWorkedBytes)
{
    EXPECT_EQ(Write(WriteFixtureRecord), FixtureBytes);
}

TEST(TProjectStreamTest, HandWorkedBytesReadBackIntoTheirValues)
{
    bool b = false;
    std::int32_t i32 = 0, bus = 7;
    std::uint8_t u8 = 0;
    TPoint p;
    std::string text;
    std::int16_t i16 = 0;
    float f = 0;
    double d = 0;
    QColor c;
    TDoublePoint dp;
    std::vector<std::uint8_t> image;
    const ReadOutcome r = Read(Padded(FixtureBytes), [&](TProjectStream& s) {
        s.SetClassID(ClassIDs::TMapObject);
        s.ReadBool(4, b);
        s.ReadInt32(14, i32);
        s.ReadByte(15, u8);
        s.ReadPoint(23, p);
        s.ReadString(25, text);
        s.SetClassID(ClassIDs::TDataBus);
        s.ReadInt32(0, bus);
        s.SetClassID(TMapGrid::ClassID);
        s.ReadInt16(3, i16);
        s.ReadFloat(4, f);
        s.ReadDouble(5, d);
        s.ReadColor(6, c);
        s.ReadDoublePoint(7, dp);
        s.ReadNestedObject(8, image);
        return true;
    });
    EXPECT_TRUE(r.LoadOK);
    EXPECT_TRUE(r.Ok);
    EXPECT_FALSE(r.UnreadFields);
    EXPECT_FALSE(r.DefaultsUsed);
    EXPECT_EQ(r.Kinds, std::vector<std::uint8_t>{9});
    EXPECT_TRUE(b);
    EXPECT_EQ(i32, 258);
    EXPECT_EQ(u8, 9);
    EXPECT_EQ(p, (TPoint{3, -1}));
    EXPECT_EQ(text,
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(bus, 0);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(c, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(dp, (TDoublePoint{-2.0, 0.25}));
    EXPECT_EQ(image, (std::vector<std::uint8_t>{'A', 'B'}));
    // The file is left just behind the last field, before the padding.
    EXPECT_EQ(r.EndPosition, static_cast<std::int64_t>(FixtureBytes.size()));
}

namespace {
struct FakeObject
{
    std::uint8_t Kind;
    std::int32_t Value;
    void Write(TProjectStream& s) const
    {
        s.SetClassID(ClassIDs::TMapObject);
        s.WriteInt32(14, Value);
    }
};
} // namespace

TEST(TProjectStreamTest, WriteProjectWritesTheSignatureThenEveryObjectInListOrder)
{
    FakeObject first{3, 1}, second{59, -1};
    const std::vector<FakeObject*> list = {&first, &second};
    const Bytes bytes = Write([&](TProjectStream& s) { s.WriteProject(list); });
    const Bytes expected = {
        0x40, // signature
        0x7C, 0x03, // first object, kind 3
        0x2A, 0xFE, 0x23, 0x04, 0x01, 0x00, 0x00, 0x00, //   key 9214, int32 1
        0x7C, 0x3B, // second object, kind 59
        0x2A, 0xFE, 0x23, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, //   key 9214, int32 -1
    };
    EXPECT_EQ(bytes, expected);
}

// ---------------------------------------------------------------------------------------------
// Typed round trips, field forms and lengths
// ---------------------------------------------------------------------------------------------
namespace {
struct RoundTripCase
{
    const char* Name;
    std::function<void(TProjectStream&)> Put; // writes field 5
    std::function<void(TProjectStream&)> Get; // reads field 5 and checks the value
    bool LongForm;
    std::uint32_t DataLength;
};

std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    const auto add = [&](const char* name, auto put, auto get, bool longForm, std::uint32_t length) {
        cases.push_back({name, put, get, longForm, length});
    };
    for (bool v : {false, true}) {
        add(
            "bool", [v](TProjectStream& s) { s.WriteBool(5, v); },
            [v](TProjectStream& s) {
                bool r = !v;
                EXPECT_TRUE(s.ReadBool(5, r));
                EXPECT_EQ(r, v);
            },
            false, 1);
    }
    for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{0x7C}, std::uint8_t{255}}) {
        add(
            "byte", [v](TProjectStream& s) { s.WriteByte(5, v); },
            [v](TProjectStream& s) {
                std::uint8_t r = 1;
                EXPECT_TRUE(s.ReadByte(5, r));
                EXPECT_EQ(r, v);
            },
            false, 1);
    }
    for (std::int16_t v : {std::numeric_limits<std::int16_t>::min(), std::int16_t{-1}, std::int16_t{0x2A7C},
                           std::numeric_limits<std::int16_t>::max()}) {
        add(
            "int16", [v](TProjectStream& s) { s.WriteInt16(5, v); },
            [v](TProjectStream& s) {
                std::int16_t r = 1;
                EXPECT_TRUE(s.ReadInt16(5, r));
                EXPECT_EQ(r, v);
            },
            false, 2);
    }
    for (std::int32_t v :
         {std::numeric_limits<std::int32_t>::min(), -9999, 0, 0x2B2A7C40, std::numeric_limits<std::int32_t>::max()}) {
        add(
            "int32", [v](TProjectStream& s) { s.WriteInt32(5, v); },
            [v](TProjectStream& s) {
                std::int32_t r = 1;
                EXPECT_TRUE(s.ReadInt32(5, r));
                EXPECT_EQ(r, v);
            },
            false, 4);
    }
    for (float v : {-0.0f, 1e-45f, 3.4e38f, std::numeric_limits<float>::quiet_NaN()}) {
        add(
            "float", [v](TProjectStream& s) { s.WriteFloat(5, v); },
            [v](TProjectStream& s) {
                float r = 1;
                EXPECT_TRUE(s.ReadFloat(5, r));
                EXPECT_TRUE(SameBits(r, v));
            },
            false, 4);
    }
    for (double v : {-0.0, 4.9e-324, std::numbers::pi, -std::numeric_limits<double>::infinity()}) {
        add(
            "double", [v](TProjectStream& s) { s.WriteDouble(5, v); },
            [v](TProjectStream& s) {
                double r = 1;
                EXPECT_TRUE(s.ReadDouble(5, r));
                EXPECT_TRUE(SameBits(r, v));
            },
            false, 8);
    }
    for (QColor v : {QColor(0, 0, 0), QColor(255, 255, 208), QColor(1, 2, 3)}) {
        add(
            "colour", [v](TProjectStream& s) { s.WriteColor(5, v); },
            [v](TProjectStream& s) {
                QColor r(9, 9, 9);
                EXPECT_TRUE(s.ReadColor(5, r));
                EXPECT_EQ(r, v);
            },
            false, 4);
    }
    add(
        "point",
        [](TProjectStream& s) {
            s.WritePoint(5, TPoint{-12000, 12000});
        },
        [](TProjectStream& s) {
            TPoint r;
            EXPECT_TRUE(s.ReadPoint(5, r));
            EXPECT_EQ(r, (TPoint{-12000, 12000}));
        },
        false, 8);
    add(
        "double point",
        [](TProjectStream& s) {
            s.WriteDoublePoint(5, TDoublePoint{0.1, -1e300});
        },
        [](TProjectStream& s) {
            TDoublePoint r;
            EXPECT_TRUE(s.ReadDoublePoint(5, r));
            EXPECT_EQ(r, (TDoublePoint{0.1, -1e300}));
        },
        false, 16);
    std::array<std::uint8_t, 31> codes{};
    codes[0] = 0x01;
    codes[30] = 0x40;
    codes[15] = 0x7C;
    add(
        "31-byte code set", [codes](TProjectStream& s) { s.WriteStruct(5, codes); },
        [codes](TProjectStream& s) {
            std::array<std::uint8_t, 31> r{};
            EXPECT_TRUE(s.ReadStruct(5, r));
            EXPECT_EQ(r, codes);
        },
        false, 31);
    std::array<double, 40> big{};
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<double>(i) * 0.5;
    add(
        "320-byte array", [big](TProjectStream& s) { s.WriteStruct(5, big); },
        [big](TProjectStream& s) {
            std::array<double, 40> r{};
            EXPECT_TRUE(s.ReadStruct(5, r));
            EXPECT_EQ(r, big);
        },
        true, 320);
    struct StringCase
    {
        std::string text;
        bool longForm;
        std::uint32_t length;
    };
    const StringCase strings[] = {
        {"", false, 1}, // a single zero byte
        {"Sensor 1", false, 9},
        {std::string(254, 'x'), false, 255}, // longest short field
        {std::string(255, 'x'), true, 256}, // 256 bytes with its NUL: long form
        {std::string(5000, '|'), true, 5001},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC2\xB0"
         "C",
         false, 8}, // "äöüß °C": one byte each on disc
    };
    for (const StringCase& sc : strings) {
        add(
            "string", [sc](TProjectStream& s) { s.WriteString(5, sc.text); },
            [sc](TProjectStream& s) {
                std::string r = "old";
                EXPECT_TRUE(s.ReadString(5, r));
                EXPECT_EQ(r, sc.text);
            },
            sc.longForm, sc.length);
    }
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{300}}) {
        std::vector<std::uint8_t> image(n);
        for (std::size_t i = 0; i < n; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7);
        add(
            "nested object", [image](TProjectStream& s) { s.WriteNestedObject(5, image.data(), image.size()); },
            [image](TProjectStream& s) {
                std::vector<std::uint8_t> r{1, 2};
                EXPECT_TRUE(s.ReadNestedObject(5, r));
                EXPECT_EQ(r, image);
            },
            true, static_cast<std::uint32_t>(n));
    }
    // An empty array (a list of no entries) is raw data of length 0, read back as an array of none.
    add(
        "raw data of length 0", [](TProjectStream& s) { s.WriteData(5, nullptr, 0); },
        [](TProjectStream& s) {
            std::int32_t r = 77;
            EXPECT_TRUE(s.ReadField(5, &r, 0));
            EXPECT_EQ(r, 77);
        },
        false, 0);
    return cases;
}
} // namespace

TEST(TProjectStreamTest, EveryTypedValueRoundTripsInTheRightFieldForm)
{
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.Name);
        const Bytes bytes = Write([&](TProjectStream& s) {
            s.WriteSignature();
            s.BeginObject(42);
            s.SetClassID(ClassIDs::TSensor);
            c.Put(s);
        });
        // '@' '|' kind, then the field header.
        ASSERT_GE(bytes.size(), 7u);
        EXPECT_EQ(bytes[3], c.LongForm ? 0x2B : 0x2A);
        const std::uint16_t key = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
        EXPECT_EQ(key, 76 * 200 + 5);
        std::uint32_t length = bytes[6];
        std::size_t header = 7;
        if (c.LongForm) {
            ASSERT_GE(bytes.size(), 10u);
            length = static_cast<std::uint32_t>(bytes[6] | (bytes[7] << 8) | (bytes[8] << 16) | (bytes[9] << 24));
            header = 10;
        }
        EXPECT_EQ(length, c.DataLength);
        EXPECT_EQ(bytes.size(), header + c.DataLength);

        const ReadOutcome r = Read(Padded(bytes), [&](TProjectStream& s) {
            s.SetClassID(ClassIDs::TSensor);
            c.Get(s);
            return true;
        });
        EXPECT_TRUE(r.LoadOK);
        EXPECT_TRUE(r.Ok);
        EXPECT_FALSE(r.UnreadFields);
    }
}

TEST(TProjectStreamTest, TextOutsideLatin1KeepsItsUtf8BehindTheLatin1FormAndLatin1ReadsAsUtf8)
{
    // "a€b😀": the euro sign and the emoji have no Latin-1 code. The first text is what a reader that
    // stops at the NUL sees, a '?' for each UTF-16 unit they take (one for the euro sign, two for the
    // emoji); behind its NUL come the text's UTF-8 bytes and a second NUL: 1 + 1 + 1 + 2 + 1 +
    // (1 + 3 + 1 + 4) + 1 = 16 bytes.
    const Bytes bytes = Write([](TProjectStream& s) {
        s.WriteString(0,
                      "a\xE2\x82\xAC"
                      "b\xF0\x9F\x98\x80");
    });
    EXPECT_EQ(bytes, (Bytes{0x2A, 0xF0, 0x23, 0x10, 'a', '?',  'b',  '?',  '?',  0x00,
                            'a',  0xE2, 0x82, 0xAC, 'b', 0xF0, 0x9F, 0x98, 0x80, 0x00}));
    std::string text;
    Bytes record{0x40, 0x7C, 0x02};
    record.insert(record.end(), bytes.begin(), bytes.end());
    Read(Padded(record), [&](TProjectStream& s) { return s.ReadString(0, text); });
    EXPECT_EQ(text,
              "a\xE2\x82\xAC"
              "b\xF0\x9F\x98\x80");

    // Key 0x23F0 = 9200: class 46, field 0.
    // Latin-1 bytes from a file, with bytes behind the NUL that are not part of the text.
    const Bytes file = Padded({0x40, 0x7C, 0x02, 0x2A, 0xF0, 0x23, 0x06, 0xE9, 0x74, 0xE9, 0x00, 0x41, 0x42});
    Read(file, [&](TProjectStream& s) { return s.ReadString(0, text); });
    EXPECT_EQ(text, "\xC3\xA9t\xC3\xA9"); // "été"

    // A string field without a NUL gives all of its data.
    const Bytes noNul = Padded({0x40, 0x7C, 0x02, 0x2A, 0xF0, 0x23, 0x02, 'o', 'k'});
    Read(noNul, [&](TProjectStream& s) { return s.ReadString(0, text); });
    EXPECT_EQ(text, "ok");
}

TEST(TProjectStreamTest, TextsComeBackAsWrittenAndLatin1TextsKeepTheirOldBytes)
{
    using namespace std::string_literals;
    // Each text's field data worked out by hand: Latin-1 characters and a NUL when Latin-1 holds the
    // text (the bytes files have always held), else that form with '?', a NUL, the UTF-8 bytes and a NUL.
    const struct
    {
        std::string Text;
        std::string Data;
    } cases[] = {
        {""s, "\0"s},
        {"S\xC3\xBC"
         "d-Mast"s,
         "S\xFC"
         "d-Mast\0"s},
        {"Wind 270\xC2\xB0 S\xC3\xBC"
         "d"s,
         "Wind 270\xB0 S\xFC"
         "d\0"s},
        {"/home/jos\xC3\xA9/dossier \xC3\xA9/data.dat"s, "/home/jos\xE9/dossier \xE9/data.dat\0"s},
        // "/home/雪/café.dat"
        {"/home/\xE9\x9B\xAA/caf\xC3\xA9.dat"s, "/home/?/caf\xE9.dat\0/home/\xE9\x9B\xAA/caf\xC3\xA9.dat\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TProjectStream::StringFieldBytes(c.Text), c.Data);
        EXPECT_EQ(TProjectStream::TextOfStringField(c.Data), c.Text);
        // Through a whole record as well.
        Bytes record{0x40, 0x7C, 0x02};
        const Bytes field = Write([&](TProjectStream& s) { s.WriteString(0, c.Text); });
        record.insert(record.end(), field.begin(), field.end());
        std::string read = "unread";
        Read(Padded(record), [&](TProjectStream& s) { return s.ReadString(0, read); });
        EXPECT_EQ(read, c.Text);
    }
}

TEST(TProjectStreamTest, BytesBehindTheNulCountOnlyWhenTheyAreTheWholeTextOfTheFirst)
{
    using namespace std::string_literals;
    // Anything else behind a NUL is ignored, as it always was: the first text is read as Latin-1.
    const struct
    {
        std::string Data;
        std::string Text;
    } cases[] = {
        {"abc\0xyz\0"s, "abc"s}, // no character beyond Latin-1
        {"?\0\xE9\x9B\xAA"s, "?"s}, // no final NUL
        {"x\0\xE9\x9B\xAA\0"s, "x"s}, // the '?' form differs
        {"?\0\xE9\x9B\0"s, "?"s}, // malformed UTF-8
        {"?\0\xE9\x9B\xAA\0\xE9\x9B\xAA\0"s, "?"s}, // a NUL inside
        {"caf\xE9\0\0"s, "caf\xC3\xA9"s}, // an empty rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Data));
        EXPECT_EQ(TProjectStream::TextOfStringField(c.Data), c.Text);
    }
}

TEST(TProjectStreamTest, ColoursConvertBetweenQColorAndWindowsValues)
{
    EXPECT_EQ(TProjectStream::ColorToFile(QColor(0x12, 0x34, 0x56)), 0x00563412u);
    EXPECT_EQ(TProjectStream::ColorFromFile(0x00D0FFFF), QColor(255, 255, 208)); // the base map colour
    EXPECT_EQ(TProjectStream::ColorFromFile(0x00800000), QColor(0, 0, 128)); // navy
    // Only the low three bytes are the colour.
    EXPECT_EQ(TProjectStream::ColorFromFile(0x80563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(TProjectStream::ColorToFile(QColor()), 0u);
}

// ---------------------------------------------------------------------------------------------
// Defaults, missing and unknown fields, partial copies
// ---------------------------------------------------------------------------------------------
TEST(TProjectStreamTest, GettersWithDefaultTakeTheFieldWhenPresentAndTheDefaultWhenAbsent)
{
    // Field 0 of each type is present (class 46); fields 100 are absent.
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(2);
        s.WriteBool(0, true);
        s.WriteByte(1, 7);
        s.WriteInt16(2, -3);
        s.WriteInt32(3, 40000);
        s.WriteFloat(4, 2.5f);
        s.WriteDouble(5, -8.25);
        s.WriteColor(6, QColor(1, 2, 3));
        s.WritePoint(7, TPoint{5, 6});
        s.WriteDoublePoint(8, TDoublePoint{1.5, 2.5});
        s.WriteString(9, "here");
        s.WriteStruct(10, std::array<std::uint8_t, 3>{9, 8, 7});
    }));
    const auto readAll = [](TProjectStream& s, int offset) {
        bool b = false;
        std::uint8_t u8 = 0;
        std::int16_t i16 = 0;
        std::int32_t i32 = 0;
        float f = 0;
        double d = 0;
        QColor c;
        TPoint p;
        TDoublePoint dp;
        std::string t;
        std::array<std::uint8_t, 3> a{};
        const bool found[] = {
            s.ReadBoolDefault(offset + 0, b, false),
            s.ReadByteDefault(offset + 1, u8, 99),
            s.ReadInt16Default(offset + 2, i16, 11),
            s.ReadInt32Default(offset + 3, i32, 12),
            s.ReadFloatDefault(offset + 4, f, 13.5f),
            s.ReadDoubleDefault(offset + 5, d, 14.5),
            s.ReadColorDefault(offset + 6, c, QColor(7, 8, 9)),
            s.ReadPointDefault(offset + 7, p, TPoint{-1, -2}),
            s.ReadDoublePointDefault(offset + 8, dp, TDoublePoint{-0.5, 0.5}),
            s.ReadStringDefault(offset + 9, t, "Not specified"),
            s.ReadStructDefault(offset + 10, a, std::array<std::uint8_t, 3>{1, 1, 1}),
        };
        for (bool x : found)
            EXPECT_EQ(x, offset == 0);
        if (offset == 0) {
            EXPECT_TRUE(b);
            EXPECT_EQ(u8, 7);
            EXPECT_EQ(i16, -3);
            EXPECT_EQ(i32, 40000);
            EXPECT_EQ(f, 2.5f);
            EXPECT_EQ(d, -8.25);
            EXPECT_EQ(c, QColor(1, 2, 3));
            EXPECT_EQ(p, (TPoint{5, 6}));
            EXPECT_EQ(dp, (TDoublePoint{1.5, 2.5}));
            EXPECT_EQ(t, "here");
            EXPECT_EQ(a, (std::array<std::uint8_t, 3>{9, 8, 7}));
        } else {
            EXPECT_FALSE(b);
            EXPECT_EQ(u8, 99);
            EXPECT_EQ(i16, 11);
            EXPECT_EQ(i32, 12);
            EXPECT_EQ(f, 13.5f);
            EXPECT_EQ(d, 14.5);
            EXPECT_EQ(c, QColor(7, 8, 9));
            EXPECT_EQ(p, (TPoint{-1, -2}));
            EXPECT_EQ(dp, (TDoublePoint{-0.5, 0.5}));
            EXPECT_EQ(t, "Not specified");
            EXPECT_EQ(a, (std::array<std::uint8_t, 3>{1, 1, 1}));
        }
    };
    ReadOutcome present = Read(bytes, [&](TProjectStream& s) {
        readAll(s, 0);
        return true;
    });
    EXPECT_TRUE(present.LoadOK);
    EXPECT_FALSE(present.DefaultsUsed);
    EXPECT_FALSE(present.UnreadFields);

    ReadOutcome absent = Read(bytes, [&](TProjectStream& s) {
        readAll(s, 100);
        return true;
    });
    EXPECT_TRUE(absent.LoadOK); // defaults never fail a load
    EXPECT_TRUE(absent.Ok);
    EXPECT_TRUE(absent.DefaultsUsed);
    EXPECT_TRUE(absent.UnreadFields); // fields 0 to 10 were never read
}

TEST(TProjectStreamTest, MissingRequiredFieldFailsTheLoadAndFreezesEveryLaterGetter)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteInt32(0, 1);
        s.WriteInt32(2, 2);
        s.WriteString(3, "x");
        s.BeginObject(4);
        s.WriteInt32(0, 5);
    }));
    std::int32_t a = 0, b = -1, c = -1, d = -1;
    std::string t = "unchanged";
    bool afterDefault = true;
    const ReadOutcome r = Read(bytes, [&](TProjectStream& s) {
        s.SetClassID(46);
        EXPECT_TRUE(s.ReadInt32(0, a));
        EXPECT_FALSE(s.ReadInt32(1, b)); // missing: Ok goes false
        EXPECT_FALSE(s.ReadInt32(2, c)); // present, but nothing is stored any more
        EXPECT_FALSE(s.ReadInt32Default(9, d, 42)); // no default either
        EXPECT_FALSE(s.ReadString(3, t));
        EXPECT_FALSE(s.ReadBoolDefault(8, afterDefault, false));
        return true;
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(t, "unchanged");
    EXPECT_TRUE(afterDefault);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.LoadOK);
    EXPECT_EQ(r.Kinds, std::vector<std::uint8_t>{3}); // the second record is never read
}

TEST(TProjectStreamTest, UnknownFieldsAreSkippedAndNoted)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.SetClassID(ClassIDs::TMapObject);
        s.WriteInt32(0, 10);
        s.SetClassID(TWindVane::ClassID); // a class level the reader does not know
        s.WriteString(7, std::string(300, '|')); // its data are full of object markers
        s.WriteDouble(8, 1.0);
        s.SetClassID(ClassIDs::TMapObject);
        s.WriteInt32(1, 20);
        s.BeginObject(4);
        s.WriteInt32(0, 30);
    }));
    std::vector<std::int32_t> values;
    const ReadOutcome r = Read(bytes, [&](TProjectStream& s) {
        s.SetClassID(ClassIDs::TMapObject);
        std::int32_t v = 0;
        if (s.ReadInt32(0, v))
            values.push_back(v);
        if (s.ReadInt32Default(1, v, -1))
            values.push_back(v);
        return true;
    });
    EXPECT_TRUE(r.LoadOK);
    EXPECT_TRUE(r.UnreadFields);
    EXPECT_TRUE(r.DefaultsUsed); // the second record has no field 1
    EXPECT_EQ(r.Kinds, (std::vector<std::uint8_t>{3, 4}));
    EXPECT_EQ(values, (std::vector<std::int32_t>{10, 20, 30}));
    // The text and the double nobody read; the text's long field begins behind the signature, the
    // record's marker and kind and the first field (3 + 8 bytes).
    EXPECT_EQ(r.UnreadFieldTotal, 2u);
    EXPECT_EQ(r.FirstUnreadAt, 11);
}

// A field longer than its value gives its first bytes; one shorter would leave the rest of the value as
// it was before (a kind, a count the file never gave): damage at the field's marker, the value untouched.
// The fields: an int32 at 3 (8 bytes), a byte at 11, a byte at 16.
TEST(TProjectStreamTest, FieldsCopyAtMostTheDestinationAndAShorterFieldIsDamageAtItsMarker)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteInt32(0, 0x11223344);
        s.WriteByte(1, 0xAA);
        s.WriteByte(2, 2); // a bool stored as 2 reads as true
    }));
    std::int16_t narrow = 0;
    bool flag = false;
    const ReadOutcome longer = Read(bytes, [&](TProjectStream& s) {
        s.ReadInt16(0, narrow);
        s.ReadBool(2, flag);
        return true;
    });
    EXPECT_TRUE(longer.LoadOK);
    EXPECT_EQ(narrow, 0x3344);
    EXPECT_TRUE(flag);

    for (const bool withDefault : {false, true}) {
        SCOPED_TRACE(withDefault);
        std::int32_t wide = 0x55667788;
        const ReadOutcome shorter = Read(bytes, [&](TProjectStream& s) {
            if (withDefault)
                s.ReadInt32Default(1, wide, 7);
            else
                s.ReadInt32(1, wide);
            return true;
        });
        EXPECT_FALSE(shorter.LoadOK);
        EXPECT_FALSE(shorter.Ok);
        EXPECT_EQ(shorter.DamagedAt, 11);
        EXPECT_EQ(wide, 0x55667788);
    }
}

TEST(TProjectStreamTest, DuplicateKeysAreTakenInOrder)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteInt32(0, 1);
        s.WriteInt32(0, 2);
    }));
    std::vector<std::int32_t> got;
    Read(bytes, [&](TProjectStream& s) {
        std::int32_t v = 0;
        while (s.HasField(0) && s.ReadInt32(0, v))
            got.push_back(v);
        return true;
    });
    EXPECT_EQ(got, (std::vector<std::int32_t>{1, 2}));
}

// Records kept per index (a source's tracers) are stored as one array per field, as if each field
// were an array of its own; reading one back follows the rules of the array read.
struct ColumnRecord
{
    std::uint8_t Unit = 0;
    double Rate = 0.0;
    bool On = false;
};

TEST(TProjectStreamTest, RecordsPerIndexAreStoredAndReadAsOneArrayPerField)
{
    const std::array<ColumnRecord, 3> records{{{4, 0.5, true}, {0, -2.0, false}, {9, 8.0, true}}};
    const Bytes columns = Write([&](TProjectStream& s) {
        s.BeginObject(3);
        s.WriteColumn(0, records, &ColumnRecord::Unit);
        s.WriteColumn(1, records, &ColumnRecord::Rate);
        s.WriteColumn(2, records, &ColumnRecord::On);
    });
    const Bytes arrays = Write([](TProjectStream& s) {
        s.BeginObject(3);
        s.WriteStruct(0, std::array<std::uint8_t, 3>{4, 0, 9});
        s.WriteStruct(1, std::array<double, 3>{0.5, -2.0, 8.0});
        s.WriteStruct(2, std::array<bool, 3>{true, false, true});
    });
    EXPECT_EQ(columns, arrays);

    // A rate field of three entries, flag bytes 0, 2 and 0, and no unit field.
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteStruct(1, std::array<double, 3>{1.5, 2.5, 3.5});
        s.WriteStruct(2, std::array<std::uint8_t, 3>{0, 2, 0});
    }));
    std::array<ColumnRecord, 3> read{{{1, 7.0, true}, {1, 7.0, true}, {1, 7.0, true}}};
    const ReadOutcome r = Read(bytes, [&](TProjectStream& s) {
        s.ReadColumnDefault(0, read, &ColumnRecord::Unit, std::array<std::uint8_t, 3>{5, 6, 7});
        s.ReadColumn(1, read, &ColumnRecord::Rate);
        s.ReadColumn(2, read, &ColumnRecord::On);
        return true;
    });
    EXPECT_TRUE(r.LoadOK);
    EXPECT_EQ((std::array<std::uint8_t, 3>{read[0].Unit, read[1].Unit, read[2].Unit}),
              (std::array<std::uint8_t, 3>{5, 6, 7}));
    EXPECT_EQ((std::array<double, 3>{read[0].Rate, read[1].Rate, read[2].Rate}),
              (std::array<double, 3>{1.5, 2.5, 3.5}));
    EXPECT_EQ((std::array<bool, 3>{read[0].On, read[1].On, read[2].On}), (std::array<bool, 3>{false, true, false}));

    // A column of two rates and one of two flags for three records: damage at the field's marker (3).
    for (const bool flags : {false, true}) {
        SCOPED_TRACE(flags);
        const Bytes shorter = Padded(Write([&](TProjectStream& s) {
            s.WriteSignature();
            s.BeginObject(3);
            if (flags)
                s.WriteStruct(2, std::array<std::uint8_t, 2>{1, 1});
            else
                s.WriteStruct(1, std::array<double, 2>{1.5, 2.5});
        }));
        std::array<ColumnRecord, 3> kept{{{1, 7.0, false}, {1, 7.0, false}, {1, 7.0, false}}};
        const ReadOutcome damaged = Read(shorter, [&](TProjectStream& s) {
            if (flags)
                s.ReadColumn(2, kept, &ColumnRecord::On);
            else
                s.ReadColumn(1, kept, &ColumnRecord::Rate);
            return true;
        });
        EXPECT_FALSE(damaged.LoadOK);
        EXPECT_EQ(damaged.DamagedAt, 3);
        EXPECT_EQ((std::array<double, 3>{kept[0].Rate, kept[1].Rate, kept[2].Rate}),
                  (std::array<double, 3>{7.0, 7.0, 7.0}));
        EXPECT_EQ((std::array<bool, 3>{kept[0].On, kept[1].On, kept[2].On}),
                  (std::array<bool, 3>{false, false, false}));
    }
}

// ---------------------------------------------------------------------------------------------
// Framing
// ---------------------------------------------------------------------------------------------
TEST(TProjectStreamTest, FramingRules)
{
    const auto nothing = [](TProjectStream&) { return true; };
    // No signature, or an empty stream: the load fails.
    EXPECT_FALSE(Read(Padded({0x41, 0x7C, 0x02}), nothing).LoadOK);
    EXPECT_FALSE(Read({}, nothing).LoadOK);
    // A signature alone is a valid empty stream.
    EXPECT_TRUE(Read({0x40}, nothing).LoadOK);

    // A marker among the last ten bytes starts no record, and the file was cut short there; one byte
    // earlier it starts one.
    const Bytes record = {0x40, 0x7C, 0x05, 0x2A, 0xF0, 0x23, 0x01, 0x01};
    // The marker stands at index 1: it is found only while 1 < size - 10.
    Bytes tail9 = record;
    tail9.insert(tail9.end(), 3, 0); // size 11: the marker is among the last ten bytes
    EXPECT_TRUE(Read(tail9, nothing).Kinds.empty());
    EXPECT_TRUE(Read(tail9, nothing).CutShort);
    EXPECT_FALSE(Read(tail9, nothing).LoadOK);
    Bytes tail10 = record;
    tail10.insert(tail10.end(), 4, 0); // size 12
    EXPECT_EQ(Read(tail10, nothing).Kinds, std::vector<std::uint8_t>{5});

    // A byte between fields that begins none (a flipped marker, a length that no longer fits) is damage
    // there: what follows it would be misread. So is a byte between the signature and the first record.
    const Bytes noisy = Padded({0x40, 0x7C, 0x05, 0x00, 0x61, 0x2A, 0xF0, 0x23, 0x01, 0x07, 0x99});
    std::uint8_t v = 0;
    const ReadOutcome stray = Read(noisy, [&](TProjectStream& s) { return s.ReadByte(0, v); });
    EXPECT_FALSE(stray.LoadOK);
    EXPECT_EQ(stray.DamagedAt, 3);
    EXPECT_TRUE(stray.Kinds.empty()) << "no object is made of a record whose framing is lost";
    const ReadOutcome beforeRecord = Read(Padded({0x40, 0x61, 0x7C, 0x05, 0x2A, 0xF0, 0x23, 0x01, 0x07}), nothing);
    EXPECT_FALSE(beforeRecord.LoadOK);
    EXPECT_EQ(beforeRecord.DamagedAt, 1);
    EXPECT_TRUE(beforeRecord.Kinds.empty());

    // A factory that makes no object is noted.
    EXPECT_TRUE(Read(tail10, [](TProjectStream&) { return false; }).ObjectFailed);
}

TEST(TProjectStreamTest, ReadingStartsAtTheCurrentPositionAndEndsBehindTheLastField)
{
    const Bytes header = {'H', 'E', 'A', 'D', 0x40, 0x7C}; // header bytes that look like stream bytes
    Bytes file = header;
    const Bytes stream = Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteInt32(0, 1);
        s.WriteString(1, "abcdefghijkl");
    });
    file.insert(file.end(), stream.begin(), stream.end());
    const Bytes trailer = {0x00, 0x04, 0x00, 0x00, 0x00, '1', '.', '0', 0x00};
    file.insert(file.end(), trailer.begin(), trailer.end());

    std::int32_t v = 0;
    const ReadOutcome r = Read(
        file, [&](TProjectStream& s) { return s.ReadInt32(0, v); }, header.size());
    EXPECT_TRUE(r.LoadOK);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(r.UnreadFields);
    EXPECT_EQ(r.EndPosition, static_cast<std::int64_t>(header.size() + stream.size()));
}

TEST(TProjectStreamTest, OkAndClassIdCarryOverBetweenRecords)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.SetClassID(TClock::ClassID);
        s.WriteInt32(0, 1);
        s.BeginObject(4);
        s.SetClassID(TClock::ClassID);
        s.WriteInt32(0, 2);
    }));
    std::vector<std::int32_t> got;
    const ReadOutcome r = Read(bytes, [&](TProjectStream& s) {
        // The first record sets the ID; the second relies on it staying.
        if (got.empty())
            s.SetClassID(TClock::ClassID);
        EXPECT_EQ(s.ClassID, TClock::ClassID);
        std::int32_t v = 0;
        s.ReadInt32(0, v);
        got.push_back(v);
        return true;
    });
    EXPECT_TRUE(r.LoadOK);
    EXPECT_EQ(got, (std::vector<std::int32_t>{1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Damaged and oversized input
// ---------------------------------------------------------------------------------------------
namespace {
// Two objects whose constructors read required, defaulted, string and nested fields.
Bytes DamageFixture()
{
    return Write([](TProjectStream& s) {
        s.WriteSignature();
        for (std::uint8_t kind : {std::uint8_t{3}, std::uint8_t{9}}) {
            s.BeginObject(kind);
            s.SetClassID(ClassIDs::TMapObject);
            s.WriteBool(0, true);
            s.WriteInt32(9, 3);
            s.WriteString(25, "Clock");
            s.SetClassID(ClassIDs::TDataBus);
            s.WriteInt32(0, 2);
            s.SetClassID(TClock::ClassID);
            s.WriteDouble(1, 60.0);
            s.WriteNestedObject(2, "image", 5);
            s.WriteString(3, std::string(260, 'z'));
        }
    });
}

bool ConstructFromDamage(TProjectStream& s)
{
    bool b = false;
    std::int32_t n = 0;
    std::string name, text;
    double d = 0;
    std::vector<std::uint8_t> image;
    s.SetClassID(ClassIDs::TMapObject);
    s.ReadBool(0, b);
    s.ReadInt32(9, n);
    s.ReadString(25, name);
    s.SetClassID(ClassIDs::TDataBus);
    s.ReadInt32Default(0, n, 0);
    s.SetClassID(TClock::ClassID);
    s.ReadDouble(1, d);
    s.ReadNestedObject(2, image);
    s.ReadStringDefault(3, text, "");
    // Whatever was read stays inside what the file holds.
    static const std::size_t wholeSize = DamageFixture().size();
    EXPECT_LE(image.size(), wholeSize);
    EXPECT_LE(text.size(), 2 * wholeSize); // Latin-1 to UTF-8 at most doubles
    return true;
}
} // namespace

TEST(TProjectStreamTest, TruncationAtEveryLengthReadsOrFailsCleanly)
{
    const Bytes whole = DamageFixture();
    ASSERT_TRUE(Read(whole, ConstructFromDamage).LoadOK);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const ReadOutcome r = Read(cut, ConstructFromDamage);
        EXPECT_LE(r.Kinds.size(), 2u);
        if (r.LoadOK) {
            EXPECT_LE(r.EndPosition, static_cast<std::int64_t>(length));
        }
    }
}

TEST(TProjectStreamTest, RandomByteDamageReadsOrFailsCleanly)
{
    const Bytes whole = DamageFixture();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> position(0, whole.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(1, 8);
    const std::uint8_t interesting[] = {0x2A, 0x2B, 0x7C, 0x40, 0x00, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = whole;
        for (int k = count(random); k > 0; --k) {
            const int pick = byte(random);
            damaged[position(random)] = pick < 128 ? interesting[pick % 6] : static_cast<std::uint8_t>(pick);
        }
        const ReadOutcome r = Read(damaged, ConstructFromDamage);
        if (r.LoadOK) {
            EXPECT_LE(r.EndPosition, static_cast<std::int64_t>(damaged.size()));
        }
    }
}

// A long field that claims 4 GB - 1 bytes where the stream holds 12: the file ends inside the field. It is
// not read (nothing of its length is made), its record makes no object, and the load fails behind the
// last whole field, here the record's kind.
TEST(TProjectStreamTest, ALongFieldLengthBeyondTheDataCutsTheFileShortThere)
{
    Bytes bytes = {0x40, 0x7C, 0x21, 0x2B, 0xF0, 0x23, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 12; ++i)
        bytes.push_back(static_cast<std::uint8_t>('a' + i));
    std::vector<std::uint8_t> image;
    const ReadOutcome r = Read(bytes, [&](TProjectStream& s) { return s.ReadNestedObject(0, image); });
    EXPECT_FALSE(r.LoadOK);
    EXPECT_TRUE(r.CutShort);
    EXPECT_TRUE(r.Kinds.empty());
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(r.LastFieldEnd, 0);
}

// A record of a text of ten letters (key F0 23, 11 bytes: 3 to 18) and a double (key F1 23, 8 bytes: 18
// to 30) cut at every length from the first at which its marker starts a record (12: the marker stands
// before the last ten bytes) to the whole less one: the file ends inside a field or its header, and the
// load fails behind the last whole field (0 before the text's, 18 behind it), no object made of the rest.
// Cut just behind the text, the file ends between two fields: it reads, and the double's default counts
// as the record's last.
TEST(TProjectStreamTest, AFileEndingInsideAFieldIsRefusedBehindTheLastWholeField)
{
    const Bytes whole = Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteString(0, "abcdefghij");
        s.WriteDouble(1, 2.5);
    });
    ASSERT_EQ(whole.size(), 3u + 15 + 12);
    for (std::size_t length = 12; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        std::string text;
        double value = -1.0;
        const ReadOutcome r = Read(cut, [&](TProjectStream& s) {
            s.ReadString(0, text);
            s.ReadDoubleDefault(1, value, 9.0);
            return true;
        });
        if (length == 18) {
            EXPECT_TRUE(r.LoadOK);
            EXPECT_EQ(r.TrailingDefaults, 1);
            EXPECT_EQ(text, "abcdefghij");
            EXPECT_EQ(value, 9.0);
            continue;
        }
        EXPECT_FALSE(r.LoadOK);
        EXPECT_TRUE(r.CutShort);
        EXPECT_TRUE(r.Kinds.empty()) << "no object of what is left";
        EXPECT_EQ(r.LastFieldEnd, length < 18 ? 0 : 18);
    }
    const ReadOutcome r = Read(whole, [](TProjectStream& s) {
        double value = 0.0;
        return s.ReadDouble(1, value);
    });
    EXPECT_TRUE(r.LoadOK);
    EXPECT_FALSE(r.CutShort);
    EXPECT_EQ(r.TrailingDefaults, 0);
}

// The trailer a file may carry behind its objects (a byte, then the version text "2.0" as an int32 length
// 4, the characters and a NUL) is no cut, whatever its first byte: one that reads as a long field's marker
// claims a length far beyond the file, and one that reads as a record's marker stands among the last ten
// bytes. The writer's trailer is that form with the byte 0; cut anywhere inside it, the objects are whole
// and only their end mark is missing: no damage, and no trailer follows.
TEST(TProjectStreamTest, ATrailerIsNoCutAndOneCutShortIsNoDamage)
{
    const Bytes stream = Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteInt32(0, 1);
        s.WriteString(1, "abcdefghijkl");
    });
    const auto read = [](const Bytes& file) {
        std::int32_t v = 0;
        const ReadOutcome r = Read(file, [&](TProjectStream& s) { return s.ReadInt32(0, v); });
        EXPECT_EQ(v, 1);
        return r;
    };
    for (const std::uint8_t first : {std::uint8_t{0x00}, TProjectStream::LongFieldMarker, TProjectStream::ObjectMarker}) {
        SCOPED_TRACE(int(first));
        Bytes file = stream;
        const Bytes trailer = {first, 0x04, 0x00, 0x00, 0x00, '2', '.', '0', 0x00};
        file.insert(file.end(), trailer.begin(), trailer.end());
        const ReadOutcome r = read(file);
        EXPECT_TRUE(r.LoadOK);
        EXPECT_FALSE(r.CutShort);
        EXPECT_TRUE(r.TrailerFollows);
        EXPECT_EQ(r.EndPosition, static_cast<std::int64_t>(stream.size())) << "the trailer is read after the objects";
    }

    const Bytes written = Write([](TProjectStream& s) { s.WriteTrailer("2.0"); });
    ASSERT_EQ(written, (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, '2', '.', '0', 0x00}));
    for (std::size_t length = 0; length <= written.size(); ++length) {
        SCOPED_TRACE(length);
        Bytes file = stream;
        file.insert(file.end(), written.begin(), written.begin() + static_cast<std::ptrdiff_t>(length));
        const ReadOutcome r = read(file);
        EXPECT_TRUE(r.LoadOK);
        EXPECT_EQ(r.DamagedAt, -1);
        EXPECT_EQ(r.TrailerFollows, length == written.size());
    }
}

// The defaults a record's getters gave after the last field they found: none when a field is found last,
// whatever defaults came before it; every one after it otherwise. Each record counts anew.
TEST(TProjectStreamTest, TrailingDefaultsCountTheDefaultsAfterTheLastFieldFound)
{
    const Bytes bytes = Padded(Write([](TProjectStream& s) {
        s.WriteSignature();
        s.BeginObject(3);
        s.WriteByte(1, 1);
        s.BeginObject(4);
        s.WriteByte(1, 1);
    }));
    struct TCase
    {
        std::vector<int> Reads; // field numbers read with a default, in order
        int Trailing;
    };
    // A negative number asks whether the field is there (HasField) without reading it: a reader that
    // goes without an absent field gave a default as well.
    const TCase cases[] = {
        {{1}, 0}, {{0, 1}, 0}, {{1, 2}, 1}, {{0, 1, 2, 3}, 2}, {{2, 3, 4}, 3}, {{}, 0}, {{1, -2}, 1}, {{-3, 1}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Reads));
        int records = 0;
        const ReadOutcome r = Read(bytes, [&](TProjectStream& s) {
            // The first record reads three defaults, which the second must not inherit.
            for (const int field : records++ == 0 ? std::vector<int>{5, 6, 7} : c.Reads) {
                std::uint8_t v = 0;
                if (field < 0)
                    s.HasField(-field);
                else
                    s.ReadByteDefault(field, v, 0);
            }
            return true;
        });
        EXPECT_TRUE(r.LoadOK);
        EXPECT_EQ(r.TrailingDefaults, c.Trailing);
    }
}

namespace {
// A stream that says it is `size` bytes long without holding them.
class SizedBuffer : public std::streambuf
{
public:
    explicit SizedBuffer(std::int64_t size) : Size(size) {}

protected:
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override
    {
        const std::int64_t base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? Pos : Size;
        Pos = base + off;
        return pos_type(Pos);
    }
    pos_type seekpos(pos_type pos, std::ios::openmode) override
    {
        Pos = static_cast<std::int64_t>(pos);
        return pos;
    }
    int_type underflow() override
    {
        ++Reads;
        return traits_type::eof();
    }

public:
    std::int64_t Size;
    std::int64_t Pos = 0;
    int Reads = 0;
};
} // namespace

TEST(TProjectStreamTest, AFileAtTheSizeLimitIsRefusedBeforeReading)
{
    // Pictures of at most 1000 pixels: the limit is the 30,000,000 bytes of the other parts, and the
    // 54 + 3 x 1000 + 3 x 1000 bytes of the largest picture: 30,006,054.
    struct TRestoreLimits
    {
        TProjectSizeLimits Kept = Session().Program.SizeLimits;
        ~TRestoreLimits() { Session().Program.SizeLimits = Kept; }
    } restore;
    Session().Program.SizeLimits.PicturePixels = 1000;
    ASSERT_EQ(MaxProjectFileSize(), 30006054);
    SizedBuffer buffer(MaxProjectFileSize());
    std::istream in(&buffer);
    TProjectStream stream(nullptr, in);
    bool loadOK = true;
    std::string message;
    bool factoryCalled = false;
    stream.ReadProject([&](TProjectStream&, std::uint8_t) { return factoryCalled = true; }, loadOK,
                       [&](const std::string& text) { message = text; });
    EXPECT_FALSE(loadOK);
    EXPECT_EQ(message, "Project file is too large.");
    EXPECT_EQ(buffer.Reads, 0);
    EXPECT_FALSE(factoryCalled);

    // One byte less is read (here: an empty stream without signature fails, but silently).
    SizedBuffer smaller(MaxProjectFileSize() - 1);
    std::istream in2(&smaller);
    TProjectStream stream2(nullptr, in2);
    loadOK = true;
    message.clear();
    stream2.ReadProject([](TProjectStream&, std::uint8_t) { return true; }, loadOK,
                        [&](const std::string& text) { message = text; });
    EXPECT_FALSE(loadOK);
    EXPECT_TRUE(message.empty());
}

// =============================================================================================
// Legacy sequential primitives
// =============================================================================================
TEST(TLegacyStreamTest, PrimitivesReadInSequence)
{
    const Bytes bytes = {
        0xFE, // int8 -2
        0xC8, // byte 200
        0x02, // bool: non-zero is true
        0x00, // bool false
        0x18, 0xFC, // int16 -1000
        0xF1, 0xD8, 0xFF, 0xFF, // int32 -9999
        0x00, 0x00, 0xC0, 0x3F, // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0xC0, // double -10.0
        0xFF, 0xFF, 0xD0, 0x00, // colour 0x00D0FFFF: R 255 G 255 B 208
        0x64, 0x00, 0x00, 0x00, 0x38, 0xFF, 0xFF, 0xFF, // point (100, -200)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // double point x 0.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF, //   y -1.0
        0x05, 0x00, 0x00, 0x00, 'M',  0xFC, 'h',  'l',  0x00, // string "Mühl": length 5 = 4 characters + NUL
        0x01, 0x00, 0x00, 0x00, 0x00, // empty string
        'V', // a check byte
    };
    std::istringstream in(ToString(bytes));
    TLegacyStream s(nullptr, in);
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    bool b1 = false, b2 = true;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    float f = 0;
    double d = 0;
    QColor c;
    TPoint p;
    TDoublePoint dp;
    std::string s1, s2 = "x";
    std::uint8_t mark = 0;
    EXPECT_TRUE(s.ReadInt8(i8));
    EXPECT_EQ(i8, -2);
    EXPECT_TRUE(s.ReadByte(u8));
    EXPECT_EQ(u8, 200);
    EXPECT_TRUE(s.ReadBool(b1));
    EXPECT_TRUE(b1);
    EXPECT_TRUE(s.ReadBool(b2));
    EXPECT_FALSE(b2);
    EXPECT_TRUE(s.ReadInt16(i16));
    EXPECT_EQ(i16, -1000);
    EXPECT_TRUE(s.ReadInt32(i32));
    EXPECT_EQ(i32, -9999);
    EXPECT_TRUE(s.ReadFloat(f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(s.ReadDouble(d));
    EXPECT_EQ(d, -10.0);
    EXPECT_TRUE(s.ReadColor(c));
    EXPECT_EQ(c, QColor(255, 255, 208));
    EXPECT_TRUE(s.ReadPoint(p));
    EXPECT_EQ(p, (TPoint{100, -200}));
    EXPECT_TRUE(s.ReadDoublePoint(dp));
    EXPECT_EQ(dp, (TDoublePoint{0.5, -1.0}));
    EXPECT_TRUE(s.ReadString(s1));
    EXPECT_EQ(s1, "M\xC3\xBChl");
    EXPECT_TRUE(s.ReadString(s2));
    EXPECT_EQ(s2, "");
    EXPECT_EQ(s.BytesRemaining(), 1);
    EXPECT_TRUE(s.ReadByte(mark));
    EXPECT_EQ(mark, 'V');
    EXPECT_TRUE(s.Ok);

    // Past the end: a clean failure that leaves the destination alone and sticks.
    std::int32_t untouched = 123;
    EXPECT_FALSE(s.ReadInt32(untouched));
    EXPECT_EQ(untouched, 123);
    EXPECT_FALSE(s.Ok);
}

TEST(TLegacyStreamTest, ShortReadLeavesDestinationUnchangedAndLaterReadsFail)
{
    std::istringstream in(ToString({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    TLegacyStream s(nullptr, in);
    double d = 7.0;
    EXPECT_FALSE(s.ReadDouble(d));
    EXPECT_EQ(d, 7.0);
    std::uint8_t b = 9;
    EXPECT_FALSE(s.ReadByte(b)); // bytes would be there, but the stream has failed
    EXPECT_EQ(b, 9);
}

TEST(TLegacyStreamTest, StringLengthsOutside1To2059AreReadFailures)
{
    struct Case
    {
        std::int32_t length;
        bool ok;
    };
    const Case cases[] = {{0, false},   {-1, false},   {1, true},
                          {2059, true}, {2060, false}, {std::numeric_limits<std::int32_t>::max(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes bytes(4);
        std::memcpy(bytes.data(), &c.length, 4);
        if (c.ok) {
            bytes.insert(bytes.end(), static_cast<std::size_t>(c.length) - 1, 'a');
            bytes.push_back(0);
        } else {
            bytes.insert(bytes.end(), 16, 'a');
        }
        std::istringstream in(ToString(bytes));
        TLegacyStream s(nullptr, in);
        std::string text = "kept";
        EXPECT_EQ(s.ReadString(text), c.ok);
        EXPECT_EQ(s.Ok, c.ok);
        EXPECT_EQ(text, c.ok ? std::string(static_cast<std::size_t>(c.length) - 1, 'a') : "kept");
    }
    // A length that runs past the end of the data.
    std::istringstream in(ToString({0x10, 0x00, 0x00, 0x00, 'a', 'b'}));
    TLegacyStream s(nullptr, in);
    std::string text = "kept";
    EXPECT_FALSE(s.ReadString(text));
    EXPECT_EQ(text, "kept");
}

TEST(TLegacyStreamTest, CountsAreBoundedByRangeAndRemainingBytes)
{
    struct Case
    {
        std::int32_t count;
        std::size_t bytesPerItem;
        std::int32_t minimum;
        bool ok;
    };
    // 12 bytes follow the count.
    const Case cases[] = {
        {3, 4, 0, true},
        {4, 3, 0, true},
        {4, 4, 0, false},
        {0, 4, 0, true},
        {0, 4, 1, false},
        {-1, 4, 0, false},
        {std::numeric_limits<std::int32_t>::max(), 1, 0, false},
        {1000, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes bytes(4);
        std::memcpy(bytes.data(), &c.count, 4);
        bytes.insert(bytes.end(), 12, 0);
        std::istringstream in(ToString(bytes));
        TLegacyStream s(nullptr, in);
        std::int32_t count = -7;
        EXPECT_EQ(s.ReadCount(count, c.bytesPerItem, c.minimum), c.ok);
        EXPECT_EQ(count, c.ok ? c.count : -7);
        EXPECT_EQ(s.Ok, c.ok);
    }
    // An upper bound of the caller's own.
    Bytes bytes = {0xE9, 0x03, 0x00, 0x00}; // 1001
    std::istringstream in(ToString(bytes));
    TLegacyStream s(nullptr, in);
    std::int32_t count = 0;
    EXPECT_FALSE(s.ReadCount(count, 0, 0, 1000));
}

TEST(TLegacyStreamTest, SkipStaysInsideTheData)
{
    std::istringstream in(ToString({1, 2, 3, 4}));
    TLegacyStream s(nullptr, in);
    std::uint8_t b = 0;
    EXPECT_TRUE(s.Skip(3));
    EXPECT_TRUE(s.ReadByte(b));
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(s.Skip(1));
    EXPECT_FALSE(s.Ok);
}
