#pragma once
// The project stream: the binary object stream of a project file, after the project header.
//
// Byte format (little-endian, packed):
//   '@' signature, then per object: '|' marker, kind byte, the object's fields.
//   short field: '*' key(2) length(1) data      (data shorter than 256 bytes)
//   long field:  '+' key(2) length(4) data      (256 bytes or more, and every nested object)
//   key = class ID x 200 + field number, kept in 16 bits (negative class IDs wrap).
// Each class level calls SetClassID with its own ID before writing or reading its fields, so
// levels read their own fields independently, unknown fields are skipped and missing ones can
// fall back on a default.
//
// Boundary conversions done here, so that objects only ever see core types:
//   - strings are UTF-8 std::string in memory and Latin-1 with a terminating NUL on disc. A text
//     with characters outside Latin-1 (a path that names a folder in another script) is written as
//     its Latin-1 form with '?' for them, a NUL, then its UTF-8 bytes and a second NUL: readers that
//     stop at the first NUL see what such files always held, and this one reads the whole text;
//   - colours are QColor in memory and Windows 0x00BBGGRR values on disc. Only the low three
//     bytes carry the colour: a high byte is ignored on reading, and 0 is written.
//
// Reading never runs past the end of the data: a missing field clears `Ok`, and every length is
// bounded by the bytes that remain before anything is allocated. Nothing marks the end of a record,
// so a file cut short is found where the cut shows: a field or a field header that runs past the end,
// or a record begun in the last bytes, fails the load there (its object is not made from the bytes
// that remain); a last record that ends after a whole field but lacks its last values is told by
// `TrailingDefaults`. The writer leaves no byte between fields and stores every fixed-size value whole,
// so a byte between fields that begins none (a flipped marker, a length changed), a field shorter than
// the value read from it and a stored kind that is not its record's are damage: the load fails at that
// byte (`DamagedAt`). Fields that no reader took are counted (`UnreadFieldTotal`, `FirstUnreadAt`), so
// that what a save would leave out can be told.
//
// After the objects a file may carry a trailer: one byte, then a text (int32 length 1..2059, the
// characters and a NUL), up to the end of the file. Files of format 33 on end with it (`WriteTrailer`:
// the byte 0 and the version text of the program that saved them), so that a file cut at the start of
// a record is told from a whole one (`TrailerFollows`); older files may carry one or not.
//
// TLegacyStream (below) holds the sequential reading primitives of files older than format 32.

#include <QColor>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TProject;

