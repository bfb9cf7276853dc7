// Drawing and dragging of data cables: the grey cable with its core coloured by the sending channel's
// mode, the end squares, segments dragged inside the map, the whole cable moving with its objects, the
// list icon on the map colour, and a hidden cable showing itself when selected.
#include "mapobjects/TConnector.h"

#include "MapObjectFixtures.h"
#include "mapobjects/TDataBus.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

const QRgb Grey = qRgb(128, 128, 128);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Aqua = qRgb(0, 255, 255);

class TConnectorDrawingTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        A = new TTestObject(Project.get(), TPoint{100, 100});
        B = new TTestObject(Project.get(), TPoint{300, 200});
    }
    // Each call paints on a fresh white 400 by 300 image, so a pixel that is still white proves
    // that the cable did not touch it, and an earlier drawing cannot show up in a later check.
    QImage Drawn(TConnector& cable)
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cable.Draw(&painter);
        return image;
    }
    // Packs the point into LParam the way window messages carry it; the left button counts as held
    // unless the caller passes other buttons.
    static TMessage Mouse(unsigned msg, TPoint at, intptr_t buttons = MK_LBUTTON)
    {
        TMessage message;
        message.Msg = msg;
        message.WParam = buttons;
        message.LParam = MakeLParam(at.x, at.y);
        return message;
    }
    TTestObject* A = nullptr;
    TTestObject* B = nullptr;
};

TEST_F(TConnectorDrawingTest, TheCoreColourFollowsTheSendingChannelsMode)
{
    // From an output channel (mode 2): a lime core.
    TConnector* cable = CreateConnector(Project.get(), A->GetChannel(1), B->GetChannel(0));
    ASSERT_NE(cable, nullptr);
    // The pixel checks below rest on this path: down from A at x 100 to y 215, which is 15 below
    // B's y of 200, then across to x 300.
    ASSERT_EQ(cable->Vertices[2], (TPoint{100, 215}));
    QImage image = Drawn(*cable);
    // From x 98 to 101 the pixels go white, grey, lime, grey: the cable is three pixels wide and
    // its core lies on the vertex's own x of 100.
    EXPECT_EQ(image.pixel(100, 150), Lime);
    EXPECT_EQ(image.pixel(99, 150), Grey);
    EXPECT_EQ(image.pixel(101, 150), Grey);
    EXPECT_EQ(image.pixel(98, 150), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(200, 215), Lime);
    EXPECT_EQ(image.pixel(200, 216), Grey);
    // Two pixels off A's centre in both directions lies beyond the three-pixel cable, so only the
    // square can have coloured it.
    EXPECT_EQ(image.pixel(102, 98), Grey) << "the end square";
    EXPECT_EQ(image.pixel(298, 202), Grey);

    // From an input channel (mode 0): an aqua core.
    TConnector* back = CreateConnector(Project.get(), B->GetChannel(0), A->GetChannel(0));
    ASSERT_NE(back, nullptr);
    image = Drawn(*back);
    EXPECT_EQ(image.pixel(300, 210), Aqua);

    // A cable read from a file has no channels until its links are resolved: nothing is drawn.
    TConnector loose(*cable);
    // The copy is probed at a pixel that the joined cable painted lime, so white means that its
    // run was left out.
    image = Drawn(loose);
    EXPECT_EQ(image.pixel(100, 150), qRgb(255, 255, 255));
}

TEST_F(TConnectorDrawingTest, ASelectedCablesSegmentsFollowThePointerInsideTheMap)
{
    TConnector* cable = CreateConnector(Project.get(), A->GetChannel(1), B->GetChannel(0));
    ASSERT_NE(cable, nullptr);
    cable->SetSelected(true);
    ASSERT_EQ(Project->GetSelectionCount(), 1);

    // One pixel below the run at y 215 still counts as a press on it; segment 2 is the stretch
    // from vertex 2 to vertex 3.
    TMessage press = Mouse(WM_LBUTTONDOWN, TPoint{200, 216});
    cable->OnButtonDown(press);
    EXPECT_EQ(cable->DragSegment, 2);
    TMessage move = Mouse(WM_MOUSEMOVE, TPoint{200, 0});
    cable->DragTo(move);
    EXPECT_EQ(cable->Vertices[2].y, 1) << "dragged to y 0, the run stops at 1";
    EXPECT_EQ(cable->Vertices[3].y, 1);
    EXPECT_TRUE(cable->HitTest(200, 1));

    // After the first drag the run lies at y 1, so segment 3 now goes from (300, 1) down to (300,
    // 200) and a press at y 100 falls on it.
    press = Mouse(WM_LBUTTONDOWN, TPoint{300, 100});
    cable->OnButtonDown(press);
    EXPECT_EQ(cable->DragSegment, 3);
    move = Mouse(WM_MOUSEMOVE, TPoint{5000, 50});
    cable->DragTo(move);
    EXPECT_EQ(cable->Vertices[3].x, Project->MapWidth - 1);
    EXPECT_EQ(cable->Vertices[4].x, Project->MapWidth - 1);

    // Segment 3 is still set from the last drag. A press off the cable has to reset it, or the
    // next DragTo would go on working on that segment.
    press = Mouse(WM_LBUTTONDOWN, TPoint{50, 50});
    cable->OnButtonDown(press);
    EXPECT_EQ(cable->DragSegment, TConnector::NoSegment);
    const auto before = cable->Vertices;
    cable->DragTo(move);
    EXPECT_EQ(cable->Vertices, before);
}

