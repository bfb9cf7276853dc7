/*
 * Writes project objects as keyed fields and reads them back, and reads a second, unkeyed form
 * value by value through TLegacyStream. On writing, a marker, key and length go before each value.
 * On reading, ReadProject takes the rest of the file into Buffer and cuts it into records; for
 * each one it fills FieldList, indexes it by key and calls the factory, whose getters look up
 * fields and mark them taken. The key depends on ClassID, so that must name the right class level
 * before a field is written or asked for. In both classes a failure clears Ok, and later reads
 * then return false.
 */
#include "mapobjects/TProjectStream.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TProjectSizeLimits.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>

// Values go to disc as their in-memory bytes; the file format is little-endian.
static_assert(std::endian::native == std::endian::little, "the project stream assumes a little-endian machine");

// =============================================================================================
// TProjectStream
// =============================================================================================
TProjectStream::TProjectStream(TProject* project, std::ios& file)
    : Project(project), FileStream(&file), InStream(dynamic_cast<std::istream*>(&file)),
      OutStream(dynamic_cast<std::ostream*>(&file))
{}

TProjectStream::~TProjectStream() = default;

std::uint16_t TProjectStream::MakeKey(std::int16_t classID, int fieldNumber)
{
    // The key is computed in 32 bits and then cut to 16. The example below implies a multiplier of
    // 200, so ID 1, field 3 gives 203.
    assert(fieldNumber >= 0 && fieldNumber <= MaxFieldNumber);
    // Negative class IDs wrap around: ID -1, field 3 gives 65339.
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(classID) * FieldKeyMultiplier + fieldNumber);
}

std::uint16_t TProjectStream::KeyOf(int fieldNumber) const
{
    return MakeKey(ClassID, fieldNumber);
}

// The letter a followed by a euro sign takes 8 bytes: a, '?' and NUL, then a, the three UTF-8
// bytes of the sign and NUL.
std::string TProjectStream::StringFieldBytes(std::string_view text)
{
    if (std::optional<std::string> latin1 = Utf8ToLatin1Exactly(text)) {
        latin1->push_back('\0');
        return *std::move(latin1);
    }
    // A text Latin-1 cannot hold (a path with a folder named in another script) keeps its UTF-8
    // bytes behind the terminating NUL. A reader that stops at the NUL sees the text with '?' for
    // those characters, as files have always held it; this one finds the whole text.
    std::string bytes = Utf8ToLatin1(text);
    bytes.push_back('\0');
    bytes += text;
    bytes.push_back('\0');
    return bytes;
}

std::string TProjectStream::TextOfStringField(std::string_view data)
{
    const std::size_t nul = data.find('\0');
    // Without a NUL the position is npos, and the whole field is the text.
    const std::string_view latin1 = data.substr(0, nul);
    if (nul != std::string_view::npos && nul + 1 < data.size()) {
        // The UTF-8 text is taken only as this writer leaves it: the whole rest up to a final NUL,
        // well-formed, holding a character beyond Latin-1, and the first text exactly in Latin-1.
        const std::string_view rest = data.substr(nul + 1);
        // The test above guarantees that at least one byte follows the NUL, so taking one off the
        // size cannot wrap around.
        const std::string_view utf8 = rest.substr(0, rest.size() - 1);
        if (rest.back() == '\0' && utf8.find('\0') == std::string_view::npos && IsValidUtf8(utf8) &&
            !CharactersBeyondLatin1(utf8).empty() && Utf8ToLatin1(utf8) == latin1)
            return std::string(utf8);
    }
    return Latin1ToUtf8(latin1);
}