// Class IDs: the block of field keys that one class level writes. Two classes that never meet
// in one record may share an ID. Negative IDs belong to structures written inline in the record
// of the object that owns them. These are the levels that several kinds share; a kind's own class
// declares its ID in its header (static constexpr ClassID), and its kind record names it.
namespace ClassIDs {
inline constexpr std::int16_t TConcentrationData = -5;
inline constexpr std::int16_t TSonicCalculator = -5;
inline constexpr std::int16_t TSensorLocation = -3;
inline constexpr std::int16_t TDataChannel = -2;
inline constexpr std::int16_t TDataBus = -1;
inline constexpr std::int16_t T1DPlatform = 0;
inline constexpr std::int16_t T2DMapObject = 1;
inline constexpr std::int16_t T2DPlatform = 2;
inline constexpr std::int16_t TAnemometer = 3;
inline constexpr std::int16_t TBasicShape = 7;
inline constexpr std::int16_t TClockedMapObject = 11;
inline constexpr std::int16_t TConcentrationSensor = 15;
inline constexpr std::int16_t TDataDevice = 24;
inline constexpr std::int16_t TFileDataDevice = 28;
inline constexpr std::int16_t TIcon2DMapObject = 31;
inline constexpr std::int16_t TInstrumentPlatform = 35;
inline constexpr std::int16_t TLSModel = 44;
inline constexpr std::int16_t TMapObject = 46;
inline constexpr std::int16_t TModel = 50;
inline constexpr std::int16_t TMoveableMapObject = 53;
inline constexpr std::int16_t TMultiPointMapObject = 55;
inline constexpr std::int16_t TPhysicalField = 58;
inline constexpr std::int16_t TProjectColor = 68;
inline constexpr std::int16_t TRotatableMapObject = 73;
inline constexpr std::int16_t TSensor = 76;
inline constexpr std::int16_t TSensorPlatform = 77;
inline constexpr std::int16_t TTemperatureSensor = 87;
inline constexpr std::int16_t TTwoPointMapObject = 91;
inline constexpr std::int16_t TVerticalPlot = 92;
inline constexpr std::int16_t TWindModel = 94;
inline constexpr std::int16_t TNPointMapObject = 102;
inline constexpr std::int16_t TMultiSegmentPlatform = 105;

// Every level above by its class's name: a kind's own ID is none of them (a kind deriving the level would
// write two fields under one key), but for a kind whose record ends with the level itself (the merge
// group's 2-D map object, the multi-segment platforms). A new level joins the list.
struct TLevel
{
    const char* Name;
    std::int16_t Id;
};
inline constexpr std::array<TLevel, 32> Levels{{
    {"TConcentrationData", TConcentrationData},
    {"TSonicCalculator", TSonicCalculator},
    {"TSensorLocation", TSensorLocation},
    {"TDataChannel", TDataChannel},
    {"TDataBus", TDataBus},
    {"T1DPlatform", T1DPlatform},
    {"T2DMapObject", T2DMapObject},
    {"T2DPlatform", T2DPlatform},
    {"TAnemometer", TAnemometer},
    {"TBasicShape", TBasicShape},
    {"TClockedMapObject", TClockedMapObject},
    {"TConcentrationSensor", TConcentrationSensor},
    {"TDataDevice", TDataDevice},
    {"TFileDataDevice", TFileDataDevice},
    {"TIcon2DMapObject", TIcon2DMapObject},
    {"TInstrumentPlatform", TInstrumentPlatform},
    {"TLSModel", TLSModel},
    {"TMapObject", TMapObject},
    {"TModel", TModel},
    {"TMoveableMapObject", TMoveableMapObject},
    {"TMultiPointMapObject", TMultiPointMapObject},
    {"TPhysicalField", TPhysicalField},
    {"TProjectColor", TProjectColor},
    {"TRotatableMapObject", TRotatableMapObject},
    {"TSensor", TSensor},
    {"TSensorPlatform", TSensorPlatform},
    {"TTemperatureSensor", TTemperatureSensor},
    {"TTwoPointMapObject", TTwoPointMapObject},
    {"TVerticalPlot", TVerticalPlot},
    {"TWindModel", TWindModel},
    {"TNPointMapObject", TNPointMapObject},
    {"TMultiSegmentPlatform", TMultiSegmentPlatform},
}};
} // namespace ClassIDs

// Values that the stream stores as their bytes: plain structures, fixed arrays, points.
template <class T>
concept StreamPod = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

// Arrays of bool: their bytes are not copied from a file, where any byte may stand in a flag's place
// (ReadBools takes each non-zero byte as true, as ReadBool does).
template <class T> inline constexpr bool IsBoolArray = std::is_same_v<std::remove_all_extents_t<T>, bool>;
template <std::size_t N> inline constexpr bool IsBoolArray<std::array<bool, N>> = true;

// One field of every record of an array (e.g. one setting of every tracer of a source), gathered into an
// array of that field alone, and put back: files keep such records as one array per field.
template <class Record, class Field, std::size_t N>
std::array<Field, N> ColumnOf(const std::array<Record, N>& records, Field Record::*field)
{
    std::array<Field, N> column{};
    for (std::size_t i = 0; i < N; ++i)
        column[i] = records[i].*field;
    return column;
}
template <class Record, class Field, std::size_t N>
void SetColumn(std::array<Record, N>& records, Field Record::*field, const std::array<Field, N>& column)
{
    for (std::size_t i = 0; i < N; ++i)
        records[i].*field = column[i];
}

// One field as read from the file. Its bytes stay in the stream's buffer.
struct TDataField
{
    std::uint16_t Key = 0;
    std::uint32_t Length = 0; // number of data bytes actually present
    std::uint32_t Offset = 0; // where the data begin in the stream's buffer
    std::uint32_t Start = 0; // where the field's marker lies in the stream's buffer
    bool Consumed = false; // taken by a getter (counts as read; not offered again)
};

class TProjectStream
{
public:
    // Multiplier of the class ID in a field key.
    static constexpr int FieldKeyMultiplier = 200;
    static constexpr int MaxFieldNumber = 199;
    // A project file of MaxProjectFileSize() bytes or more (TProjectSizeLimits.h) is refused before it
    // is read.
    static constexpr std::uint8_t SignatureByte = 0x40; // '@'
    static constexpr std::uint8_t ObjectMarker = 0x7C; // '|'
    static constexpr std::uint8_t ShortFieldMarker = 0x2A; // '*'
    static constexpr std::uint8_t LongFieldMarker = 0x2B; // '+'
    static constexpr std::uint32_t ShortFieldLimit = 256; // data this long or longer: long form
    static constexpr std::uint8_t TrailerByte = 0x00; // the first byte of the trailer the writer leaves
    static inline const std::string ProjectFileTooLargeText = "Project file is too large.";

