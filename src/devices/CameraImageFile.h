#pragma once
// The images the camera writes, read back for its images window. The window takes only what the camera
// writes, told apart by the file's first bytes: a JPEG (libjpeg) or a Windows bitmap file (the bitmap
// reader of imported pictures); a file of any other kind is named unreadable, never handed to a decoder
// of its own kind. The limits admit the largest image the camera writes, the largest map whole, and no
// more: sides of MaxPictureSide pixels, as for imported pictures, and as many pixels as the largest map
// has (its bitmap is as large).
#include "mapobjects/TProjectSizeLimits.h"

#include <QImage>

#include <string>

inline constexpr long long MaxCameraImageSide = MaxPictureSide;
inline constexpr long long MaxCameraImagePixels = MaxCameraImageSide * MaxCameraImageSide;

// The image in the file; a null image, with the reason in `error`, when the file cannot be opened, holds
// neither a JPEG nor a bitmap, is damaged beyond reading, or is beyond the limits. A JPEG whose coded
// data are damaged or cut short is read as far as it goes.
QImage ReadCameraImageFile(const std::string& fileName, std::string* error = nullptr,
                           long long maxPixels = MaxCameraImagePixels, long long maxSide = MaxCameraImageSide);