// Red lies in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
// ignored.
QColor TProjectStream::ColorFromFile(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t TProjectStream::ColorToFile(const QColor& color)
{
    // An invalid colour is stored as 0 and so comes back as a valid black.
    if (!color.isValid())
        return 0;
    // Colours held in another model, such as HSV, are converted first; alpha has no place in the
    // file and is dropped.
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
        (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------
void TProjectStream::PutBytes(const void* data, std::size_t length)
{
    assert(OutStream != nullptr);
    // Where asserts are compiled out, writing without an output stream does nothing. An empty
    // value returns here too, so its data pointer may be null.
    if (OutStream == nullptr || length == 0)
        return;
    OutStream->write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
}

// The header takes 4 bytes in the short form and 7 in the long one. Key and length go out lowest
// byte first: key 203 becomes the bytes CB 00.
void TProjectStream::PutFieldHeader(bool longForm, std::uint16_t key, std::uint32_t length)
{
    std::uint8_t header[7];
    header[0] = longForm ? LongFieldMarker : ShortFieldMarker;
    header[1] = static_cast<std::uint8_t>(key & 0xFF);
    header[2] = static_cast<std::uint8_t>(key >> 8);
    std::size_t size = 3;
    if (longForm) {
        for (int i = 0; i < 4; ++i)
            header[size++] = static_cast<std::uint8_t>((length >> (8 * i)) & 0xFF);
    } else {
        // Only the low byte of the length is kept here, so the caller must choose the long form
        // for anything above 255.
        header[size++] = static_cast<std::uint8_t>(length);
    }
    PutBytes(header, size);
}

// Must come first, since ReadProject refuses a file whose first byte is another one.
void TProjectStream::WriteSignature()
{
    PutBytes(&SignatureByte, 1);
}

// Goes behind the last field. ReadProject leaves the stream at this byte, so the version text can
// be read from there.
void TProjectStream::WriteTrailer(const std::string& versionText)
{
    assert(OutStream != nullptr);
    if (OutStream == nullptr)
        return;
    PutBytes(&TrailerByte, 1);
    WriteStreamString(*OutStream, versionText);
}

// A record has no length or end mark of its own. It runs until the next object marker, the trailer
// or the end of the file.
void TProjectStream::BeginObject(std::uint8_t kind)
{
    const std::uint8_t head[2] = {ObjectMarker, kind};
    PutBytes(head, 2);
}

void TProjectStream::WriteData(int fieldNumber, const void* data, std::size_t length)
{
    assert(length <= 0xFFFFFFFFu);
    const auto length32 = static_cast<std::uint32_t>(length);
    // A length equal to the limit already takes the long form.
    PutFieldHeader(length32 >= ShortFieldLimit, KeyOf(fieldNumber), length32);
    PutBytes(data, length32);
}

void TProjectStream::WriteBool(int fieldNumber, bool value)
{
    const std::uint8_t byte = value ? 1 : 0;
    WriteData(fieldNumber, &byte, 1);
}

void TProjectStream::WriteByte(int fieldNumber, std::uint8_t value)
{
    WriteData(fieldNumber, &value, 1);
}
// The number getters copy these same bytes back, so the width written here must be at least the
// width the reader asks for.
void TProjectStream::WriteInt16(int fieldNumber, std::int16_t value)
{
    WriteData(fieldNumber, &value, 2);
}
void TProjectStream::WriteInt32(int fieldNumber, std::int32_t value)
{
    WriteData(fieldNumber, &value, 4);
}
void TProjectStream::WriteFloat(int fieldNumber, float value)
{
    WriteData(fieldNumber, &value, 4);
}
void TProjectStream::WriteDouble(int fieldNumber, double value)
{
    WriteData(fieldNumber, &value, 8);
}

void TProjectStream::WriteColor(int fieldNumber, const QColor& color)
{
    const std::uint32_t bgr = ColorToFile(color);
    WriteData(fieldNumber, &bgr, 4);
}

void TProjectStream::WriteString(int fieldNumber, const std::string& text)
{
    const std::string bytes = StringFieldBytes(text);
    // The length in the header counts the NUL and, where present, the UTF-8 part, which is how
    // TextOfStringField knows where the value ends.
    WriteData(fieldNumber, bytes.data(), bytes.size());
}

void TProjectStream::WriteNestedObject(int fieldNumber, const void* image, std::size_t length)
{
    // The image is complete before it is written, so its length and bytes always agree.
    assert(length <= 0xFFFFFFFFu);
    const auto length32 = static_cast<std::uint32_t>(length);
    // The long form is used whatever the length; ReadFieldRecord accepts either form for any key.
    PutFieldHeader(true, KeyOf(fieldNumber), length32);
    PutBytes(image, length32);
}

// ---------------------------------------------------------------------------------------------
// Reading the object stream
// ---------------------------------------------------------------------------------------------
void TProjectStream::ReadProject(const ObjectFactory& createObjectOfKind, bool& loadOK, const MessageSink& showMessage)
{
    // The constructor's cast leaves this null when the stream is not one that can be read.
    if (InStream == nullptr) {
        loadOK = false;
        return;
    }
    std::istream& in = *InStream;

    // The size limit counts the whole file, header included.
    std::int64_t start = static_cast<std::int64_t>(in.tellg());
    // Stays -1 for a stream that cannot tell its position; that value selects the reading in
    // pieces below.
    std::int64_t fileSize = -1;
    if (start >= 0) {
        // The size is found by going to the end, and the stream is put back before anything is
        // read.
        in.seekg(0, std::ios::end);
        fileSize = static_cast<std::int64_t>(in.tellg());
        in.seekg(start);
    } else {
        start = 0;
    }
    const auto refuseTooLarge = [&] {
        if (showMessage)
            showMessage(ProjectFileTooLargeText);
        loadOK = false;
    };
    const std::int64_t sizeLimit = MaxProjectFileSize();
    if (fileSize >= sizeLimit) {
        refuseTooLarge();
        return;
    }
    StartPosition = start;

    // The rest of the file into memory. The size is known and bounded when the stream can seek;
    // otherwise read in pieces and stop at the limit.
    Buffer.clear();
    if (fileSize >= 0) {
        Buffer.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, fileSize - start)));
        in.read(reinterpret_cast<char*>(Buffer.data()), static_cast<std::streamsize>(Buffer.size()));
        // A read that delivers less than was asked trims the buffer, so that zero bytes from the
        // resize are not taken for file data.
        Buffer.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    } else {
        char piece[65536];
        // The last, partly filled piece sets the fail bit but still has a count above 0, so it is
        // kept; the next read gives 0 and ends the loop.
        while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            Buffer.insert(Buffer.end(), piece, piece + in.gcount());
            if (start + static_cast<std::int64_t>(Buffer.size()) >= sizeLimit) {
                Buffer.clear();
                Buffer.shrink_to_fit();
                refuseTooLarge();
                return;
            }
        }
    }
    // Position, LastFieldEnd, RecordStart and the damage positions count from the start of Buffer,
    // not of the file; StartPosition is the difference.
    Position = 0;
    LastFieldEnd = 0;
    RecordStart = 0;

    // The outcome of an earlier read must not show in this one, so the results are all reset
    // before the first byte is judged.
    Ok = true;
    ObjectFailed = false;
    UnreadFields = false;
    DefaultsUsed = false;
    CutShort = false;
    TrailingDefaults = 0;
    DamagedAt = -1;
    UnreadFieldTotal = 0;
    FirstUnreadAt = -1;
    TrailerFollows = false;

    // The emptiness test comes first because the second one reads a byte. Afterwards Position is
    // 1, just behind the signature.
    if (Buffer.empty() || Buffer[Position++] != SignatureByte) {
        loadOK = false;
    } else {
        // The first record follows the signature at once: bytes before it would be lost unseen.
        if (Position < Buffer.size() && Buffer[Position] != ObjectMarker && !TrailerAt(Position) &&
            !CutTrailerAt(Position)) {
            RefuseAt(static_cast<std::int64_t>(Position));
            loadOK = false;
        }
        // Each record leaves Position at the next object marker or at the end of the buffer, so
        // the search normally succeeds or ends at once.
        while (loadOK && FindNextObjectMarker())
            ReadObjectRecord(createObjectOfKind, loadOK);
        // A marker among the last bytes begins a record the file has no room for: it was cut short.
        if (loadOK && !CutShort && Position < Buffer.size() && !TrailerAt(Position)) {
            CutShort = true;
            loadOK = false;
        }
        if (loadOK) {
            // Behind the signature when no field was read.
            TrailerFollows = TrailerAt(std::max<std::size_t>(static_cast<std::size_t>(LastFieldEnd), 1));
            // Reading in pieces ends with the fail bit set, and seekg does not move a failed
            // stream.
            in.clear();
            // With a start of 0 and a last field ending at 500, the stream stands at byte 500,
            // where the trailer begins if there is one.
            in.seekg(StartPosition + LastFieldEnd);
        }
    }
    // The fields refer to their values by offset into Buffer, so the list must not outlast it.
    FieldList.clear();
    Buffer.clear();
    Buffer.shrink_to_fit();
    Position = 0;
}

