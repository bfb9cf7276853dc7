// The clock and the project status on the map and in lists: their symbols give their size, the clock
// writes its run time black on white right-aligned in its field, and both draw their list icons.
#include "project/TClock.h"

#include "TestApp.h"
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "project/TProjectStatus.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using vortisan::test::ProjectFixture;

class TClockDrawingTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before it can measure or draw text, so this comes before
        // the base set-up.
        vortisan::test::EnsureGuiApp();
        ProjectFixture::SetUp();
    }
    // The object draws at its own place on the map, with no shift to the image's corner, so
    // whatever lies beyond 300 x 100 pixels is cut off. The green ground tells untouched pixels
    // from drawn ones.
    QImage Drawn(TMapObject& object)
    {
        QImage image(300, 100, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        object.Draw(&painter);
        return image;
    }
};

TEST_F(TClockDrawingTest, TheClockWritesItsTimeRightAlignedInItsField)
{
    TClock& clock = *Project->Clock;
    const QImage& symbol = MapIcon("CLOCKSYMBOL");
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(clock.Width, symbol.width());
    EXPECT_EQ(clock.Height, symbol.height());
    const TRect rect = clock.GetRect();

    // A negative time is shown as zero: -1.0 is raised to 0.0 and gives "0:00". 3725.4 is rounded
    // to 3725 seconds, one hour, two minutes and five seconds, and gives "1:02:05".
    for (double time : {-1.0, 3725.4}) {
        clock.SetTime(time);
        const std::string text = FormatDuration(RoundHalfAway(std::max(time, 0.0)));
        const QImage image = Drawn(clock);
        EXPECT_EQ(image.pixel(rect.left, rect.top), symbol.pixel(0, 0)) << "the symbol fills the rectangle";
        TFont font;
        font.Name = View.MapFontName();
        font.Size = 8;
        const int width = MeasureTextWidth(font, text);
        const int height = MeasureTextHeight(font, text);
        // The right edge of the expected box lies 9 pixels inside the symbol whatever the text's
        // width, so a longer time grows to the left.
        const QRect cell(rect.right - 9 - width, rect.top + 10, width, height);
        // Black pixels inside the symbol's white field (its border left out) are the text's.
        QRect ink;
        // The ink grows to the smallest box around the black pixels found and stays empty if
        // nothing was written.
        for (int y = rect.top + 5; y < rect.top + 24; ++y)
            for (int x = rect.left + 29; x < rect.left + 86; ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0))
                    ink = ink.united(QRect(x, y, 1, 1));
        ASSERT_FALSE(ink.isEmpty()) << text;
        // One more column is allowed on the right, where a glyph may reach past its measured
        // width.
        EXPECT_TRUE(cell.adjusted(0, 0, 1, 0).contains(ink)) << text;
        EXPECT_EQ(text, time < 0 ? "0:00" : "1:02:05");
    }
}

TEST_F(TClockDrawingTest, SymbolsAndIconsOfClockAndStatus)
{
    TProjectStatus& status = *Project->ProjectStatus;
    const QImage& symbol = MapIcon("STATUS");
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(status.Width, symbol.width());
    const QImage image = Drawn(status);
    const TRect rect = status.GetRect();
    // Reading a pixel outside a QImage gives no valid colour, so the comparison is made only if
    // the status lies within the image's width.
    if (rect.left >= 0 && rect.right <= image.width()) {
        EXPECT_EQ(image.pixel(rect.left + 11, rect.top + 4), symbol.pixel(11, 4));
    }

    for (TMapObject* object : {static_cast<TMapObject*>(Project->Clock), static_cast<TMapObject*>(&status)}) {
        QImage icon(20, 20, QImage::Format_ARGB32);
        icon.fill(Qt::green);
        {
            // The painter ends with this block, so the drawing is finished before the icon's
            // pixels are read.
            QPainter painter(&icon);
            object->DrawIcon(&painter, TRect{0, 0, 20, 20});
        }
        const QImage& expected = MapIcon(object == &status ? "STATUSICON" : "SHOWCLOCK");
        EXPECT_EQ(icon.pixel(10, 10), expected.pixel(10, 10));
        EXPECT_EQ(icon.pixel(0, 0), expected.pixel(0, 0));
    }
}

} // namespace
