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

// Whether the objects' image `now` holds the bytes of `then` but in fields that a run changed: the fields
// where `then` differs from `rest`, the image of the same unmodified project before the run. `then` is
// the image a dialog took when it opened, `now` the one taken as it closes. The three must hold the same
// objects with the same fields.
bool SameButForRunMadeFields(const TProjectImage& rest, const TProjectImage& then, const TProjectImage& now);

// The objects' image `base` with the change a run made from `before` to `after` (two images of the
// project taken as the run began and when it ended), and the user's changes that `base` does not hold
// left out still. `base` is the image a dialog took when it opened (with the runs that worked while it was
// open already taken in); the user's live edits in the dialog since are what `before` holds beyond it:
// - an object the run changed takes the run's bytes where `base` holds it as `before` did; where the user
//   changed it too, it takes the fields the run changed, when the three lay out its fields alike, and is
//   left as `base` holds it otherwise (so that the user's change is never taken for the run's);
// - an object the run made joins after the object it followed, one the run removed leaves;
// - everything else stays as `base` holds it: an object the user removed stays, one the user made stays
//   out.
// The images must hold the keys of their objects. Null when an image is not one of objects.
std::shared_ptr<const TComparableObjects> PatchedWithRun(const TComparableObjects& base, const TComparableObjects& before,
                                                         const TComparableObjects& after);