bool TProjectStream::FindNextObjectMarker()
{
    // A marker among the last 10 bytes starts no object.
    while (Position + 10 < Buffer.size()) {
        // On success Position is at the kind byte. In a buffer of 20 bytes the last marker
        // accepted is at index 9, with 10 bytes behind it. On failure Position stays before the
        // last bytes, which lets ReadProject notice a record cut short.
        if (Buffer[Position++] == ObjectMarker)
            return true;
    }
    return false;
}

bool TProjectStream::ReadFieldRecord(bool longForm)
{
    // Position is just behind the marker here. The header left to read is a key of 2 bytes and a
    // length of 1 or 4; when false is returned, Position has not moved.
    const std::size_t headerSize = longForm ? 6 : 3;
    // Checked before any header byte is read; it also keeps the subtraction in the length test
    // below from wrapping around.
    if (Buffer.size() - Position < headerSize)
        return false;
    const std::uint8_t* p = Buffer.data() + Position;
    TDataField field;
    field.Key = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    std::uint32_t length = p[2];
    if (longForm) {
        length = static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[3]) << 8) |
            (static_cast<std::uint32_t>(p[4]) << 16) | (static_cast<std::uint32_t>(p[5]) << 24);
    }
    // Bytes of a value the file does not hold would be read as part of it (a point of 12 bytes).
    if (length > Buffer.size() - Position - headerSize)
        return false;
    // Start is the marker's place, for reports, and Offset the value's first byte. A short field
    // with its marker at 40 and 4 bytes of data has Start 40 and Offset 44, and the next marker is
    // expected at 48.
    field.Start = static_cast<std::uint32_t>(Position - 1);
    Position += headerSize;
    field.Length = length;
    field.Offset = static_cast<std::uint32_t>(Position);
    Position += field.Length;
    FieldList.push_back(field);
    return true;
}

