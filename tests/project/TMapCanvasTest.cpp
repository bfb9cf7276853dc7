// The map canvas: zoom steps and their limits, map resizing, the redraw of the bitmap with the hit
// region, clipped repaints, the window overlay of inverting marks, map images as JPEG and bitmap
// files read back with the right size and text placement, drawing colours and category switches.
#include "project/TProject.h"

#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTextBox.h"
#include "platform/JpegImage.h"

#include "TestApp.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

// Fully opaque, since qRgb sets the alpha to 255. The tests compare it with QImage::pixel bit for
// bit, so it is looked for in the map bitmap and in bitmap files, not in lossy JPEG files.
const QRgb ProbeGreen = qRgb(0, 200, 0);

// Covers the whole map in one colour, over the map surface and under everything else.
class TBackdrop : public TTestObject
{
public:
    explicit TBackdrop(TProject* project) : TTestObject(project, TPoint{0, 0}, "Backdrop", 2) {}
    void Draw(QPainter* painter) override
    {
        // Without a painter there is no surface to fill, so the call does nothing.
        if (painter != nullptr)
            painter->fillRect(0, 0, Project->MapWidth, Project->MapHeight, QColor(Colour));
    }
    // Changing this between a redraw and a repaint shows which pixels were drawn again: the others
    // keep the old colour.
    QRgb Colour = ProbeGreen;
};

class TMapCanvasTest : public ProjectFixture
{
protected:
    // QDir::filePath only joins the names and does not ask whether the result exists, so a path
    // through a missing folder can be built here for the failure case.
    std::string Path(const char* name) const { return QDir(Dir.path()).filePath(name).toStdString(); }
    // Made anew for each test and deleted with its contents at the end, so no test reads an image
    // that another one wrote.
    QTemporaryDir Dir;
};

// Fails while it is drawn, as drawing does when memory runs out.
class TFailingDrawing : public TTestObject
{
public:
    explicit TFailingDrawing(TProject* project) : TTestObject(project, TPoint{20, 20}, "Failing", 3) {}
    void Draw(QPainter*) override
    {
        if (Fails)
            throw std::bad_alloc();
    }
    // Starts true so that the first redraw throws. The test then clears it on the same object, to
    // show that the project can draw again after a failure.
    bool Fails = true;
};

TEST_F(TMapCanvasTest, AMapDrawingThatFailsLeavesNoCanvasBehindForTheObjects)
{
    auto* failing = new TFailingDrawing(Project.get());
    // The exact exception type has to come through, even where the drawing runs on another thread
    // than the caller's.
    EXPECT_THROW(Project->RedrawMap(), std::bad_alloc);
    EXPECT_EQ(Project->MapCanvas, nullptr) << "the canvas of the failed drawing is gone";
    failing->Fails = false;
    Project->RedrawMap();
    // Null is also the state after a redraw that succeeds: the canvas exists for the length of one
    // drawing, and objects may not count on it afterwards.
    EXPECT_EQ(Project->MapCanvas, nullptr);
}

TEST_F(TMapCanvasTest, ZoomStepsStopAtTheirLimits)
{
    EXPECT_EQ(Project->Zoom, 1.0f);
    EXPECT_TRUE(Project->CanZoomIn());
    EXPECT_TRUE(Project->CanZoomOut());
    std::vector<float> seen;
    // Each step doubles the factor: three steps go from 1 to 8, and the fourth has to leave 8 as
    // it is. The factors are powers of two, which a float holds exactly, so comparing with == is
    // sound.
    for (int i = 0; i < 4; ++i) {
        Project->ZoomIn();
        seen.push_back(Project->Zoom);
    }
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 4.0f, 8.0f, 8.0f}));
    EXPECT_FALSE(Project->CanZoomIn());
    seen.clear();
    // One step more than is needed: 8 is halved four times to 0.5, and the fifth step stays there.
    for (int i = 0; i < 5; ++i) {
        Project->ZoomOut();
        seen.push_back(Project->Zoom);
    }
    EXPECT_EQ(seen, (std::vector<float>{4.0f, 2.0f, 1.0f, 0.5f, 0.5f}));
    EXPECT_FALSE(Project->CanZoomOut());

    // A file may bring 0.25: zooming in goes through 0.5 to 1.
    Project->SetZoom(0.25f);
    // SetZoom took 0.25 although ZoomOut stops at 0.5, so the lower limit binds the steps and not
    // the factor that is set.
    Project->ZoomIn();
    EXPECT_EQ(Project->Zoom, 0.5f);
    Project->ZoomIn();
    EXPECT_EQ(Project->Zoom, 1.0f);
}

