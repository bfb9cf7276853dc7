#include "platform/JpegImage.h"

#include "platform/TCheckedFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports failures through error_exit, which must not return: it jumps back to the call.
struct TErrorManager
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    // The first warning: the decoder found the coded data damaged or cut short and went on.
    char Warning[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Warnings are counted and the first one kept; trace messages are dropped.
void EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<TErrorManager*>(info->err);
    if (info->err->num_warnings++ == 0)
        (*info->err->format_message)(info, errors->Warning);
}

// The fewest bytes in which a complete file can code the blocks its header declares. With Huffman
// coding each 8 x 8 block of each component costs at least a 1-bit DC code and, in a sequential file,
// a 1-bit end-of-block code (the shortest codes a table can give); a progressive file may code the AC
// coefficients of thousands of blocks in one end-of-band run, so only its DC codes count. Arithmetic
// coding may spend far less than a bit on a block: no bound.
long long MinimumCodedBytes(const jpeg_decompress_struct& info)
{
    if (info.arith_code)
        return 0;
    long long blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += static_cast<long long>(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    const long long bitsPerBlock = info.progressive_mode ? 1 : 2;
    return blocks * bitsPerBlock / 8;
}

void SilentOutput(j_common_ptr)
{}

// The rows of a picture in RGB888, one at a time: a picture of 32-bit pixels (the map) is never copied
// whole into a second picture for the coder. Each row is converted as the whole picture would be.
struct TJpegRows
{
    const QImage* Picture = nullptr;
    unsigned char* Row = nullptr; // room for one row of RGB888
};

const unsigned char* JpegRow(const TJpegRows& rows, int y)
{
    const QImage& picture = *rows.Picture;
    if (picture.format() == QImage::Format_RGB888)
        return picture.constScanLine(y);
    const QImage line(picture.constScanLine(y), picture.width(), 1, picture.bytesPerLine(), picture.format());
    const QImage rgb = line.convertToFormat(QImage::Format_RGB888);
    std::memcpy(rows.Row, rgb.constScanLine(0), static_cast<std::size_t>(picture.width()) * 3);
    return rows.Row;
}

// The compressor's part that runs under setjmp: only plain values live here.
bool Compress(const TJpegRows& rgb, int quality, bool progressive, unsigned char** buffer, unsigned long* size,
              TErrorManager& errors)
{
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = ErrorExit;
    errors.Manager.output_message = SilentOutput;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(rgb.Picture->width());
    info.image_height = static_cast<JDIMENSION>(rgb.Picture->height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The row is converted before the call: nothing that needs destroying lives across it.
        JSAMPROW row = const_cast<JSAMPROW>(JpegRow(rgb, static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Reads the header (and, with `image`, the picture) from bytes in memory.
bool Decompress(const QByteArray& bytes, long long maxPixels, long long maxSide, QImage* image, bool* progressive,
                TErrorManager& errors)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = ErrorExit;
    errors.Manager.output_message = SilentOutput;
    errors.Manager.emit_message = EmitMessage;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (progressive != nullptr)
        *progressive = info.progressive_mode != 0;
    if (image == nullptr) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    const long long pixels = static_cast<long long>(info.image_width) * static_cast<long long>(info.image_height);
    if (pixels <= 0 || pixels > maxPixels) {
        std::snprintf(errors.Message, sizeof errors.Message,
                      "the picture has %u x %u pixels, more than the %lld pixels a picture may have",
                      info.image_width, info.image_height, maxPixels);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.image_width > maxSide || info.image_height > maxSide) {
        std::snprintf(errors.Message, sizeof errors.Message,
                      "the picture has %u x %u pixels, a side longer than the %lld pixels a side may have",
                      info.image_width, info.image_height, maxSide);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A header declaring far more picture than the file can code is refused before decoding: the
    // decoder would make every missing row, at the cost of the whole picture's time and memory.
    if (const long long needed = MinimumCodedBytes(info); static_cast<long long>(bytes.size()) < needed) {
        std::snprintf(errors.Message, sizeof errors.Message,
                      "a file of %lld bytes cannot hold a picture of %u x %u pixels (it needs at least %lld bytes)",
                      static_cast<long long>(bytes.size()), info.image_width, info.image_height, needed);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Only what the decoder finds in the coded data counts as damage, not remarks on the headers.
    info.err->num_warnings = 0;
    errors.Warning[0] = '\0';
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
    if (image->isNull()) {
        std::snprintf(errors.Message, sizeof errors.Message, "not enough memory for the picture");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

TJpegResult EncodeJpeg(const QImage& image, int quality, bool progressive, std::string& bytes)
{
    TJpegResult result;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        result.Error = "empty picture";
        return result;
    }
    // Pictures of 32-bit pixels go row by row; others (a colour table) are converted whole first.
    const bool rowWise = image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_RGB32 ||
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage rgb = rowWise ? image : image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> row(static_cast<std::size_t>(rgb.width()) * 3);
    const TJpegRows rows{&rgb, row.data()};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    TErrorManager errors{};
    const bool ok = Compress(rows, std::clamp(quality, 1, 100), progressive, &buffer, &size, errors);
    if (ok && buffer != nullptr)
        bytes.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    result.Ok = ok && buffer != nullptr;
    if (!result.Ok)
        result.Error = errors.Message[0] != '\0' ? errors.Message : "compression failed";
    return result;
}

TJpegResult WriteJpegFile(const std::string& fileName, const QImage& image, int quality, bool progressive)
{
    std::string bytes;
    TJpegResult result = EncodeJpeg(image, quality, progressive, bytes);
    if (!result.Ok)
        return result;
    // Written whole under another name and then put in place: a failed write leaves the old file.
    std::string problem;
    if (!ReplaceFile(fileName, bytes, problem)) {
        result.Ok = false;
        result.Error = problem;
    }
    return result;
}

QImage ReadJpegFile(const std::string& fileName, std::string* error, long long maxPixels, long long maxSide,
                    std::string* damage)
{
    if (damage != nullptr)
        damage->clear();
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = file.errorString().toStdString();
        return QImage();
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    TErrorManager errors{};
    if (!Decompress(bytes, maxPixels, maxSide, &image, nullptr, errors)) {
        if (error != nullptr)
            *error = errors.Message[0] != '\0' ? errors.Message : "not a JPEG file";
        return QImage();
    }
    if (damage != nullptr && errors.Manager.num_warnings > 0)
        *damage = errors.Warning;
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool IsProgressiveJpeg(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    bool progressive = false;
    TErrorManager errors{};
    return Decompress(bytes, 0, 0, nullptr, &progressive, errors) && progressive;
}
