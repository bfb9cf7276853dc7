/*
 * Reads, writes and rotates the pictures of imported images. A bitmap goes through
 * CheckBitmapHeader before Qt decodes it, and a file is checked twice: its first bytes before the
 * rest is read, then the whole in DecodeBitmapFile. What is loaded or decoded leaves as RGB32, so
 * the pixel loops can take a row as an array of QRgb. Failures return a null image and put the
 * reason in the caller's string through Fail, which accepts a null pointer.
 */
#include "shapes/ImagePicture.h"

#include "mapobjects/Units.h"
#include "platform/JpegImage.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a high byte of 128 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// Returns false so that a check can report its reason and fail in one statement.
bool Fail(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// The header's promises checked against the bytes: a known layout, a size within the limit, and for
// uncompressed pixels every row present.
bool CheckBitmapHeader(const uint8_t* data, std::size_t size, std::string* error, long long maxPixels,
                       long long maxSide)
{
    constexpr std::size_t CoreHeaderSize = 12;
    constexpr std::size_t InfoHeaderSize = 40;
    // 26 bytes are the least that hold the file header and the short core header, whose last field
    // read here ends at byte 26.
    if (data == nullptr || size < BitmapFileHeaderSize + CoreHeaderSize || data[0] != 'B' || data[1] != 'M')
        return Fail(error, "not a bitmap file");
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    long long width = 0;
    long long height = 0;
    uint32_t bits = 0;
    uint32_t compression = 0;
    if (headerSize == CoreHeaderSize) {
        width = U16(data + 18);
        height = U16(data + 20);
        bits = U16(data + 24);
    } else if (headerSize >= InfoHeaderSize && size >= BitmapFileHeaderSize + InfoHeaderSize) {
        // The sides are signed here, and a negative height marks rows stored top-down. Held as
        // long long, even the lowest 32-bit height has an absolute value, and the product of the
        // two sides cannot overflow.
        width = static_cast<int32_t>(U32(data + 18));
        height = static_cast<int32_t>(U32(data + 22));
        bits = U16(data + 28);
        compression = U32(data + 30);
    } else {
        return Fail(error, "unknown bitmap header");
    }
    height = std::llabs(height);
    if (width <= 0 || height <= 0)
        return Fail(error, "empty bitmap");
    if (width > maxSide || height > maxSide || width * height > maxPixels) {
        const std::string dimensions = std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return Fail(error, width * height > maxPixels
                               ? "the picture has " + dimensions + ", more than the " + std::to_string(maxPixels) +
                                   " pixels a picture may have"
                               : "the picture has " + dimensions + ", a side longer than the " +
                                   std::to_string(maxSide) + " pixels a side may have");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(error, "unknown bits per pixel");
    // Must come before the subtraction below: the sizes are unsigned, and an offset beyond the end
    // would wrap to a huge remainder.
    if (pixelOffset >= size)
        return Fail(error, "bitmap without pixels");
    // Uncompressed (0) and bit fields (3, 6): rows padded to 32 bits, all of them in the file.
    if (compression == 0 || compression == 3 || compression == 6) {
        // Bits rounded up to whole 32-bit words, then turned into bytes: 5 pixels of 24 bits are
        // 120 bits, (120 + 31) / 32 = 4 words, 16 bytes.
        const long long row = (width * bits + 31) / 32 * 4;
        if (row * height > static_cast<long long>(size - pixelOffset))
            return Fail(error, "bitmap pixels missing");
        return true;
    }
    // Run-length coding (1, 2) is read as far as it goes; embedded JPEG or PNG pixels are no bitmap.
    if (compression == 1 || compression == 2)
        return true;
    return Fail(error, "unknown bitmap compression");
}

// Raises Qt's allocation limit for image readers, while it lives, to what a picture of `pixels` pixels
// at 4 bytes each takes. The limit is Qt's global; pictures are read on the one thread that reads files.
class QtImageAllocationLimit
{
public:
    explicit QtImageAllocationLimit(long long pixels) : Previous(QImageReader::allocationLimit())
    {
        // Qt counts this limit in megabytes. The added 1 covers the part the shift drops: 50
        // million pixels take 200,000,000 bytes, which shift to 190 and give 191.
        const long long megabytes = (pixels * 4 >> 20) + 1;
        // A limit of 0 means none in Qt, so it is left alone, and a limit that is already high
        // enough is not lowered.
        if (Previous != 0 && megabytes > Previous)
            QImageReader::setAllocationLimit(static_cast<int>(std::min<long long>(megabytes, INT32_MAX)));
    }
    ~QtImageAllocationLimit() { QImageReader::setAllocationLimit(Previous); }
    // Not copyable: a copy would put the old limit back a second time, perhaps while another
    // reader still needs the raised one.
    QtImageAllocationLimit(const QtImageAllocationLimit&) = delete;
    QtImageAllocationLimit& operator=(const QtImageAllocationLimit&) = delete;

private:
    int Previous;
};

} // namespace

long long MaxBitmapFileBytes(long long pixels)
{
    // Padding cannot push a row beyond 4 bytes a pixel: one pixel of 24 bits fills a row of
    // exactly 4 bytes.
    return pixels * 4 + 4096;
}

uint32_t BitmapFileLength(const uint8_t* header, std::size_t size)
{
    if (header == nullptr || size < BitmapFileHeaderSize || header[0] != 'B' || header[1] != 'M')
        return 0;
    return U32(header + 2);
}

QImage DecodeBitmapFile(const uint8_t* data, std::size_t size, std::string* error, long long maxPixels,
                        long long maxSide)
{
    if (!CheckBitmapHeader(data, size, error, maxPixels, maxSide))
        return {};
    QImage image;
    // The length is handed to Qt as an int, so a larger size would be cut by the cast below.
    if (size > static_cast<std::size_t>(INT32_MAX)) {
        Fail(error, "unreadable bitmap");
        return {};
    }
    {
        // Qt's reader refuses any image above its own allocation limit (128 MB, a picture of about 34
        // million pixels at 4 bytes each); ours is the pixel limit, checked above.
        const QtImageAllocationLimit limit(maxPixels);
        if (!image.loadFromData(data, static_cast<int>(size), "BMP")) {
            Fail(error, "unreadable bitmap");
            return {};
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

std::vector<uint8_t> EncodeBitmapFile(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const uint32_t width = static_cast<uint32_t>(std::max(0, image.width()));
    const uint32_t height = static_cast<uint32_t>(std::max(0, image.height()));
    // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives (15 + 3) / 4 * 4 =
    // 16, so each row ends with one padding byte. A null picture has no rows and yields the 54
    // header bytes alone.
    const uint32_t row = (width * 3 + 3) / 4 * 4;
    const uint32_t offset = BitmapFileHeaderSize + 40;
    const uint32_t pixels = row * height;
    std::vector<uint8_t> out;
    out.reserve(offset + pixels);
    out.push_back('B');
    out.push_back('M');
    // From here the fields follow the bitmap layout in order, little-endian: file length,
    // reserved, pixel offset, then the 40-byte info header. CheckBitmapHeader reads the same
    // positions, so no field may be moved or change its width.
    PutU32(out, offset + pixels);
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, pixels);
    PutU32(out, 2835); // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    // Bottom-up rows of blue, green, red.
    for (uint32_t y = height; y-- > 0;) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(static_cast<uint8_t>(qBlue(line[x])));
            out.push_back(static_cast<uint8_t>(qGreen(line[x])));
            out.push_back(static_cast<uint8_t>(qRed(line[x])));
        }
        for (uint32_t pad = width * 3; pad < row; ++pad)
            out.push_back(0);
    }
    return out;
}

bool IsJpegFileName(const std::string& fileName)
{
    // The text may stand anywhere in the name, and only these four spellings count: "a.jpg.bmp" is
    // taken for a JPEG, "a.Jpg" for a bitmap.
    for (const char* extension : {".jpg", ".JPG", ".jpeg", ".JPEG"})
        if (fileName.find(extension) != std::string::npos)
            return true;
    return false;
}

QImage ReadBitmapFile(const std::string& fileName, std::string* error, long long maxPixels, long long maxSide)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        Fail(error, "cannot open the file");
        return {};
    }
    // The header first: a file whose header promises a picture beyond the limit is not read further.
    uint8_t header[BitmapFileHeaderSize + 40] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    std::string reason;
    // Only the first 54 bytes are at hand, so the two complaints about absent pixels are expected
    // here and passed over. DecodeBitmapFile makes both tests again on the whole file. An empty
    // reason means that too few bytes came for the check to run.
    if (file.gcount() < static_cast<std::streamsize>(BitmapFileHeaderSize + 12) ||
        (!CheckBitmapHeader(header, static_cast<std::size_t>(file.gcount()), &reason, maxPixels, maxSide) &&
         reason != "bitmap pixels missing" && reason != "bitmap without pixels")) {
        Fail(error, reason.empty() ? "not a bitmap file" : reason);
        return {};
    }
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    // Bounds the buffer allocated below, whatever length the file has.
    if (length <= 0 || length > MaxBitmapFileBytes(maxPixels)) {
        Fail(error, "the file is larger than any bitmap of at most " + std::to_string(maxPixels) + " pixels");
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), length);
    if (file.gcount() != length) {
        Fail(error, "cannot read the file");
        return {};
    }
    return DecodeBitmapFile(bytes.data(), bytes.size(), error, maxPixels, maxSide);
}