bool TProjectStream::TrailerAt(std::size_t at) const
{
    // A trailer is one byte, a length of 4 bytes and a text of that length, which must end exactly
    // at the end of the file with a NUL. A length of 4 thus needs exactly 9 bytes from `at` on.
    // The first byte itself is not compared.
    constexpr std::size_t lengthAt = 1;
    constexpr std::size_t textAt = lengthAt + 4;
    // At least one byte of text must follow the length; this test also keeps the subtractions
    // below from wrapping around.
    if (at > Buffer.size() || Buffer.size() - at <= textAt)
        return false;
    const std::uint8_t* p = Buffer.data() + at + lengthAt;
    const std::uint32_t length = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return length >= 1 && length <= MaxStreamStringLength + 1 && Buffer.size() - at - textAt == length &&
        Buffer.back() == 0;
}

bool TProjectStream::CutTrailerAt(std::size_t at) const
{
    constexpr std::size_t textAt = 5;
    if (at >= Buffer.size())
        return false;
    const std::size_t rest = Buffer.size() - at;
    // With fewer than 5 bytes left the length cannot be read, so the rest counts as the beginning
    // of a trailer.
    if (rest < textAt)
        return true;
    const std::uint8_t* p = Buffer.data() + at + 1;
    const std::uint32_t length = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    // The length must be plausible and greater than what is left: a length of 10 with 6 bytes
    // behind it is a cut trailer. With such an ending the objects before it still load.
    return length >= 1 && length <= MaxStreamStringLength + 1 && rest - textAt < length;
}

void TProjectStream::ReadObjectRecord(const ObjectFactory& createObjectOfKind, bool& loadOK)
{
    // The search has stepped past the marker, so the record begins one byte earlier.
    RecordStart = static_cast<std::int64_t>(Position) - 1;
    CurrentKind = Buffer[Position++]; // present: markers are only found 10 bytes before the end
    FieldList.clear();
    TrailingDefaults = 0;

    while (Position < Buffer.size() && loadOK) {
        const std::size_t markerAt = Position;
        const std::uint8_t marker = Buffer[Position++];
        if (marker == ObjectMarker) {
            --Position; // the next record starts here
            break;
        }
        if (marker == ShortFieldMarker || marker == LongFieldMarker) {
            if (!ReadFieldRecord(marker == LongFieldMarker)) {
                // Sends the position to the end so that the search for further records stops,
                // whichever way this branch goes.
                Position = Buffer.size();
                // The end of the file falls inside the field: no object is made of what is left, and the
                // load fails where the field begins.
                if (!TrailerAt(markerAt)) {
                    CutShort = true;
                    RefuseAt(static_cast<std::int64_t>(markerAt));
                    loadOK = false;
                    FieldList.clear();
                    return;
                }
                // Reached when the bytes form a complete trailer whose first byte equals a field
                // marker: the record simply ends here.
                break;
            }
            // Moves only past complete fields, so ReadProject can look for the trailer right
            // behind the last one.
            LastFieldEnd = static_cast<std::int64_t>(Position);
            continue;
        }
        // Any other byte ends the objects where the trailer begins; elsewhere the framing is lost there
        // (a flipped marker, a length that no longer fits its data), and what follows would be misread.
        if (TrailerAt(markerAt) || CutTrailerAt(markerAt)) {
            // Trailer bytes must not be searched for object markers, so the position goes to the
            // end.
            Position = Buffer.size();
            break;
        }
        RefuseAt(static_cast<std::int64_t>(markerAt));
        loadOK = false;
        FieldList.clear();
        return;
    }
    // Must precede the factory call, because the getters search KeyIndex and not FieldList.
    IndexFields();

    // An empty factory counts as one that made nothing. That alone sets ObjectFailed and lets the
    // load go on; the load stops when a getter or the factory has cleared Ok.
    const bool created = createObjectOfKind && createObjectOfKind(*this, CurrentKind);
    if (!created)
        ObjectFailed = true;
    if (!Ok)
        loadOK = false;
    // Fields no reader took are no error (a newer or another class level wrote them), but a save leaves
    // them out: they are counted, and where the first lies kept.
    if (loadOK) {
        for (const TDataField& field : FieldList) {
            if (field.Consumed)
                continue;
            UnreadFields = true;
            ++UnreadFieldTotal;
            // Kept across records, so it names the first unread field of the whole file, while the
            // total goes on counting.
            if (FirstUnreadAt < 0)
                FirstUnreadAt = field.Start;
        }
    }
    // KeyIndex and TakenOfRun hold positions in FieldList and would be meaningless without it.
    FieldList.clear();
    KeyIndex.clear();
    TakenOfRun.clear();
}

