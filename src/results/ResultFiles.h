#pragma once
// What the result windows share when they write files and label axes: the axis and read-out number
// formats, the result data file (date line, empty line, the table), the picture saved as BMP or JPEG, the
// messages shown when either cannot be written, and the folders the save dialogs start in.
//
// Files are written to a temporary name and renamed over the old one, so a failed save leaves an
// existing file as it was.
#include <QImage>

#include <optional>
#include <string>
#include <vector>

class QTableWidget;

// Message texts and the caption of the data-file message.
inline const std::string DataFileOpenFailedText = "Could not open the specified output data file.";
inline const std::string DataFileErrorCaption = "Vortisan File Error";
inline const std::string ImageFileFailedText = "Could not create the specified image file.";

// A value within 1 of -9999.9: the missing-value marker (the rule FormatValue writes "-9999" by).
bool IsMissingResult(double value);
// A table cell's number: none when the text is no number or the missing-value marker.
std::optional<double> ResultCellValue(const std::string& text);
// The number in a table's cell, as ResultCellValue reads it; none for an empty cell.
std::optional<double> ResultCellNumber(const QTableWidget* grid, int row, int column);

// The value under the pointer and large axis labels: 0 "0.0"; |v| > 999.99999 or < 0.1 "0.0e-";
// from 100 "###0"; from 10 "##0.0"; from 1 "0.0"; else "0.0#".
std::string FormatReadout(double value);
// An axis label, its format chosen by the magnitude of the axis' data maximum (reference): below 0.1
// "+0.00e+", below 1 "0.00", up to 1000 "0.0", above it FormatReadout.
std::string FormatAxisValue(double reference, double value);

// The current local date and time, as the first line of a result data file.
std::string ResultFileDateLine();
// The text of a result data file: the date line, an empty line, then each row's fields trimmed at both
// ends and joined by the delimiter (none after the last), every line ending in CR LF.
std::string ResultDataFileText(const std::string& dateLine, const std::vector<std::vector<std::string>>& rows,
                               char delimiter);
// Writes the table as a result data file; false when it cannot be written (nothing is replaced), with the
// system's reason in `problem` when given.
bool WriteResultDataFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char delimiter,
                         std::string* problem = nullptr);
// WriteResultDataFile, telling the person "Could not open the specified output data file." on failure.
bool SaveResultDataFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char delimiter);

enum class TResultImageType
{
    None,
    Bitmap,
    Jpeg
};
// By the lower-case name: ".bmp" anywhere first (so "a.jpg.bmp" is a bitmap), then ".jpg" or ".jpeg".
TResultImageType ResultImageTypeOf(const std::string& path);
// The picture as a bitmap, or as a JPEG at quality 100; false for any other name or a failed write, with
// the reason in `problem` when given.
bool WriteResultImage(const QImage& image, const std::string& path, std::string* problem = nullptr);
// The picture in the format named (null: by the path's suffix, as QImage names formats), written whole
// or not at all; false with the reason in `problem`.
bool WriteImageFile(const QImage& image, const std::string& path, const char* format, std::string& problem);
// WriteResultImage, telling the person "Could not create the specified image file." on failure.
bool SaveResultImage(const QImage& image, const std::string& path);

// Where a result window's "Save Data" dialog starts: the remembered data folder when folders are
// remembered and it is set, else the configured output folder.
std::string ResultDataStartFolder();
// Where "Save Plot" starts: the configured output folder.
std::string ResultImageStartFolder();
// Remembers the folder of a confirmed save (data or image).
void RememberResultDataFolder(const std::string& chosenPath);
void RememberResultImageFolder(const std::string& chosenPath);