TEST_F(TMapCanvasTest, AZoomResizesTheControlAndKeepsTheAnchorInView)
{
    // The anchor is in map pixels and the view is told control pixels: at zoom 4, (10, 21) becomes
    // (40, 84).
    Project->AnchorPos = TPoint{10, 21};
    Project->PreviousMapTool = 9;
    // Counted beforehand because setting up the project may already have caused repaints; the
    // check is on the increase.
    const int repaints = View.MapRepaints;
    Project->SetZoom(4.0f);
    // The inverse must change together with the zoom, here 1 / 4.
    EXPECT_EQ(Project->InverseZoom, 0.25f);
    EXPECT_EQ(Project->ControlRect, (TRect{0, 0, Project->MapWidth * 4, Project->MapHeight * 4}));
    EXPECT_EQ(View.ControlWidth, Project->MapWidth * 4);
    ASSERT_FALSE(View.ZoomDisplays.empty());
    EXPECT_EQ(View.ZoomDisplays.back().X, 40);
    EXPECT_EQ(View.ZoomDisplays.back().Y, 84);
    EXPECT_EQ(View.ZoomDisplays.back().PreviousTool, 9);
    EXPECT_GT(View.MapRepaints, repaints);
    // The same factor again changes nothing.
    const std::size_t displays = View.ZoomDisplays.size();
    // Asking for the present factor must return early, or the view would be told to scroll to the
    // anchor once more.
    Project->SetZoom(4.0f);
    EXPECT_EQ(View.ZoomDisplays.size(), displays);
}

TEST_F(TMapCanvasTest, ResizingIsBoundedByTheScrollBoxAndTheLimits)
{
    struct Case
    {
        int Width, Height, ExpectedWidth, ExpectedHeight;
    };
    // Too large is cut to 3000 by 2400, too small is raised to 800 by 600, and a size between
    // passes unchanged. The small case follows the large one, so the map must also be able to
    // shrink.
    const std::array<Case, 3> cases{{{5000, 5000, 3000, 2400}, {100, 100, 800, 600}, {1234, 999, 1234, 999}}};
    for (const Case& c : cases) {
        // Set before each case so that the zoom of 1 found below comes from ResizeMap and is not
        // left over.
        Project->SetZoom(2.0f);
        Project->ResizeMap(c.Width, c.Height);
        EXPECT_EQ(Project->Zoom, 1.0f) << "the resize starts at zoom 1";
        EXPECT_EQ(Project->MapWidth, c.ExpectedWidth);
        EXPECT_EQ(Project->MapHeight, c.ExpectedHeight);
        EXPECT_EQ(Project->MapBitmap.size(), QSize(c.ExpectedWidth, c.ExpectedHeight));
        EXPECT_EQ(Project->MapRect, (TRect{0, 0, c.ExpectedWidth, c.ExpectedHeight}));
        EXPECT_EQ(Project->MapGrid->ExtentWidth, c.ExpectedWidth) << "objects hear of the new size";
    }
}

