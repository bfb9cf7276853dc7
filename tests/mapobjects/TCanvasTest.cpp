// The drawing layer's pixel rules: boxes by their edges, lines without their last pixel, the
// inverting pen, dotted lines, and text placed where its measured cell says.
#include "mapobjects/PixelColours.h"
#include "mapobjects/TCanvas.h"

#include "TestApp.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

namespace {

using vortisan::test::Red;
using vortisan::test::White;

// Each image starts opaque white because Ink counts whatever is not White as drawn. The fill is
// needed, since a new QImage holds undefined pixels.
QImage Blank(int w = 40, int h = 40)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(White);
    return image;
}

// The bounding box of every pixel that differs from white.
QRect Ink(const QImage& image)
{
    // The box starts null, and uniting a null rectangle with another gives the other, so the first
    // inked pixel sets it. A picture without ink returns a null rectangle, whose isEmpty() is
    // true.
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
        // A new image for each case, because ink left by an earlier figure would widen the box
        // measured here.
        QImage image = Blank();
        {
            // The inner block ends the canvas's life before the image is read below; the other
            // tests do the same.
            TCanvas canvas(image);
            canvas.SetPen(Qt::red, 1, c.ClearPen ? TPenStyle::Clear : TPenStyle::Solid);
            canvas.SetBrush(Qt::blue);
            if (c.Ellipse)
                canvas.Ellipse(5, 6, 15, 20);
            else
                canvas.Rectangle(5, 6, 15, 20);
        }
        // This compares only the extent of the ink, whatever its colour. QRect built from two
        // points includes both, so (5, 6) to (14, 19) is 10 pixels wide and 14 high.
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
        // The first segment inverts x 20 to 29 on row 10 and leaves out (30, 10); the second
        // starts there and inverts y 10 to 19 in column 30. So the joint belongs to the second
        // segment alone, and the end point (30, 20) stays white.
        const std::array<TPoint, 3> corner{{{20, 10}, {30, 10}, {30, 20}}};
        canvas.Polyline(corner);
    }
    EXPECT_EQ(image.pixel(2, 3), Red);
    EXPECT_EQ(image.pixel(9, 3), Red);
    EXPECT_EQ(image.pixel(10, 3), White);
    // The pen is still red here, yet the result is black: in Not mode the pixel comes from
    // inverting what was there, not from the pen's colour, and alpha stays at full.
    EXPECT_EQ(image.pixel(20, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(30, 10), 0xFF000000u) << "the joint is inverted once";
    EXPECT_EQ(image.pixel(30, 19), 0xFF000000u);
    EXPECT_EQ(image.pixel(30, 20), White);
}

TEST(TCanvasTest, TheInvertingPenRestoresThePixelsWhenDrawnTwice)
{
    QImage image = Blank();
    // A coloured pixel inside the rectangle, where only the line at x = 12 crosses it. It is
    // inverted once in each pass, so (10, 20, 30) becomes (245, 235, 225), each channel being 255
    // less its old value.
    image.setPixel(12, 12, qRgb(10, 20, 30));
    // QImage shares its data until one side is written to, so this copy keeps the pixels as they
    // were when the canvas draws on the other.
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
    // Both passes touch the same pixels, so each is inverted an even number of times. That
    // includes (12, 10) and (12, 19), where line and outline cross and which are already white
    // again after one pass.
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
    // The pattern starts with a set pixel at x = 0, so the last red one is 18 and the gaps between
    // must keep their white.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(image.pixel(x, 5), x % 2 == 0 ? Red : White) << "x " << x;
}