// ---------------------------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------------------------
void TProjectStream::IndexFields()
{
    // KeyIndex lists field numbers by ascending key while FieldList stays in file order. Keys 5,
    // 3, 5 give the index 1, 0, 2.
    KeyIndex.resize(FieldList.size());
    for (std::size_t i = 0; i < FieldList.size(); ++i)
        KeyIndex[i] = static_cast<std::uint32_t>(i);
    // The sort must be stable: FindField relies on fields of equal key standing in file order.
    std::stable_sort(KeyIndex.begin(), KeyIndex.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return FieldList[a].Key < FieldList[b].Key; });
    // One counter per index place, but only the one at the first place of each key's run is used.
    TakenOfRun.assign(KeyIndex.size(), 0);
}

std::ptrdiff_t TProjectStream::FindField(std::uint16_t key) const
{
    // Finds the first field of the key that has not been taken, or -1 when there is none. With
    // keys 5, 3, 5, asking for 5 gives field 0 and, once that is taken, field 2.
    const auto run = std::lower_bound(KeyIndex.begin(), KeyIndex.end(), key,
                                      [this](std::uint32_t i, std::uint16_t k) { return FieldList[i].Key < k; });
    if (run == KeyIndex.end() || FieldList[*run].Key != key)
        return -1;
    // Fields of one key are taken in file order, so the taken ones come first among them: the search goes
    // on from the last one found taken, and a record of many channels (one key per channel field) is read
    // in time in proportion to its fields.
    const auto start = static_cast<std::size_t>(run - KeyIndex.begin());
    std::size_t at = start + TakenOfRun[start];
    for (; at < KeyIndex.size() && FieldList[KeyIndex[at]].Key == key; ++at)
        if (!FieldList[KeyIndex[at]].Consumed)
            break;
    // Remembered for the next search: with three fields of one key and two of them taken, the
    // count is 2 and the search begins at the third.
    TakenOfRun[start] = static_cast<std::uint32_t>(at - start);
    if (at == KeyIndex.size() || FieldList[KeyIndex[at]].Key != key)
        return -1;
    return static_cast<std::ptrdiff_t>(KeyIndex[at]);
}

bool TProjectStream::HasField(int fieldNumber)
{
    // The field is only looked up, not taken, so unless a getter reads it afterwards it counts as
    // unread.
    if (FindField(KeyOf(fieldNumber)) >= 0)
        return true;
    NoteDefault();
    return false;
}

void TProjectStream::RefuseAt(std::int64_t at)
{
    Ok = false;
    // The first damage is the one reported; later refusals often only follow from it.
    if (DamagedAt < 0)
        DamagedAt = at;
}

std::size_t TProjectStream::UnreadFieldCount() const
{
    // Covers the record being read, since FieldList is emptied after each one; UnreadFieldTotal is
    // the sum over the file.
    return static_cast<std::size_t>(
        std::count_if(FieldList.begin(), FieldList.end(), [](const TDataField& f) { return !f.Consumed; }));
}

void TProjectStream::Take(TDataField& field)
{
    field.Consumed = true;
    // Kept so that RefuseValue can point at this value when the caller finds it unacceptable after
    // reading it.
    LastTakenOffset = field.Offset;
    // The count therefore tells how many defaults were used since the last field that was present.
    TrailingDefaults = 0;
}

