// The north indicator: identity, the angle and its threshold, turning points about the centre, the
// disc hit test, staying inside a shrunk map, the summary, the drawn rose at a few pixels, the list
// icon, its region, and save and open.
#include "mapobjects/TCompass.h"

#include "MapObjectFixtures.h"
#include "RecordRoundTrip.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vortisan::test::ProjectFixture;

class TCompassTest : public ProjectFixture
{
protected:
    TCompass& Compass() { return *Project->Compass; }
    QImage Drawn(TPoint at, double angle)
    {
        Compass().SetPosition(at.x, at.y);
        Compass().SetAngle(angle);
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Compass().Draw(&painter);
        return image;
    }
};

TEST_F(TCompassTest, ANewCompassPointsNorth)
{
    TCompass& compass = Compass();
    EXPECT_EQ(compass.Kind, 10);
    EXPECT_EQ(compass.Layer, 10);
    EXPECT_FALSE(compass.Deletable);
    EXPECT_TRUE(compass.InClipRegion);
    EXPECT_EQ(compass.Name, "North Indicator");
    EXPECT_EQ(compass.Position, (TPoint{8, 18}));
    EXPECT_EQ(compass.Width, 51);
    EXPECT_EQ(compass.Height, 51);
    EXPECT_EQ(compass.Angle, 0.0);
    EXPECT_EQ(compass.CosAngle, 1.0);
    EXPECT_EQ(compass.SinAngle, 0.0);
}

TEST_F(TCompassTest, TheAngleChangesOnlyBeyondItsThreshold)
{
    TCompass& compass = Compass();
    compass.ClearChangeSet();
    compass.SetAngle(5e-9);
    EXPECT_EQ(compass.Angle, 0.0);
    EXPECT_FALSE(compass.ChangeCodes.Has(TCompass::AngleChanged));
    compass.SetAngle(Pi / 2);
    EXPECT_EQ(compass.Angle, Pi / 2);
    EXPECT_NEAR(compass.SinAngle, 1.0, 1e-15);
    EXPECT_NEAR(compass.CosAngle, 0.0, 1e-15);
    EXPECT_TRUE(compass.ChangeCodes.Has(TCompass::AngleChanged));
}

TEST_F(TCompassTest, PointsTurnClockwiseAboutTheCentre)
{
    TCompass& compass = Compass(); // at (8, 18): centre (33, 43)
    compass.SetAngle(Pi / 2);
    EXPECT_EQ(compass.RotateAboutCentre(TPoint{33, 18}), (TPoint{58, 43})) << "north turns to east";
    EXPECT_EQ(compass.RotateAboutCentre(TPoint{58, 43}), (TPoint{33, 68})) << "east turns to south";
    compass.SetAngle(Pi / 4);
    // (0, -10) from the centre turns to (7.07, -7.07), rounded half away from zero.
    EXPECT_EQ(compass.RotateAboutCentre(TPoint{33, 33}), (TPoint{40, 36}));
}

TEST_F(TCompassTest, ItIsHitOnItsDiscAndKeptInsideAShrunkMap)
{
    TCompass& compass = Compass();
    const TPoint p = compass.Position;
    EXPECT_TRUE(compass.HitTest(p.x + 25, p.y + 25));
    EXPECT_TRUE(compass.HitTest(p.x + 25, p.y + 1));
    EXPECT_FALSE(compass.HitTest(p.x, p.y)) << "a corner of the square";
    compass.SetSelected(true);
    EXPECT_TRUE(compass.HitTest(p.x, p.y)) << "selected: the whole square";

    compass.SetPosition(780, 100);
    compass.CanvasResized(0, 0);
    EXPECT_EQ(compass.Position, (TPoint{Project->MapWidth - 52, 100}));
}

