// The arithmetic of the contour image: the colour scale and its level table, the colours of values
// beyond the scale, log10 of nothing, ties among the extremes, where the extremes' labels go, and
// missing values kept out of everything.
#include "mapobjects/PixelColours.h"
#include "results/ContourRendering.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>

namespace vortisan::test {
namespace {

const QRgb Black = qRgb(0, 0, 0);

// Worked by hand from the level search:
// - 3 to 3: an empty range, ten levels of 0.1 from 0 to 0.
// - 0.6 to 10.1 (range 9.5): n = 10, raw step 0.95, power 0.1, step (9 + 1) x 0.1 = 1; start
//   trunc(0.6) = 0; end 10; (10 - 10.1) x 10 / 9.5 < 1 and start 0: done.
// - -3.5 to 5 (range 8.5): n = 10 step 0.9 start -2.7 end 6.3, over by 1.53 levels; n = 9 step 1
//   start -3 end 6, over by 1.06; n = 8, 7, 6 step 2 start -2 end 14, 12, 10, all over; n reaches 5 and
//   the n = 6 pass stays: step 2 is even, so ten levels of 1 from -2 (labels -2 .. 8) and end 10.
TEST(ContourRenderingTest, TheColorScaleOfTheThreeKindsOfRangeAndTheColoursBeyondIt)
{
    struct TCase
    {
        double Minimum, Maximum;
        int Levels;
        double Step, Start, End, TopLabel;
        double Below, Above; // values beyond the scale at each end
    };
    const TCase cases[] = {
        {3.0, 3.0, 10, 0.1, 0.0, 0.0, 1.0, -1.0, 4.0},
        {0.6, 10.1, 10, 1.0, 0.0, 10.0, 10.0, -0.5, 10.1},
        {-3.5, 5.0, 10, 1.0, -2.0, 10.0, 8.0, -3.5, 12.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Minimum << " to " << c.Maximum);
        const TColorScale scale = ComputeColorScale(c.Minimum, c.Maximum);
        EXPECT_EQ(scale.Levels, c.Levels);
        EXPECT_NEAR(scale.Step, c.Step, 1e-12);
        EXPECT_NEAR(scale.Start, c.Start, 1e-12);
        EXPECT_NEAR(scale.End, c.End, 1e-12);
        EXPECT_NEAR(scale.Levels * scale.Step + scale.Start, c.TopLabel, 1e-12) << "the legend's top label";
        ASSERT_EQ(scale.Colors.size(), static_cast<std::size_t>(c.Levels));
        if (c.End == c.Start)
            continue; // nothing is shaded: the image stays black
        EXPECT_EQ(SteppedColor(c.Below, scale), Black) << "below the scale: the lowest level";
        EXPECT_EQ(SteppedColor(c.Above, scale), White) << "above: the highest, not beyond the table";
        EXPECT_EQ(SmoothColor(c.Below, scale), Black);
        EXPECT_EQ(SmoothColor(c.Above, scale), White);
    }
    // The smooth shading of -2 .. 10 has its pure blue at the middle, 4; 7 lies halfway up to white:
    // red = green = trunc((7 - 4) x 255 / 6) = 127.
    const TColorScale wide = ComputeColorScale(-3.5, 5.0);
    EXPECT_EQ(SmoothColor(4.0, wide), qRgb(0, 0, 255));
    EXPECT_EQ(SmoothColor(7.0, wide), qRgb(127, 127, 255));
}

// Ten levels: h = 4, a = 255 / 5 = 51, b = -204. Blue min(255, 255 i / 4), red = green max(0, 51 i - 204).
TEST(ContourRenderingTest, TheLevelTableRunsFromBlackThroughPureBlueToWhite)
{
    const std::vector<QRgb> table = ColorTable(10);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table[0], Black);
    EXPECT_EQ(table[2], qRgb(0, 0, 127));
    EXPECT_EQ(table[4], qRgb(0, 0, 255));
    EXPECT_EQ(table[6], qRgb(102, 102, 255));
    EXPECT_EQ(table[9], White);
    for (QRgb colour : table)
        EXPECT_NE(colour, MissingCellColor) << "grey marks missing cells only";
}

TEST(ContourRenderingTest, Log10OfNothingShowsAsMinusFifteenAndMissingStaysMissing)
{
    EXPECT_DOUBLE_EQ(ShownValue(0.0, true), -15.0);
    EXPECT_DOUBLE_EQ(ShownValue(-3.0, true), -15.0);
    EXPECT_DOUBLE_EQ(ShownValue(1000.0, true), 3.0);
    EXPECT_DOUBLE_EQ(ShownValue(-3.0, false), -3.0);
    EXPECT_DOUBLE_EQ(ShownValue(-9999.9, true), MissingGridValue);
    EXPECT_DOUBLE_EQ(ShownValue(std::nan(""), false), MissingGridValue);
}

TEST(ContourRenderingTest, AmongEqualExtremesTheSmallestColumnThenRowIsMarked)
{
    TValueGrid grid = MakeValueGrid(3, 3);
    grid[2][0] = 5.0;
    grid[1][2] = 5.0;
    grid[1][1] = 5.0;
    grid[2][2] = -1.0;
    grid[2][1] = -1.0;
    const TGridExtremes found = FindExtremes(grid, 3, 3);
    EXPECT_EQ(found.MaximumAt, QPoint(1, 1));
    EXPECT_EQ(found.MinimumAt, QPoint(2, 1));
    EXPECT_DOUBLE_EQ(found.Maximum, 5.0);
    EXPECT_DOUBLE_EQ(found.Minimum, -1.0);
}

TEST(ContourRenderingTest, AnExtremeNearTheFarEdgesHasItsLabelLeftOfOrAboveTheCross)
{
    // A 30 x 12 label in a 600 x 400 image: it fits right of x when 600 - 30 - 5 >= x + 6, below y when
    // 400 - 12 - 5 >= y + 6.
    EXPECT_EQ(ExtremeLabelOffset(100, 100, 30, 12, 600, 400), QPoint(6, 6));
    EXPECT_EQ(ExtremeLabelOffset(559, 377, 30, 12, 600, 400), QPoint(6, 6));
    EXPECT_EQ(ExtremeLabelOffset(560, 378, 30, 12, 600, 400), QPoint(-40, -22));
    EXPECT_EQ(ExtremeLabelOffset(600, 10, 30, 12, 600, 400), QPoint(-40, 6));
}

// One value missing: the legend and the extremes are those of the other values, the cells around it
// are grey and read nothing; all missing is the empty range.
TEST(ContourRenderingTest, AMissingValueStaysOutOfTheScaleAndGreysItsCells)
{
    TValueGrid grid = MakeValueGrid(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid[i][j] = 0.6 + i + 3 * j; // 0.6 .. 8.6
    grid[2][2] = -9999.9;
    const TGridExtremes found = FindExtremes(grid, 3, 3);
    EXPECT_DOUBLE_EQ(found.Minimum, 0.6);
    EXPECT_DOUBLE_EQ(found.Maximum, 7.6);
    const TColorScale scale = ComputeColorScale(found.Minimum, found.Maximum);
    const TColorScale without = ComputeColorScale(0.6, 7.6);
    EXPECT_EQ(scale.Levels, without.Levels);
    EXPECT_DOUBLE_EQ(scale.Start, without.Start);
    EXPECT_DOUBLE_EQ(scale.End, without.End);

    QImage smooth(60, 60, QImage::Format_RGB32);
    QImage stepped;
    RenderContourImages(grid, 3, 3, scale, smooth, stepped);
    // Cells are 30 pixels: the bottom-right cell (30..59, 30..59) has the missing corner.
    EXPECT_EQ(smooth.pixel(45, 45), MissingCellColor);
    EXPECT_EQ(stepped.pixel(45, 45), MissingCellColor);
    EXPECT_NE(smooth.pixel(10, 10), MissingCellColor);
    EXPECT_NE(stepped.pixel(45, 10), MissingCellColor);
    EXPECT_FALSE(GridValueAt(grid, 3, 3, 45, 45, 60, 60).has_value());
    // Pixel (15, 15) is halfway across the top-left cell: (0.6 + 1.6 + 3.6 + 4.6) / 4 = 2.6.
    EXPECT_NEAR(GridValueAt(grid, 3, 3, 15, 15, 60, 60).value(), 2.6, 1e-12);

    const TValueGrid nothing(3, std::vector<double>(3, -9999.9));
    const TGridExtremes none = FindExtremes(nothing, 3, 3);
    EXPECT_FALSE(none.HasValues);
    const TColorScale empty = ComputeColorScale(none.Minimum, none.Maximum);
    EXPECT_EQ(empty.Levels, 10);
    EXPECT_DOUBLE_EQ(empty.Step, 0.1);
}

TEST(ContourRenderingTest, EqualValuesDrawBlackInBothStyles)
{
    const TValueGrid grid(4, std::vector<double>(3, 2.5));
    const TGridExtremes found = FindExtremes(grid, 4, 3);
    const TColorScale scale = ComputeColorScale(found.Minimum, found.Maximum);
    QImage smooth(30, 20, QImage::Format_RGB32);
    smooth.fill(Qt::red);
    QImage stepped;
    RenderContourImages(grid, 4, 3, scale, smooth, stepped);
    for (const QImage* image : {&smooth, &stepped})
        for (QPoint p : {QPoint(0, 0), QPoint(15, 10), QPoint(29, 19)})
            EXPECT_EQ(image->pixel(p), Black);
}

} // namespace
} // namespace vortisan::test
