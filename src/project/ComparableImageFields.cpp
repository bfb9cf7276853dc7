/*
 * Splits the bytes of project images into fields and compares or merges three versions of the same
 * bytes field by field. FieldsFrom does the parsing and records offsets, not copies, so a field
 * list is of use only with the bytes it came from. The comparing and patching functions then walk
 * three lists in step and give up as soon as object, kind or key disagree at one place. One pair
 * of entry points takes a single object's bytes, the other a whole image with its leading
 * signature byte.
 */
#include "project/ComparableImageFields.h"

#include "mapobjects/TProjectStream.h"

#include <string>

namespace {

// The fields of the bytes from `at` on, which must begin with an object; false when they are no objects.
bool FieldsFrom(std::string_view bytes, std::size_t at, std::vector<TImageField>& fields)
{
    fields.clear();
    std::size_t object = 0;
    std::uint8_t kind = 0;
    bool inObject = false;
    // A plain char may be signed, and a byte of 0x80 or more would then spread its sign bit
    // through the shifts and ors below.
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    while (at < bytes.size()) {
        const std::uint8_t marker = byteAt(at);
        if (marker == TProjectStream::ObjectMarker) {
            // An object header takes two bytes, the marker and the kind. A marker at the very end
            // has no kind and fails.
            if (at + 2 > bytes.size())
                return false;
            // The first header leaves the number at 0, and each later one counts up, nested or
            // not.
            object += inObject ? 1 : 0;
            inObject = true;
            kind = byteAt(at + 1);
            at += 2;
            continue;
        }
        const bool longForm = marker == TProjectStream::LongFieldMarker;
        // A field before the first object header and an unknown marker both mean that the bytes
        // are no objects.
        if (!inObject || (!longForm && marker != TProjectStream::ShortFieldMarker))
            return false;
        // The head is one marker byte, two key bytes and a length of one byte (4 in all) or of
        // four bytes (7 in all).
        const std::size_t head = longForm ? 7 : 4;
        if (at + head > bytes.size())
            return false;
        // Low byte first: the bytes 0x34 0x12 give the key 0x1234. A long length is read the same
        // way, so 0x2C 0x01 0x00 0x00 gives 300.
        const auto key = static_cast<std::uint16_t>(byteAt(at + 1) | (byteAt(at + 2) << 8));
        std::size_t length = byteAt(at + 3);
        if (longForm)
            length |= static_cast<std::size_t>(byteAt(at + 4)) << 8 | static_cast<std::size_t>(byteAt(at + 5)) << 16 |
                static_cast<std::size_t>(byteAt(at + 6)) << 24;
        // The check above ensures that at + head is within the bytes, so this subtraction cannot
        // wrap. Adding the length instead could overflow where size_t has 32 bits.
        if (length > bytes.size() - at - head)
            return false;
        fields.push_back({object, kind, key, at, at + head, length});
        at += head + length;
    }
    return true;
}

std::string_view DataOf(std::string_view bytes, const TImageField& field)
{
    return bytes.substr(field.Start, field.Length);
}

// A field as written, its marker included.
std::string_view WrittenField(std::string_view bytes, const TImageField& field)
{
    return bytes.substr(field.At, field.Start + field.Length - field.At);
}

bool SameLayout(const TImageField& a, const TImageField& b)
{
    // Position and length are left out on purpose: a field whose data grew or shrank still matches
    // its counterpart.
    return a.Object == b.Object && a.Kind == b.Kind && a.Key == b.Key;
}

// The object's bytes in `base` with the fields that differ between `before` and `after` taken from
// `after`; false when the three do not lay out their fields alike (objects within it included).
bool PatchFields(std::string_view base, std::string_view before, std::string_view after, std::string& patched)
{
    std::vector<TImageField> baseFields;
    std::vector<TImageField> beforeFields;
    std::vector<TImageField> afterFields;
    if (!FieldsFrom(base, 0, baseFields) || !FieldsFrom(before, 0, beforeFields) || !FieldsFrom(after, 0, afterFields) ||
        baseFields.size() != beforeFields.size() || afterFields.size() != beforeFields.size())
        return false;
    patched.clear();
    patched.reserve(base.size());
    // Everything in `base` before this offset has been dealt with. With a header in bytes 0 and 1
    // and a short field of 3 data bytes at 2, the first round copies the header, then the field,
    // and sets this to 9.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < baseFields.size(); ++i) {
        const TImageField& field = baseFields[i];
        // The same object, kind and key place by place: what lies between the fields (the markers of the
        // objects within) is alike too.
        if (!SameLayout(field, beforeFields[i]) || !SameLayout(field, afterFields[i]))
            return false;
        patched.append(base.substr(copied, field.At - copied));
        // The field is taken over with its own head, because a new length may need the other form:
        // data growing from 200 to 300 bytes no longer fit a one-byte length.
        if (DataOf(before, beforeFields[i]) != DataOf(after, afterFields[i]))
            patched.append(WrittenField(after, afterFields[i]));
        else
            patched.append(WrittenField(base, field));
        copied = field.Start + field.Length;
    }
    // Bytes after the last field, such as the header of an object without fields, come from
    // `base`.
    patched.append(base.substr(copied));
    return true;
}