    // Creates one object of the kind from the stream's current record through its tagged-stream
    // constructor; returns whether an object was made. Unknown kinds clear the load flag there.
    using ObjectFactory = std::function<bool(TProjectStream& stream, std::uint8_t kind)>;
    // Shows a message to the user (the file-size refusal).
    using MessageSink = std::function<void(const std::string& text)>;

    // The stream writes to `file` when it is an output stream and reads from it when it is an
    // input stream (a std::fstream or std::stringstream is both). Not owned.
    TProjectStream(TProject* project, std::ios& file);
    ~TProjectStream();
    TProjectStream(const TProjectStream&) = delete;
    TProjectStream& operator=(const TProjectStream&) = delete;

    // ---- state -------------------------------------------------------------------------------
    bool Ok = true; // false once a required field was missing; then no getter stores
    bool ObjectFailed = false; // the factory made no object for a record
    bool UnreadFields = false; // a record held fields nobody read
    bool DefaultsUsed = false; // a getter with a default did not find its field
    // The file ended inside a record (a field, a field header or a record's first bytes): the load
    // failed there, behind the last whole field (`LastFieldEnd`).
    bool CutShort = false;
    // The getters of the record being read (after reading: of the last record) that gave their
    // defaults after the last field they found. A file that ends between two fields of its last
    // record lacks that record's last values; an older file's last record may lack them as well.
    int TrailingDefaults = 0;
    // The first byte found damaged, relative to StartPosition (-1: none): a byte between fields that
    // begins none, a field shorter than its value, a stored kind that is not its record's, or a byte a
    // reader refused (RefuseAt). The load failed there.
    std::int64_t DamagedAt = -1;
    // The fields of the records read that no reader took, and where the first of them begins (relative
    // to StartPosition; -1: none). A save leaves them out.
    std::size_t UnreadFieldTotal = 0;
    std::int64_t FirstUnreadAt = -1;
    // The bytes behind the last field read are a whole trailer, up to the end of the file.
    bool TrailerFollows = false;
    std::int64_t StartPosition = 0; // file position where reading started
    std::int64_t LastFieldEnd = 0; // relative to StartPosition: just after the last field read
    std::int64_t RecordStart = 0; // relative to StartPosition: the marker of the record being read
    std::uint8_t CurrentKind = 0; // kind code of the record being read
    std::int16_t ClassID = ClassIDs::TMapObject;
    TProject* Project = nullptr; // not owned

    void SetClassID(std::int16_t id) { ClassID = id; }
    // The key of a field number under the current class ID.
    std::uint16_t KeyOf(int fieldNumber) const;
    static std::uint16_t MakeKey(std::int16_t classID, int fieldNumber);

    // ---- writing -----------------------------------------------------------------------------
    // The signature byte, then every object in list order (objects have `Kind` and
    // `Write(TProjectStream&)`).
    template <class ObjectList> void WriteProject(const ObjectList& objects)
    {
        WriteSignature();
        for (auto* object : objects)
            WriteObject(*object);
    }
    template <class Object> void WriteObject(Object& object)
    {
        BeginObject(static_cast<std::uint8_t>(object.Kind));
        object.Write(*this);
    }
    void WriteSignature();
    // The trailer after the last object: the trailer byte, then the text (int32 length 1..2059, the
    // characters and a NUL). A file of the current format ends with it.
    void WriteTrailer(const std::string& versionText);
    // The start of an object record: the marker and the kind byte. Its fields follow; nothing
    // marks the end of a record.
    void BeginObject(std::uint8_t kind);

