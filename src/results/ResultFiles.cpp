/*
 * Formats result numbers, reads them back from table cells, and writes result tables and pictures
 * to disk. The Save functions wrap the Write functions: a Write reports its outcome and reason,
 * and a Save replaces the reason with a fixed message box. Tables and bitmaps are built completely
 * in memory before ReplaceFile is called, so a failure while encoding never touches the target.
 * The folders for the save dialogs live in the session, which the Remember functions update.
 */
#include "results/ResultFiles.h"

#include "mapobjects/Strings.h"
#include "platform/JpegImage.h"
#include "platform/Prompter.h"
#include "platform/TCheckedFile.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTableWidget>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{

std::string LowerCase(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative char values, such as bytes
    // of non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string FolderOf(const std::string& path)
{
    // A relative path is resolved against the current directory. The slash is added because
    // absolutePath normally ends without one.
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
}

} // namespace

bool IsMissingResult(double value)
{
    // The width of 1 lets the text "-9999" read back as missing as well, since it differs from the
    // marker by 0.9. NaN gives false, so callers that may meet it test for finite values
    // themselves.
    return std::fabs(value + 9999.9) < 1.0;
}

std::optional<double> ResultCellValue(const std::string& text)
{
    const std::optional<double> value = ParseNumber(TrimBlanksAndControls(text));
    if (!value || !std::isfinite(*value) || IsMissingResult(*value))
        return std::nullopt;
    return value;
}

std::optional<double> ResultCellNumber(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never given an item yields a null pointer here, not an empty text.
    return item != nullptr ? ResultCellValue(item->text().toStdString()) : std::nullopt;
}

std::string FormatReadout(double value)
{
    // Zero is taken first; by its magnitude it would fall to the exponent pattern below.
    if (value == 0.0)
        return "0.0";
    const double magnitude = std::fabs(value);
    // With both exponent ranges gone, the tests below go from large to small and each needs just
    // its lower bound: 250 stops at the first, 25 at the second, 2.5 at the third.
    if (magnitude > 999.99999 || magnitude < 0.1)
        return FormatByPattern(value, "0.0e-");
    if (magnitude >= 100)
        return FormatByPattern(value, "###0");
    if (magnitude >= 10)
        return FormatByPattern(value, "##0.0");
    if (magnitude >= 1)
        return FormatByPattern(value, "0.0");
    return FormatByPattern(value, "0.0#");
}

std::string FormatAxisValue(double reference, double value)
{
    // The pattern follows the reference, not the value, so labels on one axis look alike. Above
    // 1000 that ends: with a reference of 2000, FormatReadout gives 500 and 1500 different
    // patterns.
    const double magnitude = std::fabs(reference);
    // The pattern's leading "+" is a literal, written after any minus sign.
    if (magnitude < 0.1)
        return (value < 0 ? "-+" : "+") + FormatByPattern(std::fabs(value), "0.00e+");
    if (magnitude < 1)
        return FormatByPattern(value, "0.00");
    if (magnitude <= 1000)
        return FormatByPattern(value, "0.0");
    return FormatReadout(value);
}

std::string ResultFileDateLine()
{
    return SystemTimeText();
}

std::string ResultDataFileText(const std::string& dateLine, const std::vector<std::vector<std::string>>& rows,
                               char delimiter)
{
    std::string text = dateLine + "\r\n\r\n";
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The delimiter goes between fields, so a row ending in an empty field gets one at its
            // end, and a row without fields becomes an empty line.
            if (i > 0)
                text += delimiter;
            text += TrimBlanksAndControls(row[i]);
        }
        text += "\r\n";
    }
    return text;
}

bool WriteResultDataFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char delimiter,
                         std::string* problem)
{
    // This reason stands when the path is empty, because the && then skips ReplaceFile; otherwise
    // ReplaceFile supplies its own.
    std::string why = "no file is named";
    const bool written =
        !path.empty() && ReplaceFile(path, ResultDataFileText(ResultFileDateLine(), rows, delimiter), why);
    // Cleared on success, so a caller never sees a reason left from an earlier attempt.
    if (problem != nullptr)
        *problem = written ? std::string() : why;
    return written;
}

bool SaveResultDataFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char delimiter)
{
    if (WriteResultDataFile(path, rows, delimiter))
        return true;
    CurrentPrompter().MessageBox(DataFileOpenFailedText, DataFileErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    return false;
}

TResultImageType ResultImageTypeOf(const std::string& path)
{
    // Lowering the name first lets "PLOT.BMP" match as well.
    const std::string lower = LowerCase(path);
    if (lower.find(".bmp") != std::string::npos)
        return TResultImageType::Bitmap;
    if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos)
        return TResultImageType::Jpeg;
    return TResultImageType::None;
}

bool WriteImageFile(const QImage& image, const std::string& path, const char* format, std::string& problem)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Kept in a variable because the format pointer passed to save points into it.
    const QByteArray suffix = QFileInfo(QString::fromStdString(path)).suffix().toLatin1();
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !image.save(&buffer, format != nullptr ? format : suffix.constData())) {
        problem = "the picture cannot be stored in that format";
        return false;
    }
    // The view does not own the bytes; the array must live until ReplaceFile returns.
    return ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
}

bool WriteResultImage(const QImage& image, const std::string& path, std::string* problem)
{
    // The reason for a null image; each branch of the switch sets its own where it fails.
    std::string why = "the picture is empty";
    bool written = false;
    if (!image.isNull()) {
        switch (ResultImageTypeOf(path)) {
        case TResultImageType::Bitmap: written = WriteImageFile(image, path, "BMP", why); break;
        case TResultImageType::Jpeg: {
            const TJpegResult result = WriteJpegFile(path, image, 100, false);
            written = result.Ok;
            why = result.Error;
            break;
        }
        case TResultImageType::None: why = "the name is neither a bitmap's nor a JPEG's"; break;
        }
    }
    if (problem != nullptr)
        *problem = written ? std::string() : why;
    return written;
}

bool SaveResultImage(const QImage& image, const std::string& path)
{
    if (WriteResultImage(image, path))
        return true;
    CurrentPrompter().MessageBox(ImageFileFailedText, ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
    return false;
}

std::string ResultDataStartFolder()
{
    const TSession& session = Session();
    const std::string& remembered = session.Program.Folders.DataOutputFolder;
    // A remembered folder of one character or none counts as not set.
    if (session.Program.Defaults.MainForm.SaveWorkingFolders && remembered.size() > 1)
        return remembered;
    return ResultImageStartFolder();
}

std::string ResultImageStartFolder()
{
    // Gives an empty string when the session has no configuration. The folder kept by
    // RememberResultImageFolder is not consulted.
    const TConfiguration* configuration = Session().Program.Configuration;
    return configuration != nullptr ? configuration->OutputFolder : std::string();
}

void RememberResultDataFolder(const std::string& chosenPath)
{
    // Stored whether or not folders are to be remembered; ResultDataStartFolder checks that
    // setting when it reads the value.
    Session().Program.Folders.DataOutputFolder = FolderOf(chosenPath);
}

void RememberResultImageFolder(const std::string& chosenPath)
{
    Session().Program.Folders.ImageOutputFolder = FolderOf(chosenPath);
}