// Whether `now` holds `then` but in fields where `then` differs from `rest`, the three laid out alike.
bool SameButForRunMade(std::string_view rest, const std::vector<TImageField>& restFields, std::string_view then,
                       const std::vector<TImageField>& thenFields, std::string_view now,
                       const std::vector<TImageField>& nowFields)
{
    if (restFields.size() != thenFields.size() || nowFields.size() != thenFields.size())
        return false;
    for (std::size_t i = 0; i < thenFields.size(); ++i) {
        const TImageField& a = restFields[i];
        const TImageField& b = thenFields[i];
        const TImageField& c = nowFields[i];
        if (!SameLayout(a, b) || !SameLayout(c, b))
            return false;
        // A difference counts only where the run left the field alone. With rest 5, then 5, now 6
        // the answer is false; with rest 5, then 7, now 9 the field is passed over.
        if (DataOf(now, c) != DataOf(then, b) && DataOf(then, b) == DataOf(rest, a))
            return false;
    }
    return true;
}

} // namespace

bool PatchedObjectFields(std::string_view base, std::string_view before, std::string_view after, std::string& patched)
{
    return PatchFields(base, before, after, patched);
}

bool SameObjectButForRunMadeFields(std::string_view rest, std::string_view then, std::string_view now)
{
    std::vector<TImageField> restFields;
    std::vector<TImageField> thenFields;
    std::vector<TImageField> nowFields;
    // The comparison is reached only if all three parse, since it relies on complete field lists.
    return FieldsFrom(rest, 0, restFields) && FieldsFrom(then, 0, thenFields) && FieldsFrom(now, 0, nowFields) &&
        SameButForRunMade(rest, restFields, then, thenFields, now, nowFields);
}

bool ImageFields(std::string_view bytes, std::vector<TImageField>& fields)
{
    fields.clear();
    if (bytes.empty() || static_cast<std::uint8_t>(bytes[0]) != TProjectStream::SignatureByte)
        return false;
    // Parsing starts behind the signature, but the offsets still count from the start of the whole
    // image, so they fit the bytes the caller holds.
    return FieldsFrom(bytes, 1, fields);
}

bool SameButForRunMadeFields(const TProjectImage& rest, const TProjectImage& then, const TProjectImage& now)
{
    // The joined strings stay in locals because the field offsets are applied to these same bytes
    // in the comparison.
    const std::string restBytes = rest.Joined();
    const std::string thenBytes = then.Joined();
    const std::string nowBytes = now.Joined();
    std::vector<TImageField> restFields;
    std::vector<TImageField> thenFields;
    std::vector<TImageField> nowFields;
    return ImageFields(restBytes, restFields) && ImageFields(thenBytes, thenFields) && ImageFields(nowBytes, nowFields) &&
        SameButForRunMade(restBytes, restFields, thenBytes, thenFields, nowBytes, nowFields);
}