void TProjectStream::RefuseValue()
{
    // To be called straight after the getter whose value is refused; another successful read in
    // between would move the reported place.
    RefuseAt(static_cast<std::int64_t>(LastTakenOffset));
}

void TProjectStream::NoteDefault()
{
    DefaultsUsed = true;
    ++TrailingDefaults;
}

// The index must come from a successful search. A field longer than the value is accepted, and its
// first bytes are used.
bool TProjectStream::CopyField(std::ptrdiff_t index, void* destination, std::size_t size)
{
    TDataField& field = FieldList[static_cast<std::size_t>(index)];
    // The part of the value the field does not reach would keep whatever the object held before: a
    // kind, a count or a flag that the file never gave.
    if (field.Length < size) {
        // The destination and the field's taken mark stay as they were.
        RefuseAt(field.Start);
        return false;
    }
    if (size > 0)
        std::memcpy(destination, FieldData(field), size);
    Take(field);
    return true;
}

std::ptrdiff_t TProjectStream::RequiredField(int fieldNumber)
{
    if (!Ok)
        return -1;
    const std::ptrdiff_t index = FindField(KeyOf(fieldNumber));
    // Sets Ok directly and not through RefuseAt, because an absent field has no place in the file
    // to report.
    if (index < 0)
        Ok = false;
    return index;
}

bool TProjectStream::ReadField(int fieldNumber, void* destination, std::size_t size)
{
    const std::ptrdiff_t index = RequiredField(fieldNumber);
    return index >= 0 && CopyField(index, destination, size);
}

bool TProjectStream::ReadFieldDefault(int fieldNumber, void* destination, std::size_t size, const void* defaultValue)
{
    // After a failure not even the default is given; the destination keeps its value.
    if (!Ok)
        return false;
    const std::ptrdiff_t index = FindField(KeyOf(fieldNumber));
    if (index < 0) {
        // Unlike memcpy, memmove allows the default to lie in the destination itself.
        if (size > 0)
            std::memmove(destination, defaultValue, size);
        NoteDefault();
        // False means here that the default was used, and elsewhere that reading failed; a caller
        // that must tell them apart looks at Ok.
        return false;
    }
    return CopyField(index, destination, size);
}

// A bool is read through a byte, so that any non-zero byte in the file gives true.
bool TProjectStream::ReadBool(int fieldNumber, bool& value)
{
    std::uint8_t byte = value ? 1 : 0;
    const bool found = ReadField(fieldNumber, &byte, 1);
    if (found)
        value = byte != 0;
    return found;
}

bool TProjectStream::ReadBoolDefault(int fieldNumber, bool& value, bool defaultValue)
{
    if (!Ok)
        return false;
    // Starts from the current value because the byte is copied back below in any case: a field too
    // short to read then leaves the flag unchanged.
    std::uint8_t byte = value ? 1 : 0;
    const std::uint8_t defaultByte = defaultValue ? 1 : 0;
    const bool found = ReadFieldDefault(fieldNumber, &byte, 1, &defaultByte);
    value = byte != 0;
    return found;
}

// For these getters a missing or too short field clears Ok and leaves the variable as it was.
bool TProjectStream::ReadByte(int fieldNumber, std::uint8_t& value)
{
    return ReadField(fieldNumber, &value, 1);
}
bool TProjectStream::ReadInt16(int fieldNumber, std::int16_t& value)
{
    return ReadField(fieldNumber, &value, 2);
}
bool TProjectStream::ReadInt32(int fieldNumber, std::int32_t& value)
{
    return ReadField(fieldNumber, &value, 4);
}
bool TProjectStream::ReadFloat(int fieldNumber, float& value)
{
    return ReadField(fieldNumber, &value, 4);
}
bool TProjectStream::ReadDouble(int fieldNumber, double& value)
{
    return ReadField(fieldNumber, &value, 8);
}

// For these getters a missing field is normal and gives the default, but one that is present and
// too short still fails the load.
bool TProjectStream::ReadByteDefault(int fieldNumber, std::uint8_t& value, std::uint8_t defaultValue)
{
    return ReadFieldDefault(fieldNumber, &value, 1, &defaultValue);
}
bool TProjectStream::ReadInt16Default(int fieldNumber, std::int16_t& value, std::int16_t defaultValue)
{
    return ReadFieldDefault(fieldNumber, &value, 2, &defaultValue);
}
bool TProjectStream::ReadInt32Default(int fieldNumber, std::int32_t& value, std::int32_t defaultValue)
{
    return ReadFieldDefault(fieldNumber, &value, 4, &defaultValue);
}
bool TProjectStream::ReadFloatDefault(int fieldNumber, float& value, float defaultValue)
{
    return ReadFieldDefault(fieldNumber, &value, 4, &defaultValue);
}
bool TProjectStream::ReadDoubleDefault(int fieldNumber, double& value, double defaultValue)
{
    return ReadFieldDefault(fieldNumber, &value, 8, &defaultValue);
}

