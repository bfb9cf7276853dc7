// The statistical checks of the dispersion models against values worked out independently, printed as
// the table of docs/validation.md. Built in Release; minutes on a few cores, not part of the tests.
//
//   build-rel/bench/vortisan_validation [particles]     (default 200,000)
//
// All in a neutral surface layer (Obukhov length 100,000 m) over Zo = 0.02 m with the models' defaults:
// sigma_u/u* 2.5, sigma_v/u* 2.0, sigma_w/u* 1.25, time scale ratio 0.02, second ratio 0.5; u* = 1 m/s,
// so that C u*/Q is printed. The sampling error is the spread of ten groups of particles over sqrt(10).
//
// 1. Backward model, area source: a sensor 1.5 m high at the downwind edge of a ground source that is
//    unbounded across the wind and F = 100, 200, 500 m long. Expected: the K-theory solution of
//    U(z) dC/dx = d/dz (K dC/dz), U = ln(z/Zo)/k, with the flux at Zo, for K = k u* z (the neutral
//    Monin-Obukhov scalar diffusivity) and for the LS model's own far-field diffusivity. The velocities
//    (u', w) form one linear process dU = -(C0 eps/2) V^-1 U dt + sqrt(C0 eps) dW with the covariance
//    V = [[su^2, -u*^2], [-u*^2, sw^2]], whose integral time scale matrix is (2/(C0 eps)) V, so that the
//    diffusivity, that matrix times V, has K_zz = (2/(C0 eps)) (sw^4 + u*^4) = r a u* z = 1.5625 k u* z (C0 = 2 k (1 + a^4)/(r a) = 4.405,
//    eps = u*^3/(k z)); sigma_w^2 T_L alone (1.108 k u* z) leaves out the u'w' term. The LS model's
//    diffusivity grows to its far-field value over a few T_L of travel, so its value lies above the
//    far-field K-theory, approaching it as the fetch grows, and below the K-theory with K = k u* z.
// 2. Forward model, near field: a source 10 m high, a box 0.1 m x 0.1 m at 1 m downwind (travel time
//    0.02 T_L). Expected: the ballistic limit, every particle keeping its first velocity: C A/Q =
//    E[(1/u) P(box | u)] over the joint Gaussian velocities (u'w' = -u*^2), by quadrature.
// 3. Forward model, mass balance: a ground source (1.5 Zo) and a plane 50 m downwind tiled by boxes up to
//    30 m high and 120 m to each side: sum of U C A / Q. The mean wind carries the released mass less the
//    streamwise turbulent flux int u'c' (negative for a ground source), so the sum is above 1. Its far-field
//    flux-gradient value with the model's own diffusivities, u'c' = -K_xz dC/dz - K_xx dC/dx with
//    K_xz = -(2/(C0 eps)) (su^2 + sw^2) and K_xx = (2/(C0 eps)) (su^4 + u*^4), is
//    1 + (2 k/C0) ((su^2 + sw^2) int C dz + (su^4 + 1) d/dx int z C dz) for the crosswind integral C of the
//    K-theory plume of a ground line source (K_zz as in 1); particles younger than a few T_L carry less
//    than the far-field flux, so 1 to that value.
// 4. Reciprocity: a sensor 1.5 m high 50 m downwind of a ground source: forward C/Q (a 0.2 m x 2 m box)
//    against backward C/Q from the touchdowns of four times the particles in a rectangle 10 m along the
//    wind and 2 m across it around the source (the footprint falls about as x^-2 there, so the
//    rectangle's mean lies about 1 % above the point's value). Expected: the same, within 10 %. A 2 m x 2 m
//    square and N particles are too few: the touchdowns there come from about 1,300 particles in clusters,
//    weighted 2/|w0|, and the spread of the ten groups understates the error (independent sets of a
//    million particles gave 0.00194, 0.00167, 0.00159 and 0.00161, each stated "+- 0.00007" or 0.00008).
#include "dispersion/ForwardKernel.h"
#include "dispersion/StreamSeeds.h"
#include "dispersion/TouchdownKernel.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