TEST_F(TConnectorDrawingTest, TheWholeCableMovesWithBothOfItsObjects)
{
    TConnector* cable = CreateConnector(Project.get(), A->GetChannel(1), B->GetChannel(0));
    ASSERT_NE(cable, nullptr);
    A->SetSelected(true);
    B->SetSelected(true);
    cable->SetSelected(true);
    const auto before = cable->Vertices;
    // The press fixes the anchor, and the drag adds the pointer's way from there to each vertex:
    // (110, 120) less (100, 100) gives (10, 20).
    TMessage press = Mouse(WM_LBUTTONDOWN, TPoint{100, 100});
    cable->CanvasMouseDown(press);
    EXPECT_EQ(cable->AnchorPosition, (TPoint{100, 100}));
    TMessage move = Mouse(WM_MOUSEMOVE, TPoint{110, 120});
    cable->DragTo(move);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(cable->Vertices[i], (TPoint{before[i].x + 10, before[i].y + 20})) << i;
    EXPECT_EQ(cable->Position, (TPoint{110, 120}));
    EXPECT_EQ(cable->AnchorPosition, (TPoint{110, 120}));

    // Outside the pointer tool nothing moves.
    Project->MapTool = 3;
    move = Mouse(WM_MOUSEMOVE, TPoint{150, 150});
    cable->DragTo(move);
    EXPECT_EQ(cable->Position, (TPoint{110, 120}));
}

TEST_F(TConnectorDrawingTest, TheIconStandsOnTheMapColour)
{
    TConnector* cable = CreateConnector(Project.get(), A->GetChannel(1), B->GetChannel(0));
    ASSERT_NE(cable, nullptr);
    // The icon rectangle leaves a black rim two pixels wide, which shows any painting outside it.
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    {
        QPainter painter(&icon);
        cable->DrawIcon(&painter, TRect{2, 2, 22, 22});
    }
    const QRgb mapColour = Project->MapColor.rgb();
    EXPECT_EQ(icon.pixel(3, 3), mapColour);
    EXPECT_EQ(icon.pixel(12, 12), mapColour) << "inside the cable's loop";
    EXPECT_EQ(icon.pixel(3, 21), mapColour);
    // The icon's core is aqua although this same cable, starting at an output channel, has a lime
    // core on the map.
    EXPECT_EQ(icon.pixel(6, 12), Aqua) << "the cable's core";
    EXPECT_EQ(icon.pixel(5, 12), Grey);
    EXPECT_EQ(icon.pixel(1, 1), qRgb(0, 0, 0)) << "nothing outside the icon";
}

TEST_F(TConnectorDrawingTest, AHiddenCableAskedToSelectShowsItselfAndItsCategory)
{
    TConnector* cable = CreateConnector(Project.get(), A->GetChannel(1), B->GetChannel(0));
    ASSERT_NE(cable, nullptr);
    cable->SetShown(false);
    TMessage select;
    select.Msg = WM_USER_SELECT_REQUEST;
    // WParam 1 asks for selection and LParam names the layer that is meant. Both have to fit: the
    // second request keeps the 1 but names layer 7, and the cable ends up deselected.
    select.WParam = 1;
    select.LParam = TConnector::ConnectorLayer;
    cable->OnSelectRequest(select);
    EXPECT_TRUE(cable->Shown);
    EXPECT_TRUE(cable->Selected);
    EXPECT_TRUE(View.IsMenuItemChecked("VDCMI"));
    select.LParam = 7; // another layer's request deselects it
    cable->OnSelectRequest(select);
    EXPECT_FALSE(cable->Selected);
}

} // namespace
