#pragma once
// The fields of comparable images (TProjectImage.h), for telling what a run changed from what the user
// changed: an image splits into its objects' fields, and the fields a run made are found by comparing
// images taken before and after it. Pure work on bytes: nothing of the project is read.
#include "project/TProjectImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// One field of an image: the object it belongs to (counted from 0 in the bytes given, an object written
// inside another counting as one more), the object's kind, the field's key, where its marker begins and
// where its data lie.
struct TImageField
{
    std::size_t Object = 0;
    std::uint8_t Kind = 0;
    std::uint16_t Key = 0;
    std::size_t At = 0;
    std::size_t Start = 0;
    std::size_t Length = 0;
};

// The fields of an objects' image (the signature, then objects) in order; false when the bytes are no
// image.
bool ImageFields(std::string_view bytes, std::vector<TImageField>& fields);

// One object's bytes `base` with the fields that differ between `before` and `after` (the same object at
// two moments) taken from `after`; false when the three do not lay out their fields alike (objects within
// it included).
bool PatchedObjectFields(std::string_view base, std::string_view before, std::string_view after, std::string& patched);

// Whether one object's bytes `now` hold those of `then` but in fields that a run changed: fields where `then`
// differs from `rest`, the object's bytes before the run. The three must lay out their fields alike.
bool SameObjectButForRunMadeFields(std::string_view rest, std::string_view then, std::string_view now);

// Whether the objects' image `now` holds the bytes of `then` but in fields that a run changed: the fields
// where `then` differs from `rest`, the image of the same unmodified project before the run. `then` is
// the image a dialog took when it opened, `now` the one taken as it closes. The three must hold the same
// objects with the same fields.
bool SameButForRunMadeFields(const TProjectImage& rest, const TProjectImage& then, const TProjectImage& now);