constexpr double Zo = 0.02, MoLength = 100000.0, VonKarman = 0.4;
constexpr double SigmaU = 2.5, SigmaV = 2.0, SigmaW = 1.25, Ratio = 0.02, SecondRatio = 0.5;
constexpr int Groups = 10;

struct TEstimate
{
    double Mean = 0.0, Error = 0.0;
};

TEstimate OfGroups(const std::vector<double>& groups)
{
    TEstimate e;
    const auto g = static_cast<double>(groups.size());
    for (double v : groups)
        e.Mean += v / g;
    double s2 = 0.0;
    for (double v : groups)
        s2 += (v - e.Mean) * (v - e.Mean) / (g - 1.0);
    e.Error = std::sqrt(s2 / g);
    return e;
}

// ---- K-theory ---------------------------------------------------------------------------------------

// The K-theory plume for K = factor k u* z: finite volumes on a log-spaced grid from Zo to 1000 m (the
// flux between two nodes exact for a constant flux, the advective capacity of each cell the exact
// integral of U), marched downwind by implicit Euler steps that start at 1e-6 m and grow by 1 % to at
// most 0.05 m. An area source puts a unit flux into the lowest cell at every step; a line source puts a
// unit rate into it at x = 0 only.
struct TKPlume
{
    std::vector<double> Z, C, Low, High;
};
TKPlume KTheoryPlume(double fetch, double factor, int nodes, bool area)
{
    const double top = 1000.0;
    const double step = std::log(top / Zo) / (nodes - 1);
    std::vector<double> zn(static_cast<std::size_t>(nodes)), capacity(zn.size()), conductance(zn.size(), 0.0);
    for (int j = 0; j < nodes; ++j)
        zn[static_cast<std::size_t>(j)] = Zo * std::exp(j * step);
    const auto windIntegral = [](double a) { return (a * std::log(a / Zo) - a) / VonKarman; };
    for (int j = 0; j < nodes; ++j) {
        const auto i = static_cast<std::size_t>(j);
        const double low = j == 0 ? Zo : std::sqrt(zn[i - 1] * zn[i]);
        const double high = j == nodes - 1 ? top : std::sqrt(zn[i] * zn[i + 1]);
        capacity[i] = windIntegral(high) - windIntegral(low);
        if (j + 1 < nodes)
            conductance[i] = factor * VonKarman / std::log(zn[i + 1] / zn[i]);
    }
    std::vector<double> c(zn.size(), 0.0), a(zn.size()), b(zn.size()), d(zn.size()), r(zn.size());
    if (!area)
        c[0] = 1.0 / capacity[0];
    double x = 0.0, dx = 1e-6;
    while (x < fetch) {
        dx = std::min({dx, fetch - x, 0.05});
        // capacity/dx (c_new - c_old) = flux in - flux out; the source's unit flux enters node 0.
        for (std::size_t i = 0; i < zn.size(); ++i) {
            const double below = i > 0 ? conductance[i - 1] : 0.0, above = conductance[i];
            a[i] = -below;
            d[i] = -above;
            b[i] = capacity[i] / dx + below + above;
            r[i] = capacity[i] / dx * c[i] + (area && i == 0 ? 1.0 : 0.0);
        }
        for (std::size_t i = 1; i < zn.size(); ++i) {
            const double m = a[i] / b[i - 1];
            b[i] -= m * d[i - 1];
            r[i] -= m * r[i - 1];
        }
        c.back() = r.back() / b.back();
        for (std::size_t i = zn.size() - 1; i-- > 0;)
            c[i] = (r[i] - d[i] * c[i + 1]) / b[i];
        x += dx;
        dx *= 1.01;
    }
    TKPlume plume{zn, c, std::vector<double>(zn.size()), std::vector<double>(zn.size())};
    for (std::size_t i = 0; i < zn.size(); ++i) {
        plume.Low[i] = i == 0 ? Zo : std::sqrt(zn[i - 1] * zn[i]);
        plume.High[i] = i + 1 == zn.size() ? top : std::sqrt(zn[i] * zn[i + 1]);
    }
    return plume;
}

