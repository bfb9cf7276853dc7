// Touchdown placement: the pixel of a touchdown for a wind direction and compass, the particle group, the
// scaled group values, the catalog's end, the upwind limit, the platform average, and results that do
// not depend on the thread count.
#include "dispersion/TouchdownPlacement.h"
#include "mapobjects/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using vortisan::test::Degree;

// A 1000 x 600 mask of the base colour with a source rectangle of colour A and one of colour B.
struct TMask
{
    static constexpr uint32_t Base = 0xFFFFFFD0u;
    static constexpr uint32_t A = 0xFF808000u;
    static constexpr uint32_t B = 0xFF008000u;
    static constexpr uint32_t Unlisted = 0xFF000080u;
    TMask() : Pixels(1000u * 600u, Base) {}
    void Fill(int left, int top, int right, int bottom, uint32_t color)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Pixels[static_cast<std::size_t>(y) * 1000u + static_cast<std::size_t>(x)] = color;
    }
    TSourceMaskView View() const
    {
        TSourceMaskView view;
        view.Pixels = Pixels.data();
        view.Width = 1000;
        view.Height = 600;
        view.Stride = 1000;
        view.BaseColor = Base;
        view.SourceColors = Colors;
        return view;
    }
    std::vector<uint32_t> Pixels;
    std::vector<uint32_t> Colors{A, B};
};

// theta = direction + compass + 1.5 pi at 1 m/px for a sensor at (500.3, 300.3):
// from 270 deg theta = pi: px = round(-x + 500.3 - 0.5), py = round(300.3 + y - 0.5)... (y sin, -y cos):
//   (100, 0) -> (round(399.8), round(299.8)) = (400, 300);
// from 0 deg theta = 1.5 pi, cos 0, sin -1: px = round(500.3 - y - 0.5), py = round(-x + 300.3 - 0.5):
//   (100, 0) -> (500, 200); (0, 10) -> (490, 300).
// A direction of 3 pi minus the compass and the extra 1.5 pi gives the same cos and sin as pi.
TEST(TouchdownPlacementTest, ATouchdownLandsOnThePixelOfTheWindAndCompass)
{
    struct Row
    {
        double direction, compass, x, y;
        int32_t px, py;
    };
    const Row rows[] = {
        {270 * Degree, 0.0, 100.0, 0.0, 400, 300},
        {0.0, 0.0, 100.0, 0.0, 500, 200},
        {0.0, 0.0, 0.0, 10.0, 490, 300},
        // theta = 3 pi: direction 1.5 pi with the 1.5 pi added.
        {1.5 * Pi, 0.0, 100.0, 0.0, 400, 300},
        // Turning the wind by a and the compass by -a changes nothing.
        {270 * Degree + 0.5, -0.5, 100.0, 0.0, 400, 300},
    };
    for (const Row& row : rows) {
        const TPlacementFrame frame = MakePlacementFrame(row.direction, row.compass, 1.0, 500.3, 300.3);
        const TPixel p = TouchdownPixel(frame, row.x, row.y);
        EXPECT_EQ(p.X, row.px) << row.direction << " " << row.x << " " << row.y;
        EXPECT_EQ(p.Y, row.py) << row.direction << " " << row.x << " " << row.y;
    }
    // Two metres per pixel halve the distances: (100, 0) from 270 deg is 50 px upwind.
    const TPixel half = TouchdownPixel(MakePlacementFrame(270 * Degree, 0.0, 2.0, 500.3, 300.3), 100.0, 0.0);
    EXPECT_EQ(half.X, 450);
    // A touchdown a light-year away stays off the map instead of wrapping around.
    const TPixel far = TouchdownPixel(MakePlacementFrame(0.0, 0.0, 1.0, 500.3, 300.3), 9.46e15, 0.0);
    EXPECT_LT(far.Y, 0);
}

// With N particles in G groups the particle of index i is in group (i - 1) G / N, never beyond G - 1:
// N = 50000, G = 10 makes groups of 5000 (1..5000 group 0, 5001 group 1, 50000 group 9); N = 7 does not
// divide into ten groups, index 7 is in group 6 x 10 / 7 = 8.
TEST(TouchdownPlacementTest, TheGroupFollowsTheParticleIndex)
{
    struct Row
    {
        int64_t index, n;
        int g, groups;
    };
    const Row rows[] = {{0, 50000, 0, 10},     {1, 50000, 0, 10},     {5000, 50000, 0, 10}, {5001, 50000, 1, 10},
                        {50000, 50000, 9, 10}, {60000, 50000, 9, 10}, {7, 7, 8, 10},        {3, 0, 0, 10}};
    for (const Row& row : rows)
        EXPECT_EQ(GroupOfParticle(row.index, row.n, row.groups), row.g) << row.index << " of " << row.n;
}