    // One field of raw bytes, short or long form by its length.
    void WriteData(int fieldNumber, const void* data, std::size_t length);
    void WriteBool(int fieldNumber, bool value);
    void WriteByte(int fieldNumber, std::uint8_t value);
    void WriteInt16(int fieldNumber, std::int16_t value);
    void WriteInt32(int fieldNumber, std::int32_t value);
    void WriteFloat(int fieldNumber, float value);
    void WriteDouble(int fieldNumber, double value);
    void WriteColor(int fieldNumber, const QColor& color);
    // Integer point: 8 bytes, x then y (TPoint, QPoint).
    template <StreamPod P> void WritePoint(int fieldNumber, const P& point)
    {
        static_assert(sizeof(P) == 8, "an integer point is two 32-bit integers");
        WriteData(fieldNumber, &point, sizeof point);
    }
    // Double point: 16 bytes, x then y (TDoublePoint, QPointF).
    template <StreamPod P> void WriteDoublePoint(int fieldNumber, const P& point)
    {
        static_assert(sizeof(P) == 16, "a double point is two doubles");
        WriteData(fieldNumber, &point, sizeof point);
    }
    // Fixed-size structures and arrays: their whole size.
    template <StreamPod T> void WriteStruct(int fieldNumber, const T& value)
    {
        WriteData(fieldNumber, &value, sizeof value);
    }
    // One field of every record, stored as the array of that field (see ColumnOf).
    template <class Record, StreamPod Field, std::size_t N>
    void WriteColumn(int fieldNumber, const std::array<Record, N>& records, Field Record::*field)
    {
        WriteStruct(fieldNumber, ColumnOf(records, field));
    }
    // The Latin-1 characters and a terminating NUL (length = characters + 1); see the head of the
    // file for a text Latin-1 cannot hold.
    void WriteString(int fieldNumber, const std::string& text);
    // The data of a string field for a UTF-8 text, and the text of a string field's data.
    static std::string StringFieldBytes(std::string_view text);
    static std::string TextOfStringField(std::string_view data);
    // An embedded stream image (an imported picture): always the long form.
    void WriteNestedObject(int fieldNumber, const void* image, std::size_t length);

    // ---- reading -----------------------------------------------------------------------------
    // Reads every object record: the size limit, the signature, then one record after another
    // while `loadOK` holds; `loadOK` is cleared on failure. On success the file is left just
    // behind the last field read, so that the caller can read what follows.
    void ReadProject(const ObjectFactory& createObjectOfKind, bool& loadOK, const MessageSink& showMessage = {});

    // The file is damaged at the byte `at` (relative to StartPosition, as `Fields()` give them): `Ok`
    // is cleared, and the first such byte is kept in `DamagedAt`.
    void RefuseAt(std::int64_t at);

    // Getters without a default: when `Ok` is false nothing happens; a found field is copied
    // (at most the destination's size) and consumed; an absent one clears `Ok`, and one shorter than
    // the destination is damage at its marker (RefuseAt), the destination left as it was. Each returns
    // whether it stored a value from the file.
    bool ReadField(int fieldNumber, void* destination, std::size_t size);
    bool ReadBool(int fieldNumber, bool& value);
    bool ReadByte(int fieldNumber, std::uint8_t& value);
    bool ReadInt16(int fieldNumber, std::int16_t& value);
    bool ReadInt32(int fieldNumber, std::int32_t& value);
    bool ReadFloat(int fieldNumber, float& value);
    bool ReadDouble(int fieldNumber, double& value);
    bool ReadColor(int fieldNumber, QColor& color);
    template <StreamPod P> bool ReadPoint(int fieldNumber, P& point)
    {
        static_assert(sizeof(P) == 8, "an integer point is two 32-bit integers");
        return ReadField(fieldNumber, &point, sizeof point);
    }
    template <StreamPod P> bool ReadDoublePoint(int fieldNumber, P& point)
    {
        static_assert(sizeof(P) == 16, "a double point is two doubles");
        return ReadField(fieldNumber, &point, sizeof point);
    }
    template <StreamPod T> bool ReadStruct(int fieldNumber, T& value)
    {
        static_assert(!IsBoolArray<T>, "flags are read with ReadBools");
        return ReadField(fieldNumber, &value, sizeof value);
    }
    // Flags stored a byte each: any non-zero byte is true. A field shorter than the array is damage, as
    // for every fixed-size value.
    template <std::size_t N> bool ReadBools(int fieldNumber, std::array<bool, N>& flags)
    {
        std::array<std::uint8_t, N> bytes{};
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = flags[i] ? 1 : 0;
        const bool found = ReadField(fieldNumber, bytes.data(), N);
        for (std::size_t i = 0; i < N; ++i)
            flags[i] = bytes[i] != 0;
        return found;
    }
    // One field of every record, read as ReadStruct (ReadBools for flags) reads its array.
    template <class Record, StreamPod Field, std::size_t N>
    bool ReadColumn(int fieldNumber, std::array<Record, N>& records, Field Record::*field)
    {
        std::array<Field, N> column = ColumnOf(records, field);
        bool found = false;
        if constexpr (std::is_same_v<Field, bool>)
            found = ReadBools(fieldNumber, column);
        else
            found = ReadStruct(fieldNumber, column);
        SetColumn(records, field, column);
        return found;
    }
    // The text up to the first NUL (all the data when there is none), converted to UTF-8; or the
    // whole UTF-8 text that WriteString keeps behind the NUL.
    bool ReadString(int fieldNumber, std::string& text);
    // The field's bytes, whatever their length; an absent field clears `Ok`.
    bool ReadNestedObject(int fieldNumber, std::vector<std::uint8_t>& image);
    // The object's stored kind, a byte: one that is not the kind of its record is damage at the byte
    // that holds it, so that no object is made, and saved, as another kind than its record says.
    bool ReadStoredKind(int fieldNumber, std::uint8_t& kind);