TEST_F(TMapCanvasTest, TheRedrawPaintsEveryObject)
{
    new TBackdrop(Project.get());
    // Two requests wait in the queue, so that a redraw which removes just one of them would be
    // noticed.
    Project->PostMessage(WM_USER_REPAINT);
    Project->PostMessage(WM_USER_REPAINT);
    Project->RedrawMap();
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 0u) << "one redraw answers every request";
    const QImage& map = Project->MapBitmap;
    ASSERT_EQ(map.size(), QSize(800, 600));
    // One pixel diagonally off a grid dot, so the backdrop shows here while the dot at (400, 400)
    // covers it. Together the two pixels prove the order of the layers.
    EXPECT_EQ(map.pixel(401, 401), ProbeGreen);
    EXPECT_EQ(map.pixel(400, 400), qRgb(192, 192, 192)) << "a grid dot over the backdrop";
    const TPoint c = Project->Compass->Position;
    EXPECT_EQ(map.pixel(c.x + 15, c.y + 15), qRgb(0, 255, 255)) << "the compass disc";
}

TEST_F(TMapCanvasTest, ARepaintOfARectangleChangesOnlyItsPixels)
{
    TBackdrop* backdrop = new TBackdrop(Project.get());
    Project->RedrawMap();
    // A deep copy, which the repaint of the map bitmap cannot alter.
    const QImage before = Project->MapBitmap.copy();
    backdrop->Colour = qRgb(0, 0, 255);
    // Right and bottom are exclusive: (309, 304) is the last pixel drawn again, while column 310
    // and row 305 keep the old colour.
    Project->RepaintRect(TRect{300, 300, 310, 305});
    const QImage& after = Project->MapBitmap;
    EXPECT_EQ(after.pixel(301, 301), qRgb(0, 0, 255));
    EXPECT_EQ(after.pixel(309, 304), qRgb(0, 0, 255));
    EXPECT_EQ(after.pixel(310, 304), before.pixel(310, 304));
    EXPECT_EQ(after.pixel(299, 301), ProbeGreen);
    EXPECT_EQ(after.pixel(305, 305), ProbeGreen);
}

// A patch of fully clear pixels over the backdrop, as a symbol's see-through corner leaves them.
class TClearPatch : public TTestObject
{
public:
    // Layer 3 puts the patch after the backdrop of layer 2, so it clears pixels that are already
    // green.
    TClearPatch(TProject* project, const QRect& patch) : TTestObject(project, TPoint{0, 0}, "Patch", 3), Patch(patch)
    {}
    void Draw(QPainter* painter) override
    {
        if (painter == nullptr)
            return;
        // Source mode writes the transparent colour itself, alpha included. Under the default
        // mode, filling with a transparent colour would leave the backdrop as it was.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(Patch, Qt::transparent);
    }
    QRect Patch;
};