TEST_F(TCompassTest, ItIsHitOnlyWithinTheDiscHoweverFarThePointerIs)
{
    // The disc is the circle of radius 25 about the centre of the 50 x 50 icon: a point counts when
    // dx^2 + dy^2 < 625. The far points are a file's compass at the bound of stored positions and the
    // far corner of the largest map, or the opposite bound: their squares pass the range of an int.
    struct TCase
    {
        TPoint Position;
        TPoint Pointer;
        bool Hit;
    };
    const TCase cases[] = {
        {{100, 100}, {149, 125}, true}, // dx 24
        {{100, 100}, {150, 125}, false}, // dx 25: 625
        {{100, 100}, {101, 125}, true}, // dx -24
        {{100, 100}, {100, 125}, false}, // dx -25
        {{100, 100}, {140, 145}, false}, // 15^2 + 20^2 = 625
        {{100, 100}, {140, 144}, true}, // 15^2 + 19^2 = 586
        {{-24000, -24000}, {11999, 11999}, false}, // dx = dy = 35974
        {{-24000, -24000}, {24000, 24000}, false}, // dx = dy = 47975
        {{24000, 24000}, {-24000, -24000}, false},
        {{-24000, -24000}, {-23975, -23975}, true}, // the centre
    };
    TCompass& compass = Compass();
    for (const TCase& c : cases) {
        compass.Position = c.Position;
        EXPECT_EQ(compass.HitTest(c.Pointer.x, c.Pointer.y), c.Hit)
            << c.Position.x << "," << c.Position.y << " / " << c.Pointer.x << "," << c.Pointer.y;
    }
}

TEST_F(TCompassTest, TheSummaryGivesTheAngleInDegrees)
{
    Compass().SetAngle(Pi / 2);
    TStringList list;
    Compass().WriteSummary(list);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Text(0), " North Indicator: ");
    EXPECT_EQ(list[0].Tag, HeadingLineTag);
    EXPECT_EQ(list.Text(1), " Angle (degrees): 90.0");
    EXPECT_EQ(list[1].Tag, PlainLineTag);
}

TEST_F(TCompassTest, TheRoseIsDrawnTurnedByTheAngle)
{
    const QRgb white = qRgb(255, 255, 255), silver = qRgb(192, 192, 192), blue = qRgb(0, 0, 255),
               navy = qRgb(0, 0, 128), aqua = qRgb(0, 255, 255), black = qRgb(0, 0, 0);
    // At (100, 100) the centre is (125, 125); the north point at (125, 100).
    QImage image = Drawn(TPoint{100, 100}, 0.0);
    EXPECT_EQ(image.pixel(123, 112), white); // light half of the north point
    EXPECT_EQ(image.pixel(127, 112), navy); // dark half
    EXPECT_EQ(image.pixel(127, 138), silver); // light half of the south point
    EXPECT_EQ(image.pixel(123, 138), blue); // dark half
    EXPECT_EQ(image.pixel(110, 110), aqua); // the disc between the points
    EXPECT_EQ(image.pixel(101, 101), white); // outside the disc
    EXPECT_EQ(image.pixel(122, 91), black) << "the letter N stands above the rose";

    image = Drawn(TPoint{100, 100}, Pi);
    EXPECT_EQ(image.pixel(127, 138), white) << "a half turn puts the north point at the bottom";
    EXPECT_EQ(image.pixel(123, 138), navy);
    EXPECT_EQ(image.pixel(128, 159), black) << "and the letter below it";
    EXPECT_EQ(image.pixel(122, 91), white);
}

TEST_F(TCompassTest, IconAndRegion)
{
    const QImage& icon = TCompass::Icon();
    ASSERT_FALSE(icon.isNull());
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Compass().DrawIcon(&painter, TRect{0, 0, 20, 20});
    }
    EXPECT_EQ(image.pixel(1 + icon.width() / 2, 1 + icon.height() / 2),
              icon.pixel(icon.width() / 2, icon.height() / 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

    const QRegion region = Compass().CreateRegion();
    const TPoint p = Compass().Position;
    EXPECT_TRUE(region.contains(QPoint(p.x + 25, p.y + 25)));
    EXPECT_FALSE(region.contains(QPoint(p.x + 1, p.y + 1)));
}

TEST_F(TCompassTest, SurvivesSaveAndOpen)
{
    Compass().SetAngle(0.3);
    Compass().SetPosition(120, 140);
    bool loadOK = false;
    TCompass* back = vortisan::test::RoundTrip<TCompass>(Project.get(), Compass(), loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(Project->Compass, back) << "the compass read is the project's compass";
    EXPECT_EQ(back->Angle, 0.3);
    EXPECT_EQ(back->CosAngle, std::cos(0.3));
    EXPECT_EQ(back->SinAngle, std::sin(0.3));
    EXPECT_EQ(back->Position, (TPoint{120, 140}));
    EXPECT_EQ(back->Name, "North Indicator");
    EXPECT_FALSE(back->Deletable);
    EXPECT_TRUE(back->InClipRegion);
}

} // namespace