// C u*/Q at height z at the downwind edge of a ground source of length F, unbounded across the wind.
double KTheory(double fetch, double z, double factor, int nodes)
{
    const TKPlume p = KTheoryPlume(fetch, factor, nodes, true);
    const double position = std::log(z / Zo) / std::log(p.Z[1] / p.Z[0]);
    const auto j = static_cast<std::size_t>(position);
    const double f = position - static_cast<double>(j);
    return p.C[j] * (1.0 - f) + p.C[j + 1] * f;
}

// The far-field flux-gradient value of the mass balance of check 3 at x downwind of a ground line source
// (the crosswind integral of the point source), below `ceiling`, u* = 1.
double FarFieldMassBalance(double x, double ceiling)
{
    const double c0 = 2.0 * VonKarman * (1.0 + std::pow(SigmaW, 4)) / (SecondRatio * SigmaW);
    const double kzz = 2.0 * (std::pow(SigmaW, 4) + 1.0) / c0; // K_zz / (k z)
    const auto moments = [&](double at, double& integral, double& first) {
        const TKPlume p = KTheoryPlume(at, kzz, 800, false);
        integral = first = 0.0;
        for (std::size_t i = 0; i < p.Z.size() && p.Z[i] < ceiling; ++i) {
            const double dz = p.High[i] - p.Low[i];
            integral += p.C[i] * dz;
            first += p.C[i] * p.Z[i] * dz;
        }
    };
    double c0Integral, first0, c1Integral, first1;
    moments(x - 1.0, c0Integral, first0);
    moments(x + 1.0, c1Integral, first1);
    const double su2 = SigmaU * SigmaU, sw2 = SigmaW * SigmaW;
    return 1.0 + 2.0 * VonKarman / c0 *
        ((su2 + sw2) * 0.5 * (c0Integral + c1Integral) + (su2 * su2 + 1.0) * (first1 - first0) / 2.0);
}

// ---- The backward model ---------------------------------------------------------------------------

// The touchdowns of N particles released at zc, tracked to `distance` upwind.
std::vector<std::vector<TTouchdown>> Backward(const TTrajectoryConstants& b, int32_t n)
{
    const int32_t blocks = n / CatalogBlockSize + 1;
    std::vector<std::vector<TTouchdown>> touchdowns(static_cast<std::size_t>(blocks));
    tbb::parallel_for(0, blocks, [&](int32_t block) {
        const int32_t first = block * CatalogBlockSize;
        const int32_t count = std::min(CatalogBlockSize, n - first);
        bool completed = false;
        if (count > 0)
            TrackBlock(b, first, count, 7 + 3 * block, {}, touchdowns[static_cast<std::size_t>(block)], {}, &completed);
    });
    return touchdowns;
}

// ---- The forward model ----------------------------------------------------------------------------

std::vector<double> RunForward(double zs, double stop, std::span<const TVolumeCentre> centres, double h, double w,
                            int32_t n, TCollectionVolumes& volumes)
{
    const TForwardConstants k = BuildForwardConstants(TForwardInput{.Zs = zs,
                                                                    .Zo = Zo,
                                                                    .MOLength = MoLength,
                                                                    .SigmaU = SigmaU,
                                                                    .SigmaV = SigmaV,
                                                                    .SigmaWn = SigmaW,
                                                                    .TimeScaleRatio = Ratio,
                                                                    .SecondRatio = SecondRatio,
                                                                    .StopDistance = stop,
                                                                    .ParticleCount = n,
                                                                    .GroupCount = Groups})
                                    .Constants;
    std::vector<double> table(Forward::WindTableSize);
    FillForwardWindTable(k.Zo, k.MOLength, table);
    const TForwardSurfaceLayer layer(k, table.data());
    volumes = MakeCollectionVolumes(centres, true, h, w, 0.05, 0.05, Zo);
    std::vector<double> sums;
    const auto seed = [](int32_t block) { return 1 + 104729 * block % 160000000; };
    RunForwardParticles(k, layer, volumes, nullptr, seed, 0, sums, {});
    NormaliseForwardSums(k, volumes, 1.0, sums); // C u*/Q per group and volume, centres' order
    return sums;
}

