// The pieces every result window writes files with: the axis and read-out formats, the data file's
// layout, its failure message, and the choice between bitmap and JPEG by the file name.
#include "app/UiTestApp.h"
#include "platform/JpegImage.h"
#include "platform/Prompter.h"
#include "results/ResultFiles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// These tests check the helpers that turn result numbers into text and write data and image files.
// Number and cell formatting is compared directly with expected strings, while the file tests save
// into a temporary folder and then look at what is on disk. Failures are read from a headless
// prompter put in scope before the call, so each failing save must show its message there. ReadAll
// returns the raw bytes, or an empty string when the file cannot be opened.
std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

TEST(ResultFilesTest, AxisLabelsAndReadoutsFollowTheMagnitudeOfTheirReference)
{
    // The reference picks the format, not the value alone: 1000.0 against a reference of 1000
    // stays "1000.0", but 1000 against 2500 becomes "1.0e3". A reference of 0.5 gives two
    // decimals.
    struct TCase
    {
        double Reference;
        double Value;
        const char* Expected;
    };
    // Below 0.1 the exponent always carries its sign; up to 1000 one decimal; above it the read-out,
    // which turns to exponent notation from 1000 (999.99999 and up).
    const TCase cases[] = {
        {0.05, 0.02, "+2.00e-2"}, {0.05, 0.0, "+0.00e+0"}, {0.5, 0.1, "0.10"},  {0.5, 0.6, "0.60"},
        {8.0, 0.8, "0.8"},         {8.0, 8.0, "8.0"},        {16.0, 16.0, "16.0"}, {1000.0, 1000.0, "1000.0"},
        {2500, 0, "0.0"},          {2500, 500, "500"},       {2500, 1000, "1.0e3"}, {2500, 2500, "2.5e3"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatAxisValue(c.Reference, c.Value), c.Expected) << c.Reference << " " << c.Value;

    const std::pair<double, const char*> readouts[] = {
        {0.0, "0.0"}, {0.05, "5.0e-2"}, {0.25, "0.25"}, {0.5, "0.5"}, {3.14159, "3.1"}, {42.26, "42.3"}, {123.6, "124"},
    };
    for (const auto& [value, expected] : readouts)
        EXPECT_EQ(FormatReadout(value), expected) << value;
}

TEST(ResultFilesTest, TheMissingMarkerIsAnyValueWithinOneOfItAndACellThatIsNoNumberIsMissing)
{
    // The four values near the marker fit a centre of -9999.9 with a tolerance of one: -9999.0 and
    // -10000.8 are both 0.9 away and count as missing, while -9998.8 is 1.1 away and does not.
    EXPECT_TRUE(IsMissingResult(-9999.0));
    EXPECT_TRUE(IsMissingResult(-9999.9));
    EXPECT_TRUE(IsMissingResult(-10000.8));
    EXPECT_FALSE(IsMissingResult(-9998.8));
    EXPECT_FALSE(IsMissingResult(0.0));
    EXPECT_EQ(ResultCellValue(" 2.5\t"), 2.5);
    // This text parses as a number, yet gives no value because the number is the missing marker.
    EXPECT_EQ(ResultCellValue("-9999"), std::nullopt);
    EXPECT_EQ(ResultCellValue("not a number"), std::nullopt);
    EXPECT_EQ(ResultCellValue(""), std::nullopt);
}

TEST(ResultFilesTest, ADataFileHoldsTheDateAnEmptyLineAndTrimmedFieldsWithoutATrailingDelimiter)
{
    const std::string text =
        ResultDataFileText("1/2/26 10:00:00 AM", {{" Ht ", " CH4 ", "\tu "}, {"1.5", "2.0", "-9999"}}, ',');
    EXPECT_EQ(text, "1/2/26 10:00:00 AM\r\n\r\nHt,CH4,u\r\n1.5,2.0,-9999\r\n");
}

TEST(ResultFilesTest, AFileThatCannotBeCreatedGivesTheMessageAndLeavesNothing)
{
    EnsureApp();
    HeadlessPrompter prompter;
    PrompterScope scope(prompter);
    QTemporaryDir dir;
    // The subfolder is not created, so opening the file for writing must fail.
    const std::string path = dir.filePath("missing-folder/profile.dat").toStdString();

    EXPECT_FALSE(SaveResultDataFile(path, {{"a"}}, ','));

    // The assertion ends the test here if no message came, as indexing an empty list below would
    // be undefined.
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].Text, "Could not open the specified output data file.");
    EXPECT_EQ(prompter.Messages()[0].Caption, "Vortisan File Error");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(ResultFilesTest, TheBitmapTestComesFirstAndOtherNamesAreRefused)
{
    EnsureApp();
    HeadlessPrompter prompter;
    PrompterScope scope(prompter);
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);

    const QString bitmap = dir.filePath("a.jpg.bmp");
    ASSERT_TRUE(SaveResultImage(image, bitmap.toStdString()));
    // Bitmap files start with the letters BM, which shows that the last extension decided and not
    // the ".jpg" inside the name.
    EXPECT_EQ(ReadAll(bitmap).substr(0, 2), "BM");

    const QString jpeg = dir.filePath("b.JPEG");
    ASSERT_TRUE(SaveResultImage(image, jpeg.toStdString()));
    EXPECT_EQ(ReadJpegFile(jpeg.toStdString()).size(), QSize(40, 30));

    const QString png = dir.filePath("c.png");
    EXPECT_FALSE(SaveResultImage(image, png.toStdString()));
    EXPECT_FALSE(QFile::exists(png));
    // A count of one also proves that the two successful saves above showed no message.
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].Text, "Could not create the specified image file.");
    EXPECT_EQ(prompter.Messages()[0].Caption, "Vortisan - Error");
}

} // namespace
} // namespace vortisan::test