bool TProjectStream::ReadColor(int fieldNumber, QColor& color)
{
    std::uint32_t bgr = ColorToFile(color);
    const bool found = ReadField(fieldNumber, &bgr, 4);
    if (found)
        color = ColorFromFile(bgr);
    return found;
}

bool TProjectStream::ReadColorDefault(int fieldNumber, QColor& color, const QColor& defaultValue)
{
    if (!Ok)
        return false;
    if (FindField(KeyOf(fieldNumber)) < 0) {
        // The default is assigned as it is, without passing through the file form, so its alpha or
        // an invalid colour survives.
        color = defaultValue;
        NoteDefault();
        return false;
    }
    // Nothing was taken since the search above, so this second search finds the same field.
    return ReadColor(fieldNumber, color);
}

bool TProjectStream::ReadString(int fieldNumber, std::string& text)
{
    const std::ptrdiff_t index = RequiredField(fieldNumber);
    if (index < 0)
        return false;
    TDataField& field = FieldList[static_cast<std::size_t>(index)];
    const auto* data = reinterpret_cast<const char*>(FieldData(field));
    // No minimum length applies, unlike in CopyField: the decoder takes whatever bytes the field
    // has.
    text = TextOfStringField(std::string_view(data, field.Length));
    Take(field);
    return true;
}

bool TProjectStream::ReadStringDefault(int fieldNumber, std::string& text, const std::string& defaultValue)
{
    if (!Ok)
        return false;
    if (FindField(KeyOf(fieldNumber)) < 0) {
        text = defaultValue;
        NoteDefault();
        return false;
    }
    // ReadString looks the field up again and finds the same one, because the test above did not
    // take it.
    return ReadString(fieldNumber, text);
}

bool TProjectStream::ReadNestedObject(int fieldNumber, std::vector<std::uint8_t>& image)
{
    const std::ptrdiff_t index = RequiredField(fieldNumber);
    if (index < 0)
        return false;
    TDataField& field = FieldList[static_cast<std::size_t>(index)];
    const std::uint8_t* data = FieldData(field);
    // The bytes are copied out because ReadProject releases Buffer at its end.
    image.assign(data, data + field.Length);
    Take(field);
    return true;
}

bool TProjectStream::ReadStoredKind(int fieldNumber, std::uint8_t& kind)
{
    const std::ptrdiff_t index = RequiredField(fieldNumber);
    if (index < 0)
        return false;
    // The place of the value, not of its header, is reported when the kinds disagree.
    const std::uint32_t at = FieldList[static_cast<std::size_t>(index)].Offset;
    std::uint8_t stored = kind;
    if (!CopyField(index, &stored, 1))
        return false;
    // The kind stored inside the record must repeat the one behind its object marker; otherwise
    // the load fails and the caller's variable keeps its value.
    if (stored != CurrentKind) {
        RefuseAt(at);
        return false;
    }
    kind = stored;
    return true;
}

// =============================================================================================
// TLegacyStream
// =============================================================================================
TLegacyStream::TLegacyStream(TProject* project, std::istream& stream) : Project(project), Stream(stream)
{}

bool TLegacyStream::Fail()
{
    // Leaves RefusedAt alone: that place is set only for a value that was read and then refused.
    Ok = false;
    return false;
}

void TLegacyStream::RefuseValue(std::size_t size)
{
    // Only the first refusal is placed, and only while nothing has failed before it.
    if (Ok && RefusedAt < 0) {
        // The stream stands behind the value by now: a refused value of 4 bytes with the stream at
        // 104 is reported at 100. If the position is unknown, none is recorded.
        const std::int64_t after = static_cast<std::int64_t>(Stream.tellg());
        if (after >= static_cast<std::int64_t>(size))
            RefusedAt = after - static_cast<std::int64_t>(size);
    }
    Ok = false;
}

// Gives 0 for a stream that has already failed and -1 when the size cannot be told, so callers
// must test for a negative answer before comparing.
std::int64_t TLegacyStream::BytesRemaining() const
{
    if (!Stream)
        return 0;
    const std::streampos here = Stream.tellg();
    if (here < 0)
        return -1;
    Stream.seekg(0, std::ios::end);
    const std::streampos end = Stream.tellg();
    // Puts the read position back, so that asking does not disturb the reading.
    Stream.seekg(here);
    if (end < 0)
        return -1;
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(end - here));
}

