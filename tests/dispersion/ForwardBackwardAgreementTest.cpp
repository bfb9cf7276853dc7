// The forward and the backward trajectory kernels describe the same surface layer, so a small source
// seen from a sensor must give the same C/Q both ways, within the sampling error of each.
#include "dispersion/ForwardKernel.h"
#include "dispersion/StreamSeeds.h"
#include "dispersion/TouchdownKernel.h"
#include "dispersion/KernelInputs.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <array>
#include <cmath>

namespace {

using vortisan::test::ForwardConstantsFor;
using vortisan::test::TrajectoryConstantsFor;
using vortisan::test::TypicalForwardInput;
using vortisan::test::TypicalTrajectoryInput;

// Group values and their mean and standard error (the spread of the groups over sqrt(G)).
struct TEstimate
{
    double Mean = 0.0, StandardError = 0.0;
};

template <std::size_t G> TEstimate OfGroups(const std::array<double, G>& groups)
{
    TEstimate e;
    for (double v : groups)
        e.Mean += v / G;
    double s2 = 0.0;
    for (double v : groups)
        s2 += (v - e.Mean) * (v - e.Mean) / (G - 1);
    e.StandardError = std::sqrt(s2 / G);
    return e;
}

// Neutral air, Zo = 0.01 m, default ratios; a sensor 1.5 m high, 50 m downwind of a source on its axis.
// Forward: a point source at 0.015 m (just above Zo) and a box 0.2 m x 2 m around the sensor; per group
// C/Q u* = sum 1/|u| / ((N/G) area). Backward from the sensor: the touchdowns in the 2 m x 2 m square
// around the source, each weighing 2/|w| (w = w0 U(Zc) in u*), give C/Q u* = sum 2/|w| / ((N/G) A) for
// the source spread over the square (flux Q/A) - the same source where the field is this smooth.
TEST(ForwardBackwardAgreementTest, AGroundSourceUpwindOfASensorGivesTheSameRatioBothWays)
{
    constexpr int32_t N = 10000;
    constexpr int G = 10;
    const double zo = 0.01, moLength = 1e5, zc = 1.5, distance = 50.0;

    // Forward.
    TForwardInput forwardInput = TypicalForwardInput();
    forwardInput.Zs = 1.5 * zo;
    forwardInput.Zo = zo;
    forwardInput.MOLength = moLength;
    forwardInput.StopDistance = 1.25 * distance;
    forwardInput.ParticleCount = N;
    forwardInput.GroupCount = G;
    const TForwardConstants k = ForwardConstantsFor(forwardInput);
    const TVolumeCentre sensor[] = {{distance, 0.0, zc}};
    const TCollectionVolumes box = MakeCollectionVolumes(sensor, true, 0.1, 1.0, 0.05, 0.05, zo);
    const TForwardSurfaceLayer layer(k, nullptr);
    std::vector<double> sums;
    const auto seed = [](int32_t block) { return 1 + 104729 * block % 160000000; };
    ASSERT_TRUE(RunForwardParticles(k, layer, box, nullptr, seed, 0, sums, {}).Completed);
    std::array<double, G> forward{};
    for (int g = 0; g < G; ++g)
        forward[static_cast<std::size_t>(g)] =
            sums[static_cast<std::size_t>(g)] / (double(N) / G * CollectionArea(box, 0, zo));

    // Backward.
    TTrajectoryInput backwardInput = TypicalTrajectoryInput();
    backwardInput.Zc = zc;
    backwardInput.Zo = zo;
    backwardInput.MOLength = moLength;
    backwardInput.TrackingDistance = distance + 10.0;
    const TTrajectoryConstants b = TrajectoryConstantsFor(backwardInput);
    const int32_t blocks = N / CatalogBlockSize + 1;
    std::vector<std::vector<TTouchdown>> touchdowns(static_cast<std::size_t>(blocks));
    tbb::parallel_for(0, blocks, [&](int32_t block) {
        const int32_t first = block * CatalogBlockSize;
        const int32_t count = std::min(CatalogBlockSize, N - first);
        bool completed = false;
        if (count > 0)
            TrackBlock(b, first, count, 7 + 3 * block, {}, touchdowns[static_cast<std::size_t>(block)], {}, &completed);
    });
    std::array<double, G> backward{};
    const double area = 2.0 * 2.0;
    for (const auto& list : touchdowns)
        for (const TTouchdown& t : list)
            if (std::fabs(t.X - distance) < 1.0 && std::fabs(t.Y) < 1.0) {
                const int g = std::min(G - 1, t.ParticleIndex * G / N);
                backward[static_cast<std::size_t>(g)] += 2.0 / (std::fabs(t.W0) * b.Uc) / (double(N) / G * area);
            }

    const TEstimate f = OfGroups(forward), r = OfGroups(backward);
    ASSERT_GT(f.Mean, 0.0);
    ASSERT_GT(r.Mean, 0.0);
    EXPECT_LT(std::fabs(f.Mean - r.Mean), 3.0 * std::hypot(f.StandardError, r.StandardError))
        << "forward " << f.Mean << " +- " << f.StandardError << ", backward " << r.Mean << " +- " << r.StandardError;
}

} // namespace