double Normal(double x)
{
    return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi);
}
double Below(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? static_cast<int32_t>(std::atol(argv[1])) : 200000;
    if (n < 1000 || n > 100000000) {
        std::fprintf(stderr, "usage: %s [particles, 1000 .. 100,000,000]\n", argv[0]);
        return 1;
    }
    std::printf("Neutral surface layer, Zo = %g m, u* = 1 m/s, %d particles; +- one standard error of the mean "
                "(ten groups).\n\n",
                Zo, n);
    std::printf("| check | expected | program | ratio |\n|---|---|---|---|\n");

    // 1. The area source against K-theory.
    {
        const double zc = 1.5;
        const TTrajectoryConstants b = BuildTrajectoryConstants(TTrajectoryInput{.Zc = zc,
                                                                                 .Zo = Zo,
                                                                                 .MOLength = MoLength,
                                                                                 .TimeScaleRatio = Ratio,
                                                                                 .TrackingDistance = 510.0,
                                                                                 .SigmaU = SigmaU,
                                                                                 .SigmaV = SigmaV,
                                                                                 .SigmaWn = SigmaW,
                                                                                 .SecondRatio = SecondRatio})
                                           .Constants;
        const auto touchdowns = Backward(b, n);
        for (double fetch : {100.0, 200.0, 500.0}) {
            std::vector<double> groups(Groups, 0.0);
            for (const auto& list : touchdowns)
                for (const TTouchdown& t : list)
                    if (t.X >= 0.0f && t.X <= fetch) {
                        const int g = std::min(Groups - 1, t.ParticleIndex * Groups / n);
                        groups[static_cast<std::size_t>(g)] += 2.0 / (std::fabs(t.W0) * b.Uc) / (double(n) / Groups);
                    }
            const TEstimate e = OfGroups(groups);
            // The LS model's far-field K_zz/(k u* z) = 2 (sw^4 + u*^4)/C0 = r a/k = 1.5625.
            const double c0 = 2.0 * VonKarman * (1.0 + std::pow(SigmaW, 4)) / (SecondRatio * SigmaW);
            const double far = 2.0 * (std::pow(SigmaW, 4) + 1.0) / c0;
            const double mo = KTheory(fetch, zc, 1.0, 400), ls = KTheory(fetch, zc, far, 400);
            const double fine = KTheory(fetch, zc, far, 800);
            std::printf("| backward, area source %g m long, C u*/Q at 1.5 m | K-theory %.3f (K = %.4f k u* z, the LS "
                        "model's far field) to %.3f (K = k u* z) (grid: %.3f with twice the nodes) | %.3f +- %.3f | "
                        "%.3f to %.3f |\n",
                        fetch, ls, far, mo, fine, e.Mean, e.Error, e.Mean / mo, e.Mean / ls);
        }
    }

    // 2. Forward near field against the ballistic limit.
    {
        const double zs = 10.0, x = 1.0, half = 0.05;
        const TVolumeCentre centre[] = {{x, 0.0, zs}};
        TCollectionVolumes volumes;
        const std::vector<double> sums = RunForward(zs, 5.0, centre, half, half, n, volumes);
        const TEstimate e = OfGroups(sums);
        // Ballistic: u ~ N(U, sigma_u^2), w | u ~ N(-(u - U)/sigma_u^2, sigma_w^2 - 1/sigma_u^2) (u'w' = -1),
        // v ~ N(0, sigma_v^2); at the plane, time t = x/u: C A/Q = int p(u) (1/u) P(|v t| < w) P(|w t| < h) du.
        const double wind = std::log(zs / Zo) / VonKarman;
        const double sw2 = SigmaW * SigmaW - 1.0 / (SigmaU * SigmaU);
        double expected = 0.0;
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double s = -8.0 + 16.0 * (i + 0.5) / steps, u = wind + SigmaU * s, du = 16.0 * SigmaU / steps;
            if (u <= 0.0)
                continue;
            const double t = x / u, bound = half / t;
            const double mean = -(u - wind) / (SigmaU * SigmaU), sd = std::sqrt(sw2);
            const double pv = Below(bound / SigmaV) - Below(-bound / SigmaV);
            const double pw = Below((bound - mean) / sd) - Below((-bound - mean) / sd);
            expected += Normal(s) / SigmaU * du / u * pv * pw;
        }
        expected /= CollectionArea(volumes, 0, Zo);
        std::printf("| forward, near field: C u*/Q 1 m downwind of a source 10 m high (box 0.1 m x 0.1 m) | "
                    "ballistic limit %.3f | %.3f +- %.3f | %.3f |\n",
                    expected, e.Mean, e.Error, e.Mean / expected);
    }

    // 3. Forward mass balance on a plane.
    {
        const double x = 50.0, h = 0.25, w = 1.0;
        std::vector<TVolumeCentre> centres;
        for (int j = 0; Zo + h * (2 * j + 1) < 30.0; ++j)
            for (int i = -60; i < 60; ++i)
                centres.push_back({x, w * (2 * i + 1), Zo + h * (2 * j + 1)});
        TCollectionVolumes volumes;
        const std::vector<double> sums = RunForward(1.5 * Zo, 1.25 * x, centres, h, w, n, volumes);
        const std::size_t m = centres.size();
        std::vector<double> groups(Groups, 0.0);
        const auto windIntegral = [](double a) { return (a * std::log(a / Zo) - a) / VonKarman; };
        for (std::size_t i = 0; i < m; ++i) {
            const double low = std::max(Zo, centres[i].Z - h), high = centres[i].Z + h;
            // The mean wind over the box's face times the face: int U dz 2w.
            const double carried = (windIntegral(high) - windIntegral(low)) * 2.0 * w;
            for (int g = 0; g < Groups; ++g)
                groups[static_cast<std::size_t>(g)] += sums[static_cast<std::size_t>(g) * m + i] * carried;
        }
        const TEstimate e = OfGroups(groups);
        std::printf("| forward, mass balance: sum of U C A/Q over a plane 50 m downwind of a ground source | "
                    "1.00 to %.3f (far-field flux-gradient value) | %.3f +- %.3f | |\n",
                    FarFieldMassBalance(x, 30.0), e.Mean, e.Error);
    }

    // 4. Reciprocity.
    {
        const double zc = 1.5, distance = 50.0;
        const TVolumeCentre sensor[] = {{distance, 0.0, zc}};
        TCollectionVolumes volumes;
        const std::vector<double> sums = RunForward(1.5 * Zo, 1.25 * distance, sensor, 0.1, 1.0, n, volumes);
        const TEstimate f = OfGroups(sums);
        const TTrajectoryConstants b = BuildTrajectoryConstants(TTrajectoryInput{.Zc = zc,
                                                                                 .Zo = Zo,
                                                                                 .MOLength = MoLength,
                                                                                 .TimeScaleRatio = Ratio,
                                                                                 .TrackingDistance = distance + 10.0,
                                                                                 .SigmaU = SigmaU,
                                                                                 .SigmaV = SigmaV,
                                                                                 .SigmaWn = SigmaW,
                                                                                 .SecondRatio = SecondRatio})
                                           .Constants;
        const int32_t nb = 4 * n;
        const double halfLength = 5.0, halfWidth = 1.0, area = 4.0 * halfLength * halfWidth;
        std::vector<double> groups(Groups, 0.0);
        for (const auto& list : Backward(b, nb))
            for (const TTouchdown& t : list)
                if (std::fabs(t.X - distance) < halfLength && std::fabs(t.Y) < halfWidth) {
                    const int g = std::min(Groups - 1, t.ParticleIndex * Groups / nb);
                    groups[static_cast<std::size_t>(g)] += 2.0 / (std::fabs(t.W0) * b.Uc) / (double(nb) / Groups * area);
                }
        const TEstimate r = OfGroups(groups);
        std::printf("| reciprocity: C u*/Q 50 m downwind of a ground source, 1.5 m high | forward %.5f +- %.5f | "
                    "backward (%d particles, 10 m x 2 m) %.5f +- %.5f | %.3f |\n",
                    f.Mean, f.Error, nb, r.Mean, r.Error, r.Mean / f.Mean);
    }
    return 0;
}
