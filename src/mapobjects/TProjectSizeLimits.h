#pragma once
// How large pictures and project files may be, as one rule. The picture of an imported image is kept in
// the project as an uncompressed 24-bit bitmap file image, so pictures, not objects, decide how large a
// project file grows. Hence:
// - import takes a picture of at most `PicturePixels` pixels and sides of at most MaxPictureSide, and
//   the pictures of one project together up to what the largest such picture takes when stored;
// - opening admits a file of that much picture plus `OtherParts` bytes for everything else;
// - saving refuses to write a file that opening would not admit (the old file stays).
// The session holds the limits in force; a test may lower them, and every rule above follows.
#include "project/TProjectFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

struct TProjectSizeLimits
{
    // The largest picture import takes, in pixels.
    std::int64_t PicturePixels = 100000000;
    // What a project's parts other than its pictures may take in its file, in bytes.
    std::int64_t OtherParts = 30000000;
};

// The longest side of a picture, in pixels: the largest map's. A picture at its own scale whose corner
// lies on the map then stays within what a file admits for an object's size and place (two maps).
inline constexpr std::int64_t MaxPictureSide = MaximumMapSize;

// Bytes of the bitmap file image a picture of width x height pixels is kept as: file and info headers,
// then rows of 3 bytes a pixel padded to a multiple of 4.
constexpr std::int64_t StoredPictureBytes(std::int64_t width, std::int64_t height)
{
    return 14 + 40 + (width * 3 + 3) / 4 * 4 * height;
}

// The most a picture of at most `pixels` pixels takes when stored: a row pads at most 3 bytes, and a
// picture has at most min(pixels, MaxPictureSide) rows.
constexpr std::int64_t MaxStoredPictureBytes(std::int64_t pixels)
{
    return 14 + 40 + 3 * pixels + 3 * std::min(pixels, MaxPictureSide);
}

// The size from which a project file is refused unopened.
constexpr std::int64_t ProjectFileSizeLimit(const TProjectSizeLimits& limits)
{
    return limits.OtherParts + MaxStoredPictureBytes(limits.PicturePixels);
}

// The limits in force (the session's).
const TProjectSizeLimits& ProjectSizeLimits();
// The largest picture import and reading take, in pixels.
std::int64_t PicturePixelLimit();
// A project file this size or larger is refused before it is read.
std::int64_t MaxProjectFileSize();
// Why a project file of `bytes` bytes must not be written (opening would refuse it); empty when it may.
std::string ProjectFileSizeProblem(std::int64_t bytes);