QImage LoadPictureFile(const std::string& fileName, std::string* error, std::string* damage)
{
    // Emptied first, because the bitmap branch does not touch it and an earlier complaint would
    // otherwise remain.
    if (damage != nullptr)
        damage->clear();
    const long long maxPixels = PicturePixelLimit();
    if (IsJpegFileName(fileName)) {
        const QImage jpeg = ReadJpegFile(fileName, error, maxPixels, MaxPictureSide, damage);
        return jpeg.isNull() ? QImage() : jpeg.convertToFormat(QImage::Format_RGB32);
    }
    return ReadBitmapFile(fileName, error, maxPixels, MaxPictureSide);
}

QImage RotatePicture(const QImage& picture, int displayWidth, int displayHeight, double w, double h, double angle)
{
    QImage display(std::max(1, displayWidth), std::max(1, displayHeight), QImage::Format_RGB32);
    // Black is what stays wherever the loop below skips a pixel, and it is the whole result for a
    // null picture or an empty frame.
    display.fill(0xFF000000u);
    if (picture.isNull() || w <= 0.0 || h <= 0.0)
        return display;
    const QImage source = picture.format() == QImage::Format_RGB32 ? picture
                                                                   : picture.convertToFormat(QImage::Format_RGB32);
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added: -pi/2
    // becomes 3 pi/2.
    double a = std::fmod(angle, 2.0 * Pi);
    if (a < 0.0)
        a += 2.0 * Pi;
    const int dw = display.width();
    const int dh = display.height();
    const double wr = source.width();
    const double hr = source.height();
    double ox = 0.0;
    double oy = 0.0;
    // Example for a quarter turn with w = 200 and h = 100: ox = 99, oy = 0. Display pixel (99, 0)
    // then shows the picture's first pixel, and (0, 199) gives dx = -99, dy = 199, the far end of
    // both sides.
    if (a <= Pi / 2.0) {
        ox = std::sin(a) * (h - 1.0);
    } else if (a <= Pi) {
        ox = dw - 1.0;
        oy = std::sin(a - Pi / 2.0) * (h - 1.0);
    } else if (a <= 3.0 * Pi / 2.0) {
        ox = std::cos(a - Pi) * (w - 1.0);
        oy = dh - 1.0;
    } else {
        oy = std::cos(a - 3.0 * Pi / 2.0) * (w - 1.0);
    }
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double kx = wr / w;
    const double ky = hr / h;
    const int lastU = source.width() - 1;
    const int lastV = source.height() - 1;
    // Works backwards from each display pixel to the picture pixel it shows, so turning or
    // enlarging leaves no holes.
    for (int y = 0; y < dh; ++y) {
        auto* out = reinterpret_cast<QRgb*>(display.scanLine(y));
        const double dy = y - oy;
        for (int x = 0; x < dw; ++x) {
            const double dx = x - ox;
            const double u = (dx * c + dy * s) * kx;
            // The small negative margin keeps edge pixels: at pi/2 the computed cosine is not
            // quite 0, and u along the first row can come out a hair below 0.
            if (u < -0.0001 || u >= wr)
                continue;
            const double v = (dy * c - dx * s) * ky;
            if (v < -0.0001 || v >= hr)
                continue;
            // Rounded half away from zero; u just below the width would round to it: held to the last pixel.
            const int pu = std::min(lastU, static_cast<int>(std::lround(u)));
            const int pv = std::min(lastV, static_cast<int>(std::lround(v)));
            out[x] = reinterpret_cast<const QRgb*>(source.constScanLine(std::max(0, pv)))[std::max(0, pu)];
        }
    }
    return display;
}