// One touchdown with w0 = 0.1 in group 0, N = 50000: (2 / (50000 / 10)) x 1 / 0.1 = 0.004, twice on one
// pixel 0.008 (w0 is a float32 in the catalog: 0.1f is 0.1 to 1.5 parts in 1e8). The pixel (400, 300) of the first
// row above lies in source A.
TEST(TouchdownPlacementTest, TouchdownsInASourceGiveTheScaledGroupValues)
{
    TMask mask;
    mask.Fill(390, 290, 410, 310, TMask::A);
    mask.Fill(0, 0, 100, 100, TMask::Unlisted);
    const TPlacementFrame frame = MakePlacementFrame(270 * Degree, 0.0, 1.0, 500.3, 300.3);
    const std::vector<TTouchdown> touchdowns = {
        {1, 100.0f, 0.0f, 0.1f}, // A, group 0
        {1, 100.0f, 0.0f, 0.1f}, // the same pixel again: counted again
        {45001, 105.0f, 2.0f, 0.5f}, // A, group 9: 0.0004 x 2
        {45002, 10.0f, 0.0f, 0.5f}, // base colour
        {45003, 450.0f, -250.0f, 0.5f} // a colour no source has
    };
    const TPlacementResult result = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 50000, 10, 1);
    ASSERT_EQ(result.Status, TPlacementStatus::Done);
    ASSERT_EQ(result.Sums.size(), 20u);
    EXPECT_NEAR(result.Sums[0 * 2 + 0], 0.008, 1e-9);
    const TPlacementResult single =
        PlaceTouchdownsOnMask(std::span(touchdowns).first(1), frame, mask.View(), 50000, 10, 1);
    EXPECT_NEAR(single.Sums[0], 0.004, 1e-9);
    EXPECT_NEAR(result.Sums[9 * 2 + 0], 0.0008, 1e-15);
    EXPECT_EQ(result.Sums[0 * 2 + 1], 0.0);
    EXPECT_EQ(result.Counted, 3);
    ASSERT_EQ(result.HitPixels.size(), 3u);
    EXPECT_EQ(result.HitPixels[0], 300u * 1000u + 400u);
    EXPECT_EQ(result.HitPixels[0], result.HitPixels[1]);
}

// The first touchdown on the mask whose particle index exceeds N ends the catalog; one off the mask does
// not. A catalog that starts beyond N gives nothing at all.
TEST(TouchdownPlacementTest, AParticleBeyondTheParticleNumberEndsTheCatalog)
{
    TMask mask;
    mask.Fill(0, 0, 1000, 600, TMask::A);
    const TPlacementFrame frame = MakePlacementFrame(270 * Degree, 0.0, 1.0, 500.3, 300.3);
    const std::vector<TTouchdown> touchdowns = {{5, 100.0f, 0.0f, 1.0f},
                                                {11, 5000.0f, 0.0f, 1.0f},
                                                {6, 100.0f, 0.0f, 1.0f},
                                                {12, 100.0f, 0.0f, 1.0f},
                                                {7, 100.0f, 0.0f, 1.0f}};
    const TPlacementResult result = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 10, 10, 1);
    EXPECT_EQ(result.Counted, 2);
    const TPlacementResult none =
        PlaceTouchdownsOnMask(std::span(touchdowns).subspan(3), frame, mask.View(), 10, 10, 1);
    EXPECT_EQ(none.Counted, 0);
    for (double v : none.Sums)
        EXPECT_EQ(v, 0.0);
}

// "As required": phi = direction + compass - pi/2; from 270 deg phi = pi, so the projection is -px and
// the limit of a shape whose corners reach x = 380 (379 moved outward) is -379: touchdowns with px < 379
// (further upwind than every shape) are skipped and do not end the catalog either.
TEST(TouchdownPlacementTest, TouchdownsUpwindOfEveryShapeAreSkipped)
{
    const std::vector<TPixel> corners = {{379, 289}, {411, 289}, {411, 311}, {379, 311}};
    EXPECT_DOUBLE_EQ(UpwindLimit(corners, -1.0, 0.0), -379.0);
    EXPECT_EQ(UpwindLimit({}, -1.0, 0.0), -1e20);
    TMask mask;
    mask.Fill(0, 0, 1000, 600, TMask::A);
    TPlacementFrame frame = MakePlacementFrame(270 * Degree, 0.0, 1.0, 500.3, 300.3);
    frame.LimitUpwind = true;
    frame.CosPhi = std::cos(Pi);
    frame.SinPhi = std::sin(Pi);
    frame.UpwindLimit = UpwindLimit(corners, frame.CosPhi, frame.SinPhi);
    const std::vector<TTouchdown> touchdowns = {
        {1, 100.0f, 0.0f, 1.0f}, // px 400: kept
        {2, 200.0f, 0.0f, 1.0f}, // px 300: upwind, skipped
        {99, 300.0f, 0.0f, 1.0f}, // px 200: skipped, so it does not end the catalog
        {3, 110.0f, 0.0f, 1.0f}}; // px 390: kept
    const TPlacementResult result = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 10, 10, 1);
    EXPECT_EQ(result.Counted, 2);
    frame.UpwindLimit = UpwindLimit({}, frame.CosPhi, frame.SinPhi);
    EXPECT_EQ(PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 10, 10, 1).Counted, 0)
        << "without a shape every touchdown is upwind";
}

