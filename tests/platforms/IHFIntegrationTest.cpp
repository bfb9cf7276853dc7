// The flux integral over a plane, checked against values worked by hand.
#include "platforms/IHFIntegration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vortisan::test {
namespace {

constexpr double ThetaN = 1.25;

// nx × ny grid points holding the same C, U and D, and a band of five levels per column.
struct TUniformPlane
{
    TUniformPlane(int nx, int ny, double c, double u, double d)
        : C(static_cast<std::size_t>(nx * ny), c), U(C.size(), u), D(C.size(), d),
          BandU(static_cast<std::size_t>(nx * IHFBandLevels), u), BandD(BandU.size(), d)
    {
        In.Columns = nx;
        In.Rows = ny;
        In.C = C;
        In.U = U;
        In.D = D;
        In.BandU = BandU;
        In.BandD = BandD;
        In.NormalDirection = ThetaN;
    }
    std::vector<double> C, U, D, BandU, BandD;
    TIHFInputs In;
};

// C = 2e-6 kg/m^3, U = 3 m/s head on, 10 × 9 cells of 10 m × 1 m = 900 m^2: 2e-6 · 3 · 900 = 5.4e-3 kg/s.
// Wind 60° off the normal carries cos 60° = half of it; wind along the plane carries nothing.
TEST(IHFIntegrationTest, AUniformFieldGivesCTimesUTimesTheArea)
{
    const struct
    {
        double Direction;
        double Flux;
    } cases[] = {{ThetaN, 5.4e-3}, {ThetaN + std::numbers::pi / 3, 2.7e-3}, {ThetaN - std::numbers::pi / 2, 0.0},
                 {ThetaN + std::numbers::pi, -5.4e-3}};
    for (const auto& c : cases) {
        TUniformPlane plane(11, 10, 2e-6, 3.0, c.Direction);
        plane.In.ColumnSpacing = 10.0;
        plane.In.RowSpacing = 1.0;
        plane.In.Zo = 0.01;
        plane.In.LowestHeight = 0.01; // no band
        const TIHFResult result = IntegrateIHF(plane.In);
        ASSERT_EQ(result.Status, TIHFStatus::Ok);
        EXPECT_NEAR(result.Flux, c.Flux, 1e-15) << c.Direction;
    }
}

// The band from Zo = 0.01 m to the lowest row at 1 m along 100 m adds C · U · 100 m · 0.99 m
// = 2e-6 · 3 · 99 = 5.94e-4 kg/s; its five heights are the midpoints of equal layers.
TEST(IHFIntegrationTest, TheBandBelowTheGridAddsCTimesUOverItsDepth)
{
    TUniformPlane plane(11, 10, 2e-6, 3.0, ThetaN);
    plane.In.ColumnSpacing = 10.0;
    plane.In.RowSpacing = 1.0;
    plane.In.Zo = 0.01;
    plane.In.LowestHeight = 1.0;
    plane.In.LowestRow = 9;
    const TIHFResult result = IntegrateIHF(plane.In);
    ASSERT_EQ(result.Status, TIHFStatus::Ok);
    EXPECT_NEAR(result.Flux, 5.4e-3 + 5.94e-4, 1e-15);
    EXPECT_DOUBLE_EQ(IHFBandHeight(0.01, 1.0, 0), 0.01 + 0.099);
    EXPECT_DOUBLE_EQ(IHFBandHeight(0.01, 1.0, 4), 0.01 + 0.891);
}

// One 1 m × 1 m cell with C = 0 on the first column and 1 on the second, U = 1 head on: each of the
// 100 elements of 0.01 m^2 takes C = j/10 at its near corner, so the sum is 10 · 0.01 · (0 + 0.1 + ... +
// 0.9) = 0.45 (the exact mean, 0.5, would need the elements' middles).
TEST(IHFIntegrationTest, ElementsTakeTheirValuesAtTheirNearCorners)
{
    TUniformPlane plane(2, 2, 0.0, 1.0, ThetaN);
    plane.C = {0.0, 0.0, 1.0, 1.0};
    plane.In.C = plane.C;
    plane.In.ColumnSpacing = 1.0;
    plane.In.RowSpacing = 1.0;
    EXPECT_NEAR(IntegrateIHF(plane.In).Flux, 0.45, 1e-12);
}

TEST(IHFIntegrationTest, InputsThatMakeNoPlaneAreRefused)
{
    const auto status = [](auto change) {
        TUniformPlane plane(3, 3, 1.0, 1.0, ThetaN);
        plane.In.ColumnSpacing = 1.0;
        plane.In.RowSpacing = 1.0;
        change(plane.In);
        return IntegrateIHF(plane.In).Status;
    };
    EXPECT_EQ(status([](TIHFInputs&) {}), TIHFStatus::Ok);
    EXPECT_EQ(status([](TIHFInputs& in) { in.Columns = 1; }), TIHFStatus::BadGridSize);
    EXPECT_EQ(status([](TIHFInputs& in) { in.Rows = 4; }), TIHFStatus::BadGridSize);
    EXPECT_EQ(status([](TIHFInputs& in) { in.C = in.C.first(8); }), TIHFStatus::BadGridSize);
    EXPECT_EQ(status([](TIHFInputs& in) { in.RowSpacing = 0.0; }), TIHFStatus::BadSpacing);
    EXPECT_EQ(status([](TIHFInputs& in) { in.ColumnSpacing = std::nan(""); }), TIHFStatus::BadSpacing);
    EXPECT_EQ(status([](TIHFInputs& in) {
                  in.LowestHeight = 1.0;
                  in.LowestRow = 3;
              }),
              TIHFStatus::BadLowestRow);
    EXPECT_EQ(status([](TIHFInputs& in) {
                  in.LowestHeight = 1.0;
                  in.BandU = {};
              }),
              TIHFStatus::BadGridSize);
}

} // namespace
} // namespace vortisan::test
