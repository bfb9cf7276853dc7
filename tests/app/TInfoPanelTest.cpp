// The information panel over the map, offscreen: what a query shows, the panel's size and place, its
// close box, title bar and lines under the mouse, the colours of the line styles as drawn, and an object
// that goes while the panel shows it.
#include "ToolWindowFixtures.h"

#include "controls/ScreenCursors.h"
#include "controls/TInfoPanel.h"
#include "mapobjects/TMapTool.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QThread>

#include <clocale>
#include <cstdlib>

using namespace vortisan::test;

namespace {

class TInfoPanelTest : public ToolWindowFixture
{
protected:
    TInfoPanel& Panel() const
    {
        auto* panel = Form->findChild<TInfoPanel*>(QStringLiteral("InfoPanel"));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    QWidget* PaintBox() const { return Panel().findChild<QWidget*>(QStringLiteral("InfoPaintBox")); }
    // The map's visible part in the panel's parent.
    QRect MapArea() const
    {
        const QWidget* viewport = Form->findChild<QScrollArea*>(QStringLiteral("ProjectScrollBox"))->viewport();
        return QRect(viewport->mapTo(Panel().parentWidget(), QPoint(0, 0)), viewport->size());
    }
    // A box with a title line and two plain lines, shown in the panel at its own position.
    TSummaryBox* ShowBox(TPoint at = {300, 200})
    {
        auto* box = new TSummaryBox(&Project(), at, "Mast");
        box->Lines = {
            {" Mast:", TInfoPanel::Title}, {" Height 10 m", TInfoPanel::Plain}, {" Speed 3.2 m/s", TInfoPanel::Plain}};
        box->ShowInInfoPanel(at);
        Settle();
        return box;
    }
    // The number of pixels of exactly this colour in the rows of line `line` of the drawn panel.
    int PixelsInLine(const QImage& image, int line, const QColor& colour) const
    {
        const int h = Panel().LineHeight();
        int count = 0;
        for (int y = line * h + 2; y < std::min(image.height() - 1, (line + 1) * h + 2); ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                count += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return count;
    }
};

TEST_F(TInfoPanelTest, AQueryOnTheMapShowsTheObjectsNameAsItsTitleLine)
{
    TBoxObject* box = Box({300, 200}, "Mast");
    Settle();
    Click("QuerySB");
    ASSERT_EQ(Project().MapTool, ToolCode(TMapTool::ObjectInfo));
    Mouse(&View(), QEvent::MouseMove, QPoint(300, 200), Qt::NoButton, Qt::NoButton);
    Click(&View(), QPoint(300, 200));
    Settle();

    ASSERT_TRUE(Panel().isVisible());
    EXPECT_EQ(Panel().ShownObject(), box);
    EXPECT_TRUE(Panel().HasTitle());
    EXPECT_TRUE(Panel().LineText(0).startsWith(QStringLiteral(" Mast"))) << Panel().LineText(0).toStdString();
    // The title bar is dark blue across the panel, with the name in white on it.
    const QImage image = Panel().grab().toImage();
    EXPECT_EQ(QColor(image.pixel(Panel().width() / 2, 1)), TInfoPanel::TitleColor);
    EXPECT_GT(PixelsInLine(image, 0, Qt::white), 10);
    // The close box sits at the title's right end: red inside a white frame.
    const int h = Panel().LineHeight();
    EXPECT_EQ(QColor(image.pixel(Panel().width() - h + 1, h / 2)), QColor(Qt::red));

    // Another tool hides the panel.
    Click("PointerSB");
    EXPECT_FALSE(Panel().isVisible());
}

TEST_F(TInfoPanelTest, AnEmptyPanelIs21By20AndLinesSetItsSize)
{
    // Width: at least 16 for the text, plus 5; height: 20 without lines.
    QWidget owner;
    TInfoPanel own(&owner);
    EXPECT_EQ(own.size(), QSize(21, 20));
    EXPECT_TRUE(own.isHidden()) << "a panel starts hidden";

    ShowBox();
    const QFontMetrics metrics(Panel().font());
    const int widest = std::max({metrics.horizontalAdvance(QStringLiteral(" Mast:")),
                                 metrics.horizontalAdvance(QStringLiteral(" Height 10 m")),
                                 metrics.horizontalAdvance(QStringLiteral(" Speed 3.2 m/s"))});
    EXPECT_EQ(Panel().size(), QSize(widest + 5, 3 * metrics.height() + 6));
    Panel().ClearLines();
    EXPECT_EQ(Panel().size(), QSize(21, 20));
}

TEST_F(TInfoPanelTest, APanelNearAnEdgeOfTheMapStaysTwoPixelsInside)
{
    TSummaryBox* box = ShowBox();
    const QRect area = MapArea();
    const QSize size = Panel().size();
    struct TCase
    {
        const char* Edge;
        QPoint At; // in map control pixels (the map is not scrolled)
        QPoint Corner; // the panel's corner in its parent
    };
    const int centreX = area.width() / 2;
    const int centreY = area.height() / 2;
    const TCase cases[] = {
        {"right",
         {area.width() - 1, centreY},
         {area.right() - 2 - size.width() + 1, area.top() + centreY - size.height() / 2}},
        {"left", {0, centreY}, {area.left() + 2, area.top() + centreY - size.height() / 2}},
        {"bottom",
         {centreX, area.height() - 1},
         {area.left() + centreX - size.width() / 2, area.bottom() - 2 - size.height() + 1}},
        {"top", {centreX, 0}, {area.left() + centreX - size.width() / 2, area.top() + 2}},
    };
    for (const TCase& c : cases) {
        Form->ShowObjectInfo(box, c.At.x(), c.At.y());
        EXPECT_EQ(Panel().pos(), c.Corner) << c.Edge;
    }
    // The right edge: the panel's last column is the third from the map area's last one.
    Form->ShowObjectInfo(box, area.width() - 1, centreY);
    EXPECT_EQ(Panel().geometry().right(), area.right() - 2);
}

TEST_F(TInfoPanelTest, TheCloseBoxAndTheLowerLinesHideItAndTheTitleBarDragsIt)
{
    TSummaryBox* box = ShowBox();
    const int h = Panel().LineHeight();
    const int w = Panel().width();
    // The lines show the program's thin X, which closes; the title bar the move cursor.
    Mouse(PaintBox(), QEvent::MouseMove, QPoint(5, 2 * h + h / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(PaintBox()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(PaintBox()->cursor().hotSpot(), QPoint(15, 15));
    EXPECT_EQ(PaintBox()->cursor().pixmap().toImage(), ScreenCursor(18).pixmap().toImage()) << "XCURSOR";
    Mouse(PaintBox(), QEvent::MouseMove, QPoint(6, h / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(PaintBox()->cursor().shape(), Qt::SizeAllCursor);
    Click(PaintBox(), QPoint(w - h / 2, h / 2));
    EXPECT_TRUE(Panel().isHidden()) << "the close box";

    box->ShowInInfoPanel({300, 200});
    Click(PaintBox(), QPoint(5, 2 * h + h / 2));
    EXPECT_TRUE(Panel().isHidden()) << "a line below the title";

    box->ShowInInfoPanel({300, 200});
    const QPoint before = Panel().pos();
    Drag(PaintBox(), QPoint(6, h / 2), QPoint(6 + 40, h / 2 + 25));
    EXPECT_FALSE(Panel().isHidden());
    EXPECT_EQ(Panel().pos(), before + QPoint(40, 25));
    // A refresh keeps the place the panel was dragged to and takes the new lines.
    box->Lines.push_back({" Direction 270 deg", TInfoPanel::Plain});
    Form->UpdateInfo();
    EXPECT_EQ(Panel().pos(), before + QPoint(40, 25));
    EXPECT_EQ(Panel().LineCount(), 4);
}

TEST_F(TInfoPanelTest, EachLineStyleDrawsInItsColour)
{
    auto* box = new TSummaryBox(&Project(), {300, 200}, "Colours");
    box->Lines = {{" Colours:", TInfoPanel::Title},
                  {" Plain line", TInfoPanel::Plain},
                  {" Blue line", TInfoPanel::Blue},
                  {" Red line", TInfoPanel::Red},
                  {" Green line", TInfoPanel::Green}};
    box->ShowInInfoPanel({300, 200});
    Settle();
    const QImage image = Panel().grab().toImage();
    const QColor text = Panel().palette().color(QPalette::WindowText);
    struct TCase
    {
        int Line;
        QColor Colour;
    };
    const TCase cases[] = {
        {0, Qt::white}, {1, text}, {2, TInfoPanel::BlueColor}, {3, TInfoPanel::RedColor}, {4, TInfoPanel::GreenColor}};
    const QColor styled[] = {text, TInfoPanel::BlueColor, TInfoPanel::RedColor, TInfoPanel::GreenColor};
    for (const TCase& c : cases) {
        EXPECT_GT(PixelsInLine(image, c.Line, c.Colour), 10) << "line " << c.Line;
        if (c.Line == 0)
            continue; // the title shares its row with the close box
        for (const QColor& other : styled) {
            if (other != c.Colour) {
                EXPECT_EQ(PixelsInLine(image, c.Line, other), 0)
                    << "line " << c.Line << " has " << other.name().toStdString();
            }
        }
    }
    EXPECT_EQ(QColor(image.pixel(2, Panel().LineHeight() + 1)), TInfoPanel::TitleColor)
        << "the band reaches 2 px below the title";
}

TEST_F(TInfoPanelTest, AnObjectDeletedWhileShownLeavesNoPanelBehind)
{
    TSummaryBox* box = ShowBox();
    ASSERT_TRUE(Panel().isVisible());
    Panel().hide();
    // Hidden, the panel still follows its object...
    EXPECT_EQ(Panel().ShownObject(), box);
    Project().DeleteObject(box, true);
    // ...until the object goes: then it lets go of it, hidden and empty.
    EXPECT_EQ(Panel().ShownObject(), nullptr);
    EXPECT_TRUE(Panel().isHidden());
    EXPECT_EQ(Panel().LineCount(), 0);
    EXPECT_EQ(Form->InfoPanelObject(), nullptr);
    // A refresh asks no freed object for its lines.
    Form->UpdateInfo();
    EXPECT_EQ(Panel().LineCount(), 0);
}

} // namespace

// ---- A look at the real windows ---------------------------------------------------------------------------

// Run by hand on a display (a virtual one will do) and take a screenshot while it holds the windows:
//   screenshot out.png 6 env VORTISAN_SCREEN_HOLD=10 vortisan_ui_tests --gtest_also_run_disabled_tests
//       --gtest_filter='TInfoPanelScreenTest.*'      (one command line)
// A tower stands on the map with a few boxes and a cable; the query tool shows the tower's panel, and
// the object list lists them all. With VORTISAN_SCREEN_ALL set, the magnifying glass and the overview
// open too.
namespace {

// A lattice mast standing on its position, with the lines a tower of anemometers would show.
class TTowerLook : public TSummaryBox
{
public:
    TTowerLook(TProject* project, TPoint at) : TSummaryBox(project, at, "Tower 1")
    {
        Lines = {{" Tower 1:", TInfoPanel::Title},
                 {" Height: 10.0 m", TInfoPanel::Plain},
                 {" Wind speed (2.0 m): 3.21 m/s", TInfoPanel::Blue},
                 {" Wind speed (10.0 m): 4.87 m/s", TInfoPanel::Blue},
                 {" Wind direction: 268.5 deg", TInfoPanel::Blue},
                 {" Temperature (2.0 m): 18.40 C", TInfoPanel::Plain},
                 {" Calculated u*: 0.284 m/s", TInfoPanel::Green},
                 {" Sonic 1: no data", TInfoPanel::Red}};
    }
    void Draw(QPainter* painter) override
    {
        if (painter == nullptr)
            return;
        const TPoint at = GetPosition();
        painter->save();
        painter->setPen(QPen(QColor(60, 60, 60), 1));
        const QPoint foot(at.x, at.y + 10);
        const QPoint top(at.x, at.y - 40);
        painter->drawLine(foot + QPoint(-6, 0), top + QPoint(-1, 0));
        painter->drawLine(foot + QPoint(6, 0), top + QPoint(1, 0));
        for (int y = 0; y < 50; y += 8) {
            const int half = 6 - y * 5 / 50;
            painter->drawLine(foot + QPoint(-half, -y), foot + QPoint(half, -y - 8));
            painter->drawLine(foot + QPoint(half, -y), foot + QPoint(-half, -y - 8));
        }
        painter->setPen(QPen(Qt::black, 2));
        painter->drawLine(top + QPoint(-9, 0), top + QPoint(9, 0));
        painter->setBrush(QColor(0, 90, 200));
        painter->drawEllipse(top + QPoint(-10, -2), 3, 3);
        painter->drawEllipse(top + QPoint(10, -2), 3, 3);
        painter->restore();
    }
};

class TInfoPanelScreenTest : public ToolWindowFixture
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        ToolWindowFixture::SetUp();
    }
    void Hold(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            Project().ProcessMessages();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }
};

TEST_F(TInfoPanelScreenTest, DISABLED_ThePanelOverATowerAndTheObjectList)
{
    Form->resize(1200, 800);
    Hold(300);
    auto* tower = new TTowerLook(&Project(), {420, 260});
    TBoxObject* logger = Box({640, 420}, "Data logger");
    Box({250, 380}, "anemometer 2");
    Box({760, 200}, "Sonic 1");
    ASSERT_TRUE(tower->GetDataBus().GetChannel(1)->ConnectTo(logger->GetDataBus().GetChannel(0)));
    Trigger("VOLMI");
    Project().RedrawMap();
    Project().PaintToScreen();
    Hold(300);
    Click("QuerySB");
    Mouse(&View(), QEvent::MouseMove, QPoint(420, 260), Qt::NoButton, Qt::NoButton);
    Click(&View(), QPoint(420, 260));
    if (std::getenv("VORTISAN_SCREEN_ALL") != nullptr) {
        // The magnifying glass over the tower's top (under the panel), and the overview.
        Trigger("VMMI");
        Trigger("VPOFMI");
        Hold(300);
        Mouse(&View(), QEvent::MouseMove, QPoint(410, 218), Qt::NoButton, Qt::NoButton);
    }
    Hold(ScreenHoldMilliseconds());
}

} // namespace