// U0 = 2 and U1 = 4 m/s with sums 1.0 and 1.0: (1.0 + 1.0 x 2/4) / 2 = 0.75; a point in calm air enters
// with weight 1: (1.0 + 3.0) / 2 = 2.
TEST(TouchdownPlacementTest, ALinearPlatformAveragesItsPointsToTheWindAtTheFirst)
{
    std::vector<std::vector<double>> sums = {{1.0, 0.0}, {1.0, 0.0}};
    const double speeds[] = {2.0, 4.0};
    ASSERT_TRUE(AverageOverPlatform(sums, speeds));
    EXPECT_DOUBLE_EQ(sums[0][0], 0.75);
    std::vector<std::vector<double>> calm = {{1.0}, {3.0}};
    const double still[] = {2.0, 0.0};
    ASSERT_TRUE(AverageOverPlatform(calm, still));
    EXPECT_DOUBLE_EQ(calm[0][0], 2.0);
    EXPECT_FALSE(AverageOverPlatform(calm, std::span(still).first(1))) << "one speed per point";
}

TEST(TouchdownPlacementTest, TheThreadCountChangesNoResult)
{
    TMask mask;
    mask.Fill(0, 0, 500, 600, TMask::A);
    mask.Fill(500, 0, 1000, 300, TMask::B);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-600.0f, 600.0f);
    std::uniform_real_distribution<float> w0(0.01f, 3.0f);
    std::vector<TTouchdown> touchdowns;
    for (int i = 0; i < 200000; ++i)
        touchdowns.emplace_back(1 + i / 4, spread(random), spread(random), w0(random));
    // The end of the catalog lies in a later block than the first.
    touchdowns[150000].ParticleIndex = 50001;
    touchdowns[150000].X = touchdowns[150000].Y = 0.0f;
    const TPlacementFrame frame = MakePlacementFrame(1.0, 0.3, 0.7, 500.0, 300.0);
    const TPlacementResult one = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 50000, 10, 1);
    ASSERT_GT(one.Counted, 1000);
    for (int threads : {2, 3, 8}) {
        const TPlacementResult many = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 50000, 10, threads);
        EXPECT_EQ(many.Sums, one.Sums) << threads << " threads";
        EXPECT_EQ(many.HitPixels, one.HitPixels) << threads << " threads";
    }
    const TPlacementResult oneMarked = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 50000, 10, 1, nullptr, true);
    const TPlacementResult manyMarked =
        PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 50000, 10, 8, nullptr, true);
    ASSERT_EQ(manyMarked.Marks.size(), oneMarked.Marks.size());
    EXPECT_GT(oneMarked.Marks.size(), 1000u);
    for (std::size_t i = 0; i < oneMarked.Marks.size(); ++i)
        ASSERT_TRUE(manyMarked.Marks[i].X == oneMarked.Marks[i].X && manyMarked.Marks[i].Y == oneMarked.Marks[i].Y)
            << "the marks keep the catalog's order: " << i;
}

// The marks for the map list the touchdowns on the mask in catalog order, red only where a source took
// one: from 270 deg at (500.3, 300.3), (100, 0) lands on (400, 300) in source A, (10, 0) on (490, 300) of
// the base colour, (100, 5) on (400, 305) of an unlisted colour; (600, 0) lands on px -100, off the mask.
// Asking for marks changes no sum.
TEST(TouchdownPlacementTest, MarksListTheTouchdownsOnTheMaskAndWhichASourceReceived)
{
    TMask mask;
    mask.Fill(390, 290, 410, 303, TMask::A);
    mask.Fill(390, 303, 410, 310, TMask::Unlisted);
    const TPlacementFrame frame = MakePlacementFrame(270 * Degree, 0.0, 1.0, 500.3, 300.3);
    const std::vector<TTouchdown> touchdowns = {
        {1, 100.0f, 0.0f, 1.0f}, {2, 10.0f, 0.0f, 1.0f}, {3, 600.0f, 0.0f, 1.0f}, {4, 100.0f, 5.0f, 1.0f}};
    const TPlacementResult plain = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 10, 10, 1);
    EXPECT_TRUE(plain.Marks.empty()) << "none unless asked for";
    const TPlacementResult marked = PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 10, 10, 1, nullptr, true);
    EXPECT_EQ(marked.Sums, plain.Sums);
    ASSERT_EQ(marked.Marks.size(), 3u);
    const TTouchdownMark expected[] = {{400, 300, true}, {490, 300, false}, {400, 305, false}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(marked.Marks[i].X, expected[i].X) << i;
        EXPECT_EQ(marked.Marks[i].Y, expected[i].Y) << i;
        EXPECT_EQ(marked.Marks[i].Received, expected[i].Received) << i;
    }
}

TEST(TouchdownPlacementTest, CountsOutsideTheGroupArraysAreRefused)
{
    TMask mask;
    const std::vector<TTouchdown> touchdowns = {{1, 0.0f, 0.0f, 1.0f}};
    const TPlacementFrame frame;
    EXPECT_EQ(PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 0, 10).Status, TPlacementStatus::BadCounts);
    EXPECT_EQ(PlaceTouchdownsOnMask(touchdowns, frame, mask.View(), 100, 11).Status, TPlacementStatus::BadCounts);
}

} // namespace
