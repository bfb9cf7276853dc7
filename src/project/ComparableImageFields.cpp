#include "project/ComparableImageFields.h"

#include "mapobjects/TProjectStream.h"

#include <string>
#include <unordered_map>

namespace {

// The fields of the bytes from `at` on, which must begin with an object; false when they are no objects.
bool FieldsFrom(std::string_view bytes, std::size_t at, std::vector<TImageField>& fields)
{
    fields.clear();
    std::size_t object = 0;
    std::uint8_t kind = 0;
    bool inObject = false;
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    while (at < bytes.size()) {
        const std::uint8_t marker = byteAt(at);
        if (marker == TProjectStream::ObjectMarker) {
            if (at + 2 > bytes.size())
                return false;
            object += inObject ? 1 : 0;
            inObject = true;
            kind = byteAt(at + 1);
            at += 2;
            continue;
        }
        const bool longForm = marker == TProjectStream::LongFieldMarker;
        if (!inObject || (!longForm && marker != TProjectStream::ShortFieldMarker))
            return false;
        const std::size_t head = longForm ? 7 : 4;
        if (at + head > bytes.size())
            return false;
        const auto key = static_cast<std::uint16_t>(byteAt(at + 1) | (byteAt(at + 2) << 8));
        std::size_t length = byteAt(at + 3);
        if (longForm)
            length |= static_cast<std::size_t>(byteAt(at + 4)) << 8 | static_cast<std::size_t>(byteAt(at + 5)) << 16 |
                static_cast<std::size_t>(byteAt(at + 6)) << 24;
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
    return a.Object == b.Object && a.Kind == b.Kind && a.Key == b.Key;
}

// One object's bytes of an image.
std::string_view ObjectBytes(const TComparableObjects& objects, const std::string& joined, std::size_t index)
{
    return std::string_view(joined).substr(objects.Starts[index], objects.Starts[index + 1] - objects.Starts[index]);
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
    std::size_t copied = 0;
    for (std::size_t i = 0; i < baseFields.size(); ++i) {
        const TImageField& field = baseFields[i];
        // The same object, kind and key place by place: what lies between the fields (the markers of the
        // objects within) is alike too.
        if (!SameLayout(field, beforeFields[i]) || !SameLayout(field, afterFields[i]))
            return false;
        patched.append(base.substr(copied, field.At - copied));
        if (DataOf(before, beforeFields[i]) != DataOf(after, afterFields[i]))
            patched.append(WrittenField(after, afterFields[i]));
        else
            patched.append(WrittenField(base, field));
        copied = field.Start + field.Length;
    }
    patched.append(base.substr(copied));
    return true;
}

struct TKeyHash
{
    std::size_t operator()(const TComparableKey& key) const
    {
        return std::hash<const void*>()(key.Object) ^ (std::hash<std::int32_t>()(key.Id) << 1);
    }
};

using TKeyIndex = std::unordered_map<TComparableKey, std::size_t, TKeyHash>;

TKeyIndex KeyIndexOf(const TComparableObjects& objects)
{
    TKeyIndex index;
    index.reserve(objects.Keys.size());
    for (std::size_t i = 0; i < objects.Keys.size(); ++i)
        index.emplace(objects.Keys[i], i);
    return index;
}

bool HoldsKeys(const TComparableObjects& objects)
{
    return !objects.Starts.empty() && objects.Starts.size() == objects.Keys.size() + 1;
}

} // namespace

bool ImageFields(std::string_view bytes, std::vector<TImageField>& fields)
{
    fields.clear();
    if (bytes.empty() || static_cast<std::uint8_t>(bytes[0]) != TProjectStream::SignatureByte)
        return false;
    return FieldsFrom(bytes, 1, fields);
}

bool SameButForRunMadeFields(const TProjectImage& rest, const TProjectImage& then, const TProjectImage& now)
{
    const std::string restBytes = rest.Joined();
    const std::string thenBytes = then.Joined();
    const std::string nowBytes = now.Joined();
    std::vector<TImageField> restFields;
    std::vector<TImageField> thenFields;
    std::vector<TImageField> nowFields;
    if (!ImageFields(restBytes, restFields) || !ImageFields(thenBytes, thenFields) || !ImageFields(nowBytes, nowFields) ||
        restFields.size() != thenFields.size() || nowFields.size() != thenFields.size())
        return false;
    for (std::size_t i = 0; i < thenFields.size(); ++i) {
        const TImageField& a = restFields[i];
        const TImageField& b = thenFields[i];
        const TImageField& c = nowFields[i];
        if (!SameLayout(a, b) || !SameLayout(c, b))
            return false;
        if (DataOf(nowBytes, c) != DataOf(thenBytes, b) && DataOf(thenBytes, b) == DataOf(restBytes, a))
            return false;
    }
    return true;
}

std::shared_ptr<const TComparableObjects> PatchedWithRun(const TComparableObjects& base, const TComparableObjects& before,
                                                         const TComparableObjects& after)
{
    if (!HoldsKeys(base) || !HoldsKeys(before) || !HoldsKeys(after))
        return nullptr;
    const std::string baseBytes = base.Image.Joined();
    const std::string beforeBytes = before.Image.Joined();
    const std::string afterBytes = after.Image.Joined();
    const TKeyIndex baseIndex = KeyIndexOf(base);
    const TKeyIndex beforeIndex = KeyIndexOf(before);
    const TKeyIndex afterIndex = KeyIndexOf(after);

    // The objects the run made, each after the last object before it that the base holds (or first).
    constexpr std::size_t First = static_cast<std::size_t>(-1);
    std::unordered_map<std::size_t, std::vector<std::size_t>> made;
    std::size_t anchor = First;
    for (std::size_t i = 0; i < after.Keys.size(); ++i) {
        const TComparableKey& key = after.Keys[i];
        if (const auto held = baseIndex.find(key); held != baseIndex.end())
            anchor = held->second;
        else if (beforeIndex.find(key) == beforeIndex.end())
            made[anchor].push_back(i);
    }

    auto patched = std::make_shared<TComparableObjects>();
    std::ostream out(&patched->Image);
    out.write(baseBytes.data(), static_cast<std::streamsize>(base.Starts[0]));
    const auto append = [&](std::string_view bytes, const TComparableKey& key) {
        patched->Starts.push_back(patched->Image.Size());
        patched->Keys.push_back(key);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const auto appendMade = [&](std::size_t at) {
        if (const auto found = made.find(at); found != made.end())
            for (const std::size_t i : found->second)
                append(ObjectBytes(after, afterBytes, i), after.Keys[i]);
    };
    appendMade(First);
    std::string fields;
    for (std::size_t i = 0; i < base.Keys.size(); ++i) {
        const TComparableKey& key = base.Keys[i];
        const std::string_view held = ObjectBytes(base, baseBytes, i);
        const auto wasBefore = beforeIndex.find(key);
        const auto isAfter = afterIndex.find(key);
        if (wasBefore == beforeIndex.end()) {
            // Gone before the run began: the user's removal stands.
            append(held, key);
        } else if (isAfter == afterIndex.end()) {
            // The run removed it.
        } else {
            const std::string_view then = ObjectBytes(before, beforeBytes, wasBefore->second);
            const std::string_view now = ObjectBytes(after, afterBytes, isAfter->second);
            if (then == now)
                append(held, key);
            else if (held == then)
                append(now, key);
            else if (PatchFields(held, then, now, fields))
                append(fields, key);
            else
                append(held, key);
        }
        appendMade(i);
    }
    patched->Starts.push_back(patched->Image.Size());
    if (!out)
        return nullptr;
    return patched;
}