    // Getters with a default: as above, but an absent field stores the default and sets
    // `DefaultsUsed` (`Ok` untouched), and counts among `TrailingDefaults`. They return whether the
    // value came from the file.
    bool ReadFieldDefault(int fieldNumber, void* destination, std::size_t size, const void* defaultValue);
    bool ReadBoolDefault(int fieldNumber, bool& value, bool defaultValue);
    bool ReadByteDefault(int fieldNumber, std::uint8_t& value, std::uint8_t defaultValue);
    bool ReadInt16Default(int fieldNumber, std::int16_t& value, std::int16_t defaultValue);
    bool ReadInt32Default(int fieldNumber, std::int32_t& value, std::int32_t defaultValue);
    bool ReadFloatDefault(int fieldNumber, float& value, float defaultValue);
    bool ReadDoubleDefault(int fieldNumber, double& value, double defaultValue);
    bool ReadColorDefault(int fieldNumber, QColor& color, const QColor& defaultValue);
    template <StreamPod P> bool ReadPointDefault(int fieldNumber, P& point, const P& defaultValue)
    {
        static_assert(sizeof(P) == 8, "an integer point is two 32-bit integers");
        return ReadFieldDefault(fieldNumber, &point, sizeof point, &defaultValue);
    }
    template <StreamPod P> bool ReadDoublePointDefault(int fieldNumber, P& point, const P& defaultValue)
    {
        static_assert(sizeof(P) == 16, "a double point is two doubles");
        return ReadFieldDefault(fieldNumber, &point, sizeof point, &defaultValue);
    }
    template <StreamPod T> bool ReadStructDefault(int fieldNumber, T& value, const T& defaultValue)
    {
        static_assert(!IsBoolArray<T>, "flags are read with ReadBools");
        return ReadFieldDefault(fieldNumber, &value, sizeof value, &defaultValue);
    }
    template <class Record, StreamPod Field, std::size_t N>
    bool ReadColumnDefault(int fieldNumber, std::array<Record, N>& records, Field Record::*field,
                           const std::array<Field, N>& defaultValue)
    {
        std::array<Field, N> column = ColumnOf(records, field);
        const bool found = ReadStructDefault(fieldNumber, column, defaultValue);
        SetColumn(records, field, column);
        return found;
    }
    bool ReadStringDefault(int fieldNumber, std::string& text, const std::string& defaultValue);
    // The value of the field read last is damage (a unit outside its list): refused where that value
    // begins (RefuseAt).
    void RefuseValue();

    // Whether the current record holds an unread field with this number under the current ID. A reader
    // that asks goes without the field when it is absent: that counts as a default given, as for the
    // getters with a default, so that a record cut before an optional field is told as one cut before
    // any other.
    bool HasField(int fieldNumber);
    // The fields of the record being read (consumed ones included, flagged).
    const std::vector<TDataField>& Fields() const { return FieldList; }
    std::size_t UnreadFieldCount() const;

