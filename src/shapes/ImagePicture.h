#pragma once
// The picture of an imported image: reading and writing it as a Windows bitmap file image (the form a
// project keeps it in), loading it from the file the user chose, and turning it into the display that
// the map shows, rotated and scaled to the frame.
//
// Pictures come from outside (the chosen file, a project file): the header is checked against the bytes
// that follow and the pixel count against the limit (PicturePixelLimit, TProjectSizeLimits.h) before
// anything is allocated.
#include "mapobjects/TProjectSizeLimits.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest side of a picture read from a project (what a JPEG file can declare): earlier imports took
// pictures with sides beyond MaxPictureSide, which import holds to now.
inline constexpr long long MaxStoredPictureSide = 65535;

// Size of the file header of a Windows bitmap file: "BM", the file length, two reserved words, the
// offset of the pixels.
inline constexpr std::size_t BitmapFileHeaderSize = 14;

// The longest bitmap file of a picture of at most `pixels` pixels: 4 bytes a pixel at most (32 bits, or
// 24 with its row padding), with room for the headers and a palette.
long long MaxBitmapFileBytes(long long pixels);

// The file length a bitmap file header gives; 0 when the bytes are no bitmap file header.
uint32_t BitmapFileLength(const uint8_t* header, std::size_t size);

// A Windows bitmap file image in any layout (1 to 32 bits, palettes, bit fields, run-length coding,
// bottom-up or top-down) as an RGB32 picture. A null image, with the reason in `error`, when the bytes
// are no such file, the header promises more pixel bytes than follow, or the picture has more than
// `maxPixels` pixels or a side longer than `maxSide`.
QImage DecodeBitmapFile(const uint8_t* data, std::size_t size, std::string* error = nullptr,
                        long long maxPixels = PicturePixelLimit(), long long maxSide = MaxStoredPictureSide);

// The picture as a 24-bit, bottom-up Windows bitmap file image.
std::vector<uint8_t> EncodeBitmapFile(const QImage& picture);

// A Windows bitmap file as DecodeBitmapFile reads it, its header checked before the rest is read; null,
// with the reason in `error`, when it cannot be read or is beyond the limits.
QImage ReadBitmapFile(const std::string& fileName, std::string* error, long long maxPixels, long long maxSide);

// The picture file the user chose: a JPEG when the name holds ".jpg", ".JPG", ".jpeg" or ".JPEG",
// otherwise a Windows bitmap file whatever its name says. RGB32; null, with the reason in `error`, when
// it cannot be read or is beyond the pixel limit or MaxPictureSide. A JPEG whose coded data are damaged
// or cut short is read as far as it goes (the rest grey) and `damage` gets the decoder's complaint;
// otherwise `damage` is emptied.
QImage LoadPictureFile(const std::string& fileName, std::string* error = nullptr, std::string* damage = nullptr);
bool IsJpegFileName(const std::string& fileName);

// The display of a picture in a frame of width w and height h (map pixels) turned by `angle`
// (radians), on a display of the frame's bounding rectangle. The picture's origin corner lies in the
// display at (ox, oy), by the quarter the angle falls in (a brought into [0, 2 pi)):
//   a <= pi/2:         ox = (h - 1) sin a,         oy = 0
//   pi/2 < a <= pi:    ox = Dw - 1,                oy = (h - 1) sin(a - pi/2)
//   pi < a <= 3 pi/2:  ox = (w - 1) cos(a - pi),   oy = Dh - 1
//   a > 3 pi/2:        ox = 0,                     oy = (w - 1) cos(a - 3 pi/2)
// and display pixel (x, y), with dx = x - ox, dy = y - oy, shows picture pixel
//   u = (dx cos a + dy sin a) Wr / w,   v = (dy cos a - dx sin a) Hr / h
// (Wr, Hr the picture's size), each rounded half away from zero and held inside the picture, when
// -0.0001 <= u < Wr and -0.0001 <= v < Hr; every other pixel is black (0).
QImage RotatePicture(const QImage& picture, int displayWidth, int displayHeight, double w, double h, double angle);