TEST(TCanvasTest, TextStandsInTheCellItsMeasurementGives)
{
    // Qt needs a running GUI application before fonts can be used, so this comes before any
    // measuring or drawing of text.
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
    // The canvas and the free functions must measure alike, so that a layout worked out without a
    // canvas fits what is drawn.
    EXPECT_EQ(width, MeasureTextWidth(font, "Hello"));
    EXPECT_EQ(height, MeasureTextHeight(font, "Hello"));
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    // One extra column is allowed on the right: with the cell at x = 30, ink may reach x = 30 +
    // width. The height has no such allowance.
    EXPECT_TRUE(QRect(30, 15, width + 1, height).contains(ink)) << "ink outside the measured cell";
    // Smoothed glyph edges would give greys, which fail here; each pixel must be wholly white or
    // wholly black. ASSERT stops at the first bad pixel instead of reporting each one.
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
        // The ring is closed, with its edges on 5 and 19 in both directions, so the inside is 6 to
        // 18. A gap in it would let the first fill run inside.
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

namespace {

// Inverted outlines: the canvas may write them straight into the image's pixels, but the pixels must be
// bit for bit those the painter's raster engine makes, whatever the box, clip, transform or format.

// Random opaque pixels with about one in four fully clear, as on the map: a symbol's see-through corner.
QImage OutlineTestPicture(QImage::Format format, unsigned seed)
{
    // The picture is built premultiplied and converted at the end. Both kinds of pixel are valid
    // there, since no colour channel exceeds its alpha: 0 is fully clear, and the others have
    // alpha 255.
    QImage image(300, 240, QImage::Format_ARGB32_Premultiplied);
    // The standard fixes the sequence of mt19937 for a given seed, so a failing picture can be
    // made again from the seed in the message.
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random() % 4 == 0 ? 0u : (random() | 0xFF000000u);
    }
    return image.convertToFormat(format);
}

// Where the painter stands when the canvas draws: its clip and transform, as a caller sets them.
struct TOutlinePainterState
{
    const char* Name;
    QTransform Transform;
    // No value means the painter is not clipped at all, which differs from an empty clip, where
    // nothing would be drawn.
    std::optional<QRectF> Clip;
};

// Order matters: the random sweep picks only from the first four states, which move by whole
// pixels and clip on pixel edges. The zoomed and between-pixel states are tried with the named
// boxes alone, so a new state's place decides whether the sweep covers it.
const std::array<TOutlinePainterState, 7> OutlinePainterStates{{
    {"plain", QTransform(), std::nullopt},
    {"clipped", QTransform(), QRectF(50, 40, 150, 120)},
    {"moved", QTransform::fromTranslate(7, -3), std::nullopt},
    {"moved and clipped", QTransform::fromTranslate(-11, 5), QRectF(50, 40, 150, 120)},
    {"zoomed", QTransform::fromScale(2, 2), std::nullopt},
    {"moved by half a pixel", QTransform::fromTranslate(0.5, 0), std::nullopt},
    {"clipped between pixels", QTransform(), QRectF(50.5, 40, 150, 120.5)},
}};

// Draws the box with the canvas's inverting pen, or (reference) straight through the painter as the
// raster engine draws it; a box without pixels draws nothing either way.
void DrawInvertedOutlineBox(QImage& image, const TOutlinePainterState& state, const TRect& box, bool reference)
{
    QPainter painter(&image);
    // The transform is set before the clip because setClipRect works in the painter's current
    // coordinates. For "moved and clipped", the clip from (50, 40) to (200, 160) therefore lands
    // on (39, 45) to (189, 165) in the picture.
    painter.setTransform(state.Transform);
    if (state.Clip)
        painter.setClipRect(*state.Clip);
    // The canvas is set up for the reference too: drawRect below sets no pen, brush or mode of its
    // own and relies on these settings reaching the shared painter.
    TCanvas canvas(painter);
    canvas.SetPenMode(TPenMode::Not);
    canvas.SetPen(Qt::black);
    canvas.SetBrushClear();
    // With a pen one pixel wide, drawRect covers one pixel more than the size it is given, hence
    // the - 1. Box (10, 10)-(60, 40) becomes a size of 49 x 29 and inks x 10 to 59 and y 10 to 39.
    // Empty and upside-down boxes skip the call, so the reference stays untouched.
    if (reference && box.Width() >= 1 && box.Height() >= 1)
        painter.drawRect(QRect(box.left, box.top, box.Width() - 1, box.Height() - 1));
    else if (!reference)
        canvas.Rectangle(box.left, box.top, box.right, box.bottom);
}

// Rows are compared as raw bytes because QImage's own comparison ignores the unused alpha byte of
// RGB32. Size and format are checked first, so no row is read past its end; the 4 bytes a pixel
// hold for the 32-bit formats used here.
bool OutlinePicturesAgree(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const auto bytes = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0)
            return false;
    return true;
}