// Compares the stored bytes, alpha included. It counts four bytes to a pixel, so both images must
// be in a 32-bit format.
bool MapBitsAgree(const QImage& a, const QImage& b)
{
    // Checked first because the row comparison uses the width and height of the first image for
    // both, and would read past the end of a smaller second one.
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

TEST_F(TMapCanvasTest, SelectionOutlinesOnTheMapAreThePixelsTheRasterEngineInverts)
{
    // The label and the text boxes draw text, which needs the fonts of a GUI application.
    vortisan::test::EnsureGuiApp();
    new TBackdrop(Project.get());
    auto* box = new TTextBox(Project.get(), TPoint{100, 100});
    auto* label = new TLocationLabel(Project.get(), TPoint{300, 200});
    // At the left edge, to be drawn by the painter: its outline reaches past the map.
    auto* edgeBox = new TTextBox(Project.get(), TPoint{0, 300});
    const TRect boxRect = box->GetRect();
    // The patch starts 3 pixels outside the box's corner and is 12 by 8, so the outline, 1 pixel
    // outside, runs through it. Inverting clear pixels is the case where two ways of drawing could
    // differ most easily.
    new TClearPatch(Project.get(), QRect(boxRect.left - 3, boxRect.top - 3, 12, 8));
    Project->ProcessMessages();
    Project->RedrawMap();
    ASSERT_EQ(Project->MapBitmap.pixel(boxRect.left - 1, boxRect.top - 1), 0u) << "the outline crosses clear pixels";

    // Before: the unselected map with the outlines drawn over it by the painter itself.
    QImage expected = Project->MapBitmap.copy();
    {
        // The inner block ends the canvas and then the painter before the image is compared.
        QPainter painter(&expected);
        TCanvas canvas(painter);
        canvas.SetPenMode(TPenMode::Not);
        canvas.SetPen(Qt::black);
        canvas.SetBrushClear();
        // Takes exclusive right and bottom edges. A one-pixel pen makes drawRect cover one column
        // more than its width, hence the second - 1: left 10 and right 20 give width 9 and the
        // columns 10 to 19.
        const auto outline = [&painter](int left, int top, int right, int bottom) {
            painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        };
        for (const TMapObject* object : {static_cast<TMapObject*>(box), static_cast<TMapObject*>(edgeBox),
                                         static_cast<TMapObject*>(label)}) {
            const TRect r = static_cast<const TMoveableMapObject*>(object)->GetRect();
            outline(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        }
        const TRect text = label->GetTextRect();
        // The label has a second outline round its text, which runs in the columns text.left - 2
        // and text.right + 2.
        outline(text.left - 2, text.top - 2, text.right + 3, text.bottom + 3);
    }
    for (TMoveableMapObject* object : {static_cast<TMoveableMapObject*>(box), static_cast<TMoveableMapObject*>(edgeBox),
                                       static_cast<TMoveableMapObject*>(label)})
        object->SetSelected(true);
    Project->RedrawMap();
    EXPECT_TRUE(MapBitsAgree(Project->MapBitmap, expected)) << "the whole map";
    // Guards against an empty success: the images would also agree if both had left the clear
    // pixels clear.
    EXPECT_NE(Project->MapBitmap.pixel(boxRect.left - 1, boxRect.top - 1), 0u);

    // Repaints clipped round an outline, across one, and inside a box draw the same pixels.
    const TRect text = label->GetTextRect();
    const std::array<TRect, 4> clips{{
        TRect{boxRect.left - 10, boxRect.top - 10, boxRect.right + 10, boxRect.bottom + 10},
        TRect{boxRect.left + 3, boxRect.top - 5, boxRect.right + 5, boxRect.bottom - 2},
        TRect{text.left - 1, text.top - 1, text.right, text.bottom},
        TRect{0, 290, 40, 340},
    }};
    for (const TRect& clip : clips) {
        // Inverting twice restores the old colour, so a repaint has to draw what lies under the
        // outline again inside the clip and then invert it once. Inverting over the pixels already
        // there would wipe the outline out.
        Project->RepaintRect(clip);
        EXPECT_TRUE(MapBitsAgree(Project->MapBitmap, expected))
            << "(" << clip.left << ", " << clip.top << ")-(" << clip.right << ", " << clip.bottom << ")";
    }
}

TEST_F(TMapCanvasTest, WindowMarksInvertTheShownMapAndVanishWhenDrawnTwice)
{
    new TBackdrop(Project.get());
    Project->SetZoom(2.0f);
    const QImage plain = Project->ComposeScreen();
    // At zoom 2 the control is 1600 by 1200, so the composed image is the part in view and not the
    // whole control.
    ASSERT_EQ(plain.size(), QSize(780, 580)) << "the visible part of the control";
    EXPECT_EQ(plain.pixel(203, 203), ProbeGreen) << "control pixel (203, 203) shows map pixel (101, 101)";
    // The first pass inverts the outline, the second inverts it back. The marks must therefore
    // outlive ComposeScreen, which is called in between.
    for (int pass = 0; pass < 2; ++pass) {
        TCanvas* window = Project->WindowCanvas();
        ASSERT_NE(window, nullptr);
        window->SetPenMode(TPenMode::Not);
        window->SetPen(Qt::black);
        window->SetBrushClear();
        window->Rectangle(100, 100, 140, 120);
        const QImage shown = Project->ComposeScreen();
        // The mask flips red, green and blue and leaves alpha alone: (0, 200, 0) would become
        // (255, 55, 255).
        const QRgb expected = pass == 0 ? (plain.pixel(100, 101) ^ 0x00FFFFFFu) : plain.pixel(100, 101);
        EXPECT_EQ(shown.pixel(100, 101), expected) << pass;
        // The opposite corner of the rectangle: with right 140 and bottom 120 exclusive, its last
        // pixel is (139, 119).
        EXPECT_EQ(shown.pixel(139, 119), pass == 0 ? (plain.pixel(139, 119) ^ 0x00FFFFFFu) : plain.pixel(139, 119));
        EXPECT_EQ(shown.pixel(120, 110), plain.pixel(120, 110)) << "the inside is left alone";
    }
    // A redraw puts the outlines into the bitmap and clears the marks.
    TCanvas* window = Project->WindowCanvas();
    window->SetPenMode(TPenMode::Not);
    window->Line(0, 1, 50, 1);
    // The line is drawn once and not taken back, so it is the redraw that must remove it.
    Project->RedrawMap();
    EXPECT_EQ(Project->ComposeScreen().pixel(10, 1), plain.pixel(10, 1));
}

TEST_F(TMapCanvasTest, MapImagesAreWrittenWithTheirSizesAndText)
{
    new TBackdrop(Project.get());
    TTestObject* chosen = new TTestObject(Project.get(), TPoint{50, 50});
    chosen->SetSelected(true);

    const std::string whole = Path("whole.jpg");
    // The second argument chooses between the whole map, 800 by 600, and the part in view, 780 by
    // 580, as in the next image.
    ASSERT_TRUE(Project->SaveMapImageJpeg(whole, true, 10, false, {}, 90, false));
    EXPECT_FALSE(chosen->Selected) << "no selection marks in the image";
    EXPECT_EQ(ReadJpegFile(whole).size(), QSize(800, 600));

    const std::string visible = Path("visible.jpg");
    ASSERT_TRUE(Project->SaveMapImageJpeg(visible, false, 10, true, {"a", "b"}, 50, true));
    // JPEG changes colours a little, so these files are checked for size and coding; the pixels
    // are checked in the bitmap file below.
    EXPECT_EQ(ReadJpegFile(visible).size(), QSize(780, 580));
    EXPECT_TRUE(IsProgressiveJpeg(visible));

    vortisan::test::EnsureGuiApp();
    const std::string bitmap = Path("visible.bmp");
    // The empty middle line must not upset the placing of the last one, which is measured from the
    // lower edge.
    ASSERT_TRUE(Project->SaveMapImageBitmap(bitmap, 10, true, {"Run 3", "", "12:00"}));
    const QImage image(QString::fromStdString(bitmap));
    ASSERT_EQ(image.size(), QSize(780, 580));
    // The last line's white cell ends 5 pixels above the lower edge; the map shows below it.
    EXPECT_EQ(image.pixel(11, 580 - 5), ProbeGreen);
    bool white = false;
    // Row 574 is the last of the white cell. Strokes of the text may cover some of its pixels, so
    // one white pixel among ten is enough.
    for (int x = 10; x < 20; ++x)
        white = white || image.pixel(x, 580 - 6) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    EXPECT_NE(image.pixel(9, 580 - 6), qRgb(255, 255, 255)) << "the text starts at x = 10";

    // A file that cannot be written is reported by the return value, not by an exception.
    EXPECT_FALSE(Project->SaveMapImageJpeg(Path("no/such/folder/x.jpg"), true, 0, false, {}, 90, false));
}

// Without a window (a batch run) a redraw only marks the map out of date: the map is painted when a
// step reads or draws on its pixels, once, and then holds what a shown map holds; a map image written
// then shows the map.
class TUnshownMapView : public HeadlessShellView
{
public:
    bool ShowsMap() const override { return false; }
};

TEST_F(TMapCanvasTest, WithoutAWindowTheMapIsPaintedWhenItsPixelsAreNeeded)
{
    new TBackdrop(Project.get());
    Project->RedrawMap();
    const QImage shown = Project->MapBitmap.copy();
    ASSERT_EQ(shown.pixel(401, 401), ProbeGreen);

    TUnshownMapView unshown;
    // Declared after the view it refers to, so the scope ends before that view is destroyed.
    ShellViewScope scope(unshown);
    // Starts from a new bitmap, so that the comparison cannot succeed on pixels left from the
    // shown drawing.
    ASSERT_TRUE(Project->MakeMapBitmap());
    Project->RedrawMap();
    EXPECT_TRUE(Project->PaintedMap() == shown) << "the same pixels as the shown map";
    // Painted once: what a step draws on it stays until the next redraw.
    Project->PaintedMap().setPixel(401, 401, qRgb(255, 0, 0));
    // The red pixel was set through the returned reference. Reading the map again must hand out
    // the same image and not paint it anew.
    EXPECT_EQ(Project->PaintedMap().pixel(401, 401), qRgb(255, 0, 0));
    // Marks the map out of date again; the next read paints it and the red pixel is gone.
    Project->RedrawMap();
    EXPECT_EQ(Project->PaintedMap().pixel(401, 401), ProbeGreen);

    vortisan::test::EnsureGuiApp();
    ASSERT_TRUE(Project->MakeMapBitmap());
    // Nothing reads the map between this redraw and the saving, so the saving itself has to get it
    // painted.
    Project->RedrawMap();
    const std::string bitmap = Path("unshown.bmp");
    ASSERT_TRUE(Project->SaveMapImageBitmap(bitmap, 10, true, {}));
    const QImage image(QString::fromStdString(bitmap));
    ASSERT_EQ(image.size(), QSize(780, 580));
    EXPECT_EQ(image.pixel(401, 401), ProbeGreen);
    EXPECT_EQ(image.pixel(400, 400), qRgb(192, 192, 192)) << "a grid dot";
}

TEST_F(TMapCanvasTest, DrawingColoursAndTheMapColour)
{
    EXPECT_EQ(Project->GetDrawingColor(0), QColor(128, 128, 0));
    EXPECT_EQ(Project->GetDrawingColor(9), QColor(255, 0, 255));
    EXPECT_EQ(Project->GetDrawingColor(10), QColor(255, 255, 208));
    // Number 10 is the map's own colour. Choosing a colour equal to it gives mode 2, while the
    // dark green below gives mode 0.
    Project->SetDrawingColor(QColor(255, 255, 208));
    EXPECT_EQ(Project->ColorMode, 2);
    Project->SetDrawingColor(QColor(0, 128, 0));
    EXPECT_EQ(Project->ColorMode, 0);
    // The message carries the colour as a Windows COLORREF, red in the lowest byte: 0x00C0B0A0 is
    // red A0, green B0, blue C0.
    Project->SendMessage(WM_USER_SET_MAP_COLOR, 0, 0x00C0B0A0);
    EXPECT_EQ(Project->GetDrawingColor(10), QColor(0xA0, 0xB0, 0xC0));
}

TEST_F(TMapCanvasTest, ACategoryIsShownWhenAnObjectNeedsIt)
{
    TTestObject* cable = new TTestObject(Project.get(), TPoint{10, 10}, "Cable", 15);
    // Hidden first, so that being shown afterwards can only come from the category switch.
    cable->SetShown(false);
    Project->SetCategoryVisible(cable, true);
    EXPECT_TRUE(View.IsMenuItemChecked("VDCMI"));
    EXPECT_TRUE(cable->Shown) << "the layer was shown";
    EXPECT_TRUE(Project->CategoryVisible[3]);
    // Already in the wanted state: nothing is clicked.
    const std::size_t clicks = View.Clicks.size();
    // Switching works by clicking the View menu item, and a click toggles it. A needless click
    // would hide the layer again, so the number of clicks must stay the same.
    Project->SetCategoryVisible(cable, true);
    EXPECT_EQ(View.Clicks.size(), clicks);
    // A layer without a View item changes nothing.
    TTestObject* other = new TTestObject(Project.get(), TPoint{10, 10}, "Other", 11);
    Project->SetCategoryVisible(other, false);
    EXPECT_EQ(View.Clicks.size(), clicks);
}

} // namespace