    // ---- boundary conversions ----------------------------------------------------------------
    static QColor ColorFromFile(std::uint32_t bgr);
    static std::uint32_t ColorToFile(const QColor& color);

private:
    void PutBytes(const void* data, std::size_t length);
    void PutFieldHeader(bool longForm, std::uint16_t key, std::uint32_t length);
    // Index of the first unread field with the key, or -1. A lookup in the record's key index, so
    // that reading a record takes time in proportion to its fields. A field put back unread (its
    // `Consumed` cleared) must be the first unread one of its key.
    std::ptrdiff_t FindField(std::uint16_t key) const;
    // The index of the first unread field with the number under the current ID, for a getter without a
    // default: -1 when `Ok` is false, and when there is none (which clears `Ok`).
    std::ptrdiff_t RequiredField(int fieldNumber);
    // Sorts the record's fields by key (file order among equal keys) into KeyIndex.
    void IndexFields();
    // Copies `size` bytes of a found field (at most: a longer field gives its first bytes) and takes it;
    // a field shorter than `size` is damage, and nothing is copied. Returns whether it copied.
    bool CopyField(std::ptrdiff_t index, void* destination, std::size_t size);
    bool FindNextObjectMarker();
    void ReadObjectRecord(const ObjectFactory& createObjectOfKind, bool& loadOK);
    // Reads one field whose marker was just taken; false when its header or its data run past the
    // end.
    bool ReadFieldRecord(bool longForm);
    // Whether the bytes from `at` to the end are the trailer a file may carry after its objects: one
    // byte, then a text (int32 length 1..2059, the characters and a NUL).
    bool TrailerAt(std::size_t at) const;
    // Whether the bytes from `at` to the end are the beginning of such a trailer, cut short: fewer bytes
    // than a trailer's byte and length, or a length in range that the bytes do not reach. The objects end
    // there whole; what is lost is the mark of their end.
    bool CutTrailerAt(std::size_t at) const;
    // A found field taken by a getter, and a getter that gave its default.
    void Take(TDataField& field);
    void NoteDefault();
    const std::uint8_t* FieldData(const TDataField& field) const { return Buffer.data() + field.Offset; }
    // Where the data of the field taken last begin in Buffer.
    std::size_t LastTakenOffset = 0;

    std::ios* FileStream = nullptr; // not owned
    std::istream* InStream = nullptr; // FileStream as an input stream, if it is one
    std::ostream* OutStream = nullptr; // FileStream as an output stream, if it is one
    std::vector<std::uint8_t> Buffer; // the object stream as read (held while reading)
    std::size_t Position = 0; // read position in Buffer
    std::vector<TDataField> FieldList;
    // Positions in FieldList ordered by key, then by position; rebuilt for every record read.
    std::vector<std::uint32_t> KeyIndex;
    // At the first position of each key's run in KeyIndex: how many of the run are known taken.
    mutable std::vector<std::uint32_t> TakenOfRun;
};

// Sequential reading of the legacy object format (files older than format 32): each class level
// reads its raw values in a fixed order. A read that would run past the end, or a legacy string
// whose stored length is outside 1..2059, clears `Ok`; from then on every read fails and leaves
// its destination unchanged. Counts are checked against the bytes that remain (ReadCount).
class TLegacyStream
{
public:
    TLegacyStream(TProject* project, std::istream& stream);

    bool Ok = true;
    TProject* Project = nullptr; // not owned
    std::istream& Stream;
    // The file position of a value a reader refused (RefuseValue), or -1.
    std::int64_t RefusedAt = -1;

    // The value of `size` bytes just read is damage (a unit outside its list): clears `Ok` and keeps
    // where the value begins in `RefusedAt`.
    void RefuseValue(std::size_t size);
    // Bytes left in the stream, or -1 when the stream cannot tell.
    std::int64_t BytesRemaining() const;

    bool ReadBytes(void* destination, std::size_t count);
    bool Skip(std::size_t count);
    bool ReadInt8(std::int8_t& value);
    bool ReadByte(std::uint8_t& value);
    bool ReadBool(bool& value); // one byte, non-zero is true
    bool ReadInt16(std::int16_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    bool ReadColor(QColor& color); // 4 bytes 0x00BBGGRR
    template <StreamPod P> bool ReadPoint(P& point)
    {
        static_assert(sizeof(P) == 8, "an integer point is two 32-bit integers");
        return ReadBytes(&point, sizeof point);
    }
    template <StreamPod P> bool ReadDoublePoint(P& point)
    {
        static_assert(sizeof(P) == 16, "a double point is two doubles");
        return ReadBytes(&point, sizeof point);
    }
    template <StreamPod T> bool ReadStruct(T& value)
    {
        static_assert(!IsBoolArray<T>, "flags are read a byte at a time with ReadBool");
        return ReadBytes(&value, sizeof value);
    }
    // The legacy string form: int32 length n (characters + 1), then n bytes; UTF-8 result.
    bool ReadString(std::string& text);
    // An int32 count that must lie in minimum..maximum and whose items, at least
    // `bytesPerItem` each, must fit into the bytes that remain. A refused count clears `Ok`.
    bool ReadCount(std::int32_t& count, std::size_t bytesPerItem, std::int32_t minimum = 0,
                   std::int32_t maximum = INT32_MAX);

private:
    bool Fail();
};
