// The drawing layer's pixel rules: boxes by their edges, lines without their last pixel, the
// inverting pen, dotted lines, and text placed where its measured cell says.
#include "mapobjects/PixelColours.h"
#include "mapobjects/TCanvas.h"

#include "TestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

using vortisan::test::Red;
using vortisan::test::White;

QImage Blank(int w = 40, int h = 40)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(White);
    return image;
}

// The bounding box of every pixel that differs from white.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != White)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(TCanvasTest, FiguresCoverTheirBoxWithRightAndBottomOutside)
{
    struct Case
    {
        const char* Name;
        bool Ellipse;
        bool ClearPen;
        QRect Expected;
    };
    // A box (5, 6)-(15, 20): pixels 5..14 and 6..19; without a pen the fill is one smaller.
    const std::array<Case, 3> cases{{
        {"rectangle", false, false, QRect(QPoint(5, 6), QPoint(14, 19))},
        {"ellipse", true, false, QRect(QPoint(5, 6), QPoint(14, 19))},
        {"rectangle without pen", false, true, QRect(QPoint(5, 6), QPoint(13, 18))},
    }};
    for (const Case& c : cases) {
        QImage image = Blank();
        {
            TCanvas canvas(image);
            canvas.SetPen(Qt::red, 1, c.ClearPen ? TPenStyle::Clear : TPenStyle::Solid);
            canvas.SetBrush(Qt::blue);
            if (c.Ellipse)
                canvas.Ellipse(5, 6, 15, 20);
            else
                canvas.Rectangle(5, 6, 15, 20);
        }
        EXPECT_EQ(Ink(image), c.Expected) << c.Name;
    }
}

TEST(TCanvasTest, LinesLeaveOutTheirLastPixelAndPolylinesDrawEachJointOnce)
{
    QImage image = Blank();
    {
        TCanvas canvas(image);
        canvas.SetPen(Qt::red);
        canvas.Line(2, 3, 10, 3);
        // Inverting polyline: a joint drawn twice would come back white.
        canvas.SetPenMode(TPenMode::Not);
        const std::array<TPoint, 3> corner{{{20, 10}, {30, 10}, {30, 20}}};
        canvas.Polyline(corner);
    }
    EXPECT_EQ(image.pixel(2, 3), Red);
    EXPECT_EQ(image.pixel(9, 3), Red);
    EXPECT_EQ(image.pixel(10, 3), White);
    EXPECT_EQ(image.pixel(20, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(30, 10), 0xFF000000u) << "the joint is inverted once";
    EXPECT_EQ(image.pixel(30, 19), 0xFF000000u);
    EXPECT_EQ(image.pixel(30, 20), White);
}

TEST(TCanvasTest, TheInvertingPenRestoresThePixelsWhenDrawnTwice)
{
    QImage image = Blank();
    image.setPixel(12, 12, qRgb(10, 20, 30));
    const QImage before = image;
    {
        TCanvas canvas(image);
        canvas.SetPenMode(TPenMode::Not);
        canvas.SetBrushClear();
        canvas.Rectangle(10, 10, 20, 20);
        canvas.Line(12, 0, 12, 30);
    }
    EXPECT_EQ(image.pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(12, 12), qRgb(245, 235, 225));
    EXPECT_EQ(image.pixel(15, 15), White) << "a clear brush leaves the inside alone";
    {
        TCanvas canvas(image);
        canvas.SetPenMode(TPenMode::Not);
        canvas.SetBrushClear();
        canvas.Rectangle(10, 10, 20, 20);
        canvas.Line(12, 0, 12, 30);
    }
    EXPECT_EQ(image, before);
}

TEST(TCanvasTest, DottedLinesSetEveryOtherPixel)
{
    QImage image = Blank();
    {
        TCanvas canvas(image);
        canvas.SetPen(Qt::red, 1, TPenStyle::Dot);
        canvas.Line(0, 5, 20, 5);
    }
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(image.pixel(x, 5), x % 2 == 0 ? Red : White) << "x " << x;
}

TEST(TCanvasTest, TextStandsInTheCellItsMeasurementGives)
{
    vortisan::test::EnsureGuiApp();
    QImage image = Blank(200, 60);
    TFont font;
    font.Size = 12;
    font.Color = Qt::black;
    int width = 0;
    int height = 0;
    {
        TCanvas canvas(image);
        canvas.SetFont(font);
        width = canvas.TextWidth("Hello");
        height = canvas.TextHeight("Hello");
        canvas.TextOut(30, 15, "Hello");
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_EQ(width, MeasureTextWidth(font, "Hello"));
    EXPECT_EQ(height, MeasureTextHeight(font, "Hello"));
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(30, 15, width + 1, height).contains(ink)) << "ink outside the measured cell";
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            ASSERT_TRUE(image.pixel(x, y) == White || image.pixel(x, y) == qRgb(0, 0, 0))
                << "glyphs in the exact colour";
}

} // namespace

namespace {

TEST(TCanvasTest, FloodFillStopsAtOtherColours)
{
    // A white picture with a red ring: filling outside leaves the inside white, and the reverse.
    QImage image = Blank(30, 30);
    {
        TCanvas canvas(image);
        canvas.SetPen(Qt::red);
        canvas.SetBrushClear();
        canvas.Rectangle(5, 5, 20, 20);
    }
    FloodFillSurface(image, 0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(29, 29), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(4, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 12), Red);
    EXPECT_EQ(image.pixel(12, 12), White);
    FloodFillSurface(image, 12, 12, qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(18, 18), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(19, 19), Red);
    FloodFillSurface(image, 40, 40, qRgb(0, 0, 0)); // outside: nothing
}

} // namespace