bool TLegacyStream::ReadBytes(void* destination, std::size_t count)
{
    if (!Ok)
        return false;
    // Nothing to read is a success, and the destination is not touched.
    if (count == 0)
        return true;
    // Through a scratch buffer, so that a short read leaves the destination unchanged.
    std::uint8_t small[64];
    // Values of up to 64 bytes do without a heap allocation.
    std::vector<std::uint8_t> large;
    std::uint8_t* scratch = small;
    if (count > sizeof small) {
        large.resize(count);
        scratch = large.data();
    }
    Stream.read(reinterpret_cast<char*>(scratch), static_cast<std::streamsize>(count));
    if (!Stream || static_cast<std::size_t>(Stream.gcount()) != count)
        return Fail();
    std::memcpy(destination, scratch, count);
    return true;
}

bool TLegacyStream::Skip(std::size_t count)
{
    if (!Ok)
        return false;
    const std::int64_t remaining = BytesRemaining();
    if (remaining >= 0) {
        // Tested beforehand because a stream may let itself be moved past its end without failing,
        // and the loss would show only at the next read.
        if (static_cast<std::uint64_t>(remaining) < count)
            return Fail();
        Stream.seekg(static_cast<std::streamoff>(count), std::ios::cur);
        return Stream ? true : Fail();
    }
    Stream.ignore(static_cast<std::streamsize>(count));
    // Reaching the end while ignoring sets only the end bit, which the stream test lets pass, so
    // the count has to be compared too.
    if (!Stream || static_cast<std::size_t>(Stream.gcount()) != count)
        return Fail();
    return true;
}

// These readers have no keys: each takes the next bytes, so calls must follow the order and widths
// of the stored values exactly.
bool TLegacyStream::ReadInt8(std::int8_t& value)
{
    return ReadBytes(&value, 1);
}
bool TLegacyStream::ReadByte(std::uint8_t& value)
{
    return ReadBytes(&value, 1);
}
bool TLegacyStream::ReadInt16(std::int16_t& value)
{
    return ReadBytes(&value, 2);
}
bool TLegacyStream::ReadInt32(std::int32_t& value)
{
    return ReadBytes(&value, 4);
}
bool TLegacyStream::ReadUInt32(std::uint32_t& value)
{
    return ReadBytes(&value, 4);
}
bool TLegacyStream::ReadFloat(float& value)
{
    return ReadBytes(&value, 4);
}
bool TLegacyStream::ReadDouble(double& value)
{
    return ReadBytes(&value, 8);
}

bool TLegacyStream::ReadBool(bool& value)
{
    // Any non-zero byte gives true, and a failed read leaves the caller's flag alone.
    std::uint8_t byte = 0;
    if (!ReadBytes(&byte, 1))
        return false;
    value = byte != 0;
    return true;
}

bool TLegacyStream::ReadColor(QColor& color)
{
    std::uint32_t bgr = 0;
    if (!ReadBytes(&bgr, 4))
        return false;
    color = TProjectStream::ColorFromFile(bgr);
    return true;
}

bool TLegacyStream::ReadString(std::string& text)
{
    if (!Ok)
        return false;
    // Read into a local first, so that a failure leaves the caller's text unchanged.
    std::string read;
    // A stored length outside 1..2059 or a short read is a failure, never a silent skip.
    if (!ReadStreamString(Stream, read))
        return Fail();
    text = std::move(read);
    return true;
}

bool TLegacyStream::ReadCount(std::int32_t& count, std::size_t bytesPerItem, std::int32_t minimum, std::int32_t maximum)
{
    std::int32_t value = 0;
    if (!ReadInt32(value))
        return false;
    // The bounds are inclusive. A value outside them fails the stream, and the caller's count is
    // not set.
    if (value < minimum || value > maximum)
        return Fail();
    // A count is accepted only if its items can fit in what is left: 1000 items of 12 bytes need
    // 12000 bytes, so with 5000 left the read fails. An item size of 0 or an unknown remainder
    // skips this test.
    if (value > 0 && bytesPerItem > 0) {
        const std::int64_t remaining = BytesRemaining();
        if (remaining >= 0 &&
            static_cast<std::uint64_t>(value) * bytesPerItem > static_cast<std::uint64_t>(remaining)) {
            return Fail();
        }
    }
    count = value;
    return true;
}