TEST(TCanvasTest, InvertedOutlinesAreBitForBitThoseOfTheRasterEngine)
{
    // (left, top)-(right, bottom) on a 300 x 240 picture; the clip of the clipped states is
    // (50, 40)-(200, 160).
    const std::array<std::pair<const char*, TRect>, 32> boxes{{
        {"ordinary", TRect{10, 10, 60, 40}},
        {"tall (long runs of spans)", TRect{20, 5, 30, 235}},
        {"the whole picture", TRect{0, 0, 300, 240}},
        {"touching the right and bottom edges", TRect{250, 200, 300, 240}},
        {"smallest handled, 3 x 2", TRect{100, 100, 103, 102}},
        {"2 wide", TRect{100, 100, 102, 130}},
        {"1 wide", TRect{100, 100, 101, 130}},
        {"1 high", TRect{100, 100, 140, 101}},
        {"2 high", TRect{100, 100, 140, 102}},
        {"one pixel", TRect{100, 100, 101, 101}},
        {"empty", TRect{100, 100, 100, 130}},
        {"upside down", TRect{120, 120, 100, 100}},
        {"over the left edge", TRect{-5, 10, 20, 30}},
        {"1 over the left edge", TRect{-1, 10, 20, 30}},
        {"2 over the left edge", TRect{-2, 10, 20, 30}},
        {"over the right edge", TRect{290, 10, 310, 30}},
        {"1 over the right edge", TRect{290, 10, 301, 30}},
        {"2 over the right edge", TRect{290, 10, 302, 30}},
        {"3 over the right edge", TRect{290, 10, 303, 30}},
        {"over the left and bottom edges", TRect{-30, 200, 40, 260}},
        {"far over both sides", TRect{-900000, 50, 700000, 60}},
        {"over the top edge", TRect{30, -8, 60, 30}},
        {"over the bottom edge", TRect{30, 220, 60, 250}},
        {"round the picture", TRect{-10, -10, 400, 400}},
        {"left of the picture", TRect{-50, 10, -10, 30}},
        {"below the picture", TRect{30, 245, 60, 300}},
        {"inside the clip", TRect{60, 50, 190, 150}},
        {"on the clip's edges", TRect{50, 40, 200, 160}},
        {"across the clip's edge", TRect{30, 60, 90, 100}},
        {"outside the clip", TRect{210, 170, 260, 200}},
        {"round the clip", TRect{40, 30, 220, 180}},
    }};
    // These differ in how they keep alpha: multiplied into the colour, beside it, or not used.
    // Inverting a clear pixel can therefore give different bytes in each.
    const std::array<QImage::Format, 3> formats{QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                                QImage::Format_RGB32};
    for (const QImage::Format format : formats) {
        for (unsigned seed : {1u, 2u}) {
            const QImage picture = OutlineTestPicture(format, seed);
            for (const TOutlinePainterState& state : OutlinePainterStates) {
                for (const auto& [name, box] : boxes) {
                    // Both drawings start from the same picture, so any difference comes from the
                    // way the outline was drawn.
                    QImage expected = picture;
                    DrawInvertedOutlineBox(expected, state, box, true);
                    QImage drawn = picture;
                    DrawInvertedOutlineBox(drawn, state, box, false);
                    EXPECT_TRUE(OutlinePicturesAgree(drawn, expected))
                        << name << ", " << state.Name << ", format " << format << ", picture " << seed;
                }
            }
        }
    }
    // A sweep of boxes of every size about the picture's and the clip's edges.
    std::mt19937 random(7);
    const QImage picture = OutlineTestPicture(QImage::Format_ARGB32_Premultiplied, 3);
    for (int i = 0; i < 1500; ++i) {
        // The cast comes before the subtraction because random() is unsigned and would wrap below
        // zero. Left runs from -20 to 319 and top from -20 to 259, so boxes start on either side
        // of the picture's edges.
        const int left = static_cast<int>(random() % 340) - 20;
        const int top = static_cast<int>(random() % 280) - 20;
        // The two remainders mix the shapes: i = 0 is small both ways, 1 may be large both ways, 2
        // is narrow and may be tall, 3 is low and may be wide. Sizes start at 0, so empty boxes
        // occur too.
        const int width = static_cast<int>(random() % (i % 2 == 0 ? 12 : 250));
        const int height = static_cast<int>(random() % (i % 3 == 0 ? 12 : 200));
        const TRect box{left, top, left + width, top + height};
        const TOutlinePainterState& state = OutlinePainterStates[random() % 4];
        QImage expected = picture;
        DrawInvertedOutlineBox(expected, state, box, true);
        QImage drawn = picture;
        DrawInvertedOutlineBox(drawn, state, box, false);
        // ASSERT ends the sweep at the first mismatch, while the named boxes above use EXPECT to
        // report each failing combination.
        ASSERT_TRUE(OutlinePicturesAgree(drawn, expected)) << "(" << box.left << ", " << box.top << ")-(" << box.right << ", "
                                               << box.bottom << "), " << state.Name;
    }
}

} // namespace
