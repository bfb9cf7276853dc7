#include "atmosphere/ProfileFit.h"
#include "mapobjects/Units.h"

#include "atmosphere/StabilityClasses.h"
#include "atmosphere/SurfaceLayerSimilarity.h"
#include "platform/WorkerCount.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// Events are pumped at most this often while a search runs.
constexpr std::chrono::milliseconds PollInterval{33};
// Points of a one-dimensional scan between two looks at the clock.
constexpr int ScanBlockSize = 2048;

// Asks the control at the first block and then at most every PollInterval, so that a fit shorter than
// the interval still hears a stop; once it said stop, stays stopped.
class TPacer
{
public:
    explicit TPacer(TProfileFitControl& control) : Control(control) {}
    // After a block: false once the fit is to stop.
    bool BlockDone()
    {
        if (Stopped)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - Last >= PollInterval) {
            Last = now;
            Stopped = !Control.KeepGoing();
        }
        return !Stopped;
    }
    // Asks now, whatever the time.
    bool Ask()
    {
        if (!Stopped) {
            Last = std::chrono::steady_clock::now();
            Stopped = !Control.KeepGoing();
        }
        return !Stopped;
    }
    bool IsStopped() const { return Stopped; }

private:
    TProfileFitControl& Control;
    std::chrono::steady_clock::time_point Last{};
    bool Stopped = false;
};

// The values a loop `for (x = first; test(x); x += step)` visits, by the same running sum.
template <class Test> std::vector<double> RunningSequence(double first, double step, Test test)
{
    std::vector<double> values;
    for (double x = first; test(x); x += step)
        values.push_back(x);
    return values;
}

// The first minimum of one block of a fixed grid.
struct TBlockBest
{
    double Residual = 0.0;
    double UStar = 0.0;
    double TStar = 0.0;
    bool Found = false;
    bool Done = false;
};

// Lowers the shared bound to `value` unless it is lower already.
void LowerBound(std::atomic<double>& bound, double value)
{
    double current = bound.load(std::memory_order_relaxed);
    while (value < current && !bound.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

// The working arrays of a row scan.
struct TRowScanScratch
{
    explicit TRowScanScratch(const TProfileResidual& residual)
        : Levels(residual.ScratchSize()), Residuals(TProfileResidual::RowBlockSize),
          Settled(TProfileResidual::RowBlockSize)
    {}
    std::vector<double> Levels;
    std::vector<double> Residuals;
    std::vector<unsigned char> Settled;
    TProfileResidual::TRowScratch Row;
};

// One u row of a fixed grid: its first minimum below `seed`.
// The trials with cheap corrections are worked a block at a time (vectorised); the others one by one
// against the bound of the moment. Either way a trial's residual has the bits Evaluate gives, and the
// trials are compared in scan order.
// In parallel, `shared` holds the smallest residual any row has found so far. A trial whose residual is
// certainly above it cannot be the grid's minimum and is skipped; one equal to it is still evaluated,
// since an earlier row wins a tie. So the row that holds the grid's first minimum always reports it,
// and every row reports true residuals.
TBlockBest ScanRow(const TProfileResidual& residual, double u, const std::vector<double>& tValues, double seed,
                   TRowScanScratch& scratch, std::atomic<double>* shared)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    TBlockBest best;
    best.Residual = seed;
    const std::span<const double> all(tValues);
    for (std::size_t first = 0; first < all.size(); first += TProfileResidual::RowBlockSize) {
        const std::span<const double> block =
            all.subspan(first, std::min(TProfileResidual::RowBlockSize, all.size() - first));
        // The bound of the block's start holds for all its trials: it only falls as the scan goes on.
        double bound = best.Residual;
        if (shared != nullptr)
            bound = std::min(bound, std::nextafter(shared->load(std::memory_order_relaxed), Infinity));
        residual.EvaluateRow(u, block, bound, scratch.Residuals, scratch.Settled, scratch.Row);
        for (std::size_t k = 0; k < block.size(); ++k) {
            const double t = block[k];
            double r = scratch.Residuals[k];
            if (scratch.Settled[k] == 0) {
                bound = best.Residual;
                if (shared != nullptr)
                    bound = std::min(bound, std::nextafter(shared->load(std::memory_order_relaxed), Infinity));
                r = residual.EvaluateBelow(u, t, bound, scratch.Levels);
            }
            if (r < best.Residual) {
                best.Residual = r;
                best.UStar = u;
                best.TStar = t;
                best.Found = true;
                if (shared != nullptr)
                    LowerBound(*shared, r);
            }
        }
    }
    best.Done = true;
    return best;
}

// A fixed grid of u rows, scanned row by row in order (sequentially, or in parallel with the rows
// reduced in order), starting from `start`. The result is the sequential scan's.
TGridBest ScanFixedGrid(const TProfileResidual& residual, const std::vector<double>& uValues,
                        const std::vector<double>& tValues, TGridBest start, bool parallel, TPacer& pacer)
{
    const int rows = static_cast<int>(uValues.size());
    std::vector<TBlockBest> blocks(static_cast<std::size_t>(rows));
    if (!parallel) {
        TRowScanScratch scratch(residual);
        double best = start.Residual;
        for (int row = 0; row < rows; ++row) {
            TBlockBest& block = blocks[static_cast<std::size_t>(row)];
            block = ScanRow(residual, uValues[static_cast<std::size_t>(row)], tValues, best, scratch, nullptr);
            if (block.Found)
                best = block.Residual;
            if (!pacer.BlockDone())
                break;
        }
    } else {
        // Each row keeps its own first minimum below the start; the GUI thread pumps meanwhile.
        std::atomic<bool> cancel{false};
        std::atomic<double> shared{start.Residual};
        std::mutex mutex;
        std::condition_variable finishedSignal;
        bool finished = false;
        std::exception_ptr failure;
        std::thread runner([&] {
            try {
                // As many workers as the process may use, counted as every parallel run counts them.
                tbb::task_arena arena(WorkerCount(0));
                arena.execute([&] {
                    tbb::parallel_for(tbb::blocked_range<int>(0, rows, 1), [&](const tbb::blocked_range<int>& range) {
                        TRowScanScratch scratch(residual);
                        for (int row = range.begin(); row < range.end(); ++row) {
                            if (cancel.load(std::memory_order_relaxed))
                                return;
                            blocks[static_cast<std::size_t>(row)] =
                                ScanRow(residual, uValues[static_cast<std::size_t>(row)], tValues, start.Residual,
                                        scratch, &shared);
                        }
                    });
                });
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            finished = true;
            finishedSignal.notify_all();
        });
        // Asked once before the first wait too, as the sequential scan asks after its first row.
        if (!pacer.BlockDone())
            cancel = true;
        for (;;) {
            std::unique_lock lock(mutex);
            if (finishedSignal.wait_for(lock, PollInterval, [&] { return finished; }))
                break;
            lock.unlock();
            if (!pacer.Ask())
                cancel = true;
        }
        runner.join();
        if (failure)
            std::rethrow_exception(failure);
    }
    // Rows in scan order, strict comparison: the earliest minimum wins, as in the sequential scan.
    TGridBest best = start;
    for (const TBlockBest& block : blocks) {
        if (!block.Done) {
            best.Stopped = true;
            break;
        }
        if (block.Found && block.Residual < best.Residual) {
            best.Residual = block.Residual;
            best.UStar = block.UStar;
            best.TStar = block.TStar;
        }
    }
    best.Stopped = best.Stopped || pacer.IsStopped();
    return best;
}

// One refinement pass around the moving best. The bounds are tested afresh with the best of the moment;
// the T* loop starts from the best T* of the moment each time u* advances.
void RefinePass(const TProfileResidual& residual, TGridBest& best, double step, double halfWidth, bool stable,
                std::vector<double>& scratch, TPacer& pacer)
{
    for (double u = std::max(best.UStar - halfWidth, 0.0001); u < best.UStar + halfWidth; u += step) {
        double t = stable ? std::max(best.TStar - halfWidth, 0.0) : best.TStar - halfWidth;
        while (stable ? t < best.TStar + halfWidth : t < std::min(best.TStar + halfWidth, 0.0)) {
            const double r = residual.EvaluateBelow(u, t, best.Residual, scratch);
            if (r < best.Residual) {
                best.Residual = r;
                best.UStar = u;
                best.TStar = t;
            }
            t += step;
        }
        if (!pacer.BlockDone()) {
            best.Stopped = true;
            return;
        }
    }
}

struct TRefinementPass
{
    double Step;
    double HalfWidth;
};

} // namespace

// ---- Terms and corrections --------------------------------------------------------------------------

TProfileTerms ProfileTerms(double uStar, double tStar, double temperatureScale)
{
    TProfileTerms terms;
    terms.MOLength = tStar == 0.0 ? 1e20 : uStar * uStar * temperatureScale / tStar;
    terms.InverseL = terms.MOLength == 0.0 ? 1e40 : 1.0 / terms.MOLength;
    terms.UStarOverK = InverseVonKarmanConstant * uStar;
    terms.TStarOverK = InverseVonKarmanConstant * tStar;
    terms.UnstableCoefficient = 16.0 * terms.InverseL;
    terms.StableCoefficient = -4.8 * terms.InverseL;
    return terms;
}

TProfileTerms RestoredProfileTerms(double uStar, double tStar, double moLength, const TProfileTerms& current)
{
    TProfileTerms terms = current;
    terms.MOLength = moLength;
    terms.UStarOverK = InverseVonKarmanConstant * uStar;
    terms.TStarOverK = InverseVonKarmanConstant * tStar;
    terms.InverseL = moLength == 0.0 ? 1e20 : 1.0 / moLength;
    return terms;
}

double ProfilePsiM(double z, const TProfileTerms& terms)
{
    if (terms.InverseL >= 0.0)
        return terms.StableCoefficient * z;
    return UnstablePsiMomentum(terms.UnstableCoefficient * z, StoredHalfPi);
}

double ProfilePsiH(double z, const TProfileTerms& terms)
{
    if (terms.InverseL >= 0.0)
        return terms.StableCoefficient * z;
    return UnstablePsiHeat(terms.UnstableCoefficient * z);
}

double FitMeanTemperature(std::span<const double> temperatures, double screenTemperature)
{
    if (temperatures.empty())
        return screenTemperature;
    double sum = 0.0;
    int count = 0;
    for (double t : temperatures)
        if (t > -100.0) {
            sum += t;
            ++count;
        }
    double mean = count > 0 ? sum / count : 0.0;
    if (mean < -50.0 && temperatures.size() >= 2) {
        mean = temperatures[1];
        if (mean < -50.0 && temperatures.size() > 2)
            mean = temperatures[2];
    }
    return mean;
}

double FitTemperatureScale(double meanTemperature)
{
    return (meanTemperature + KelvinOffset) * ProfileTemperatureScaleFactor;
}

// ---- The objective ----------------------------------------------------------------------------------

TProfileResidual::TProfileResidual(const TProfilePoints& points, const TProfileFitSettings& settings)
    : SpeedWeight(settings.SpeedWeight), TemperatureWeight(settings.TemperatureWeight),
      Scale(settings.TemperatureScale), Weighting(settings.TemperatureWeighting)
{
    // Every level is given a slot even when no pair uses it: the slots are few and evaluating an
    // unused correction changes no sum.
    const auto addLevels = [](const std::vector<double>& heights, std::vector<int>& slot, std::vector<double>& levels,
                              const std::vector<bool>& used) {
        slot.assign(heights.size(), -1);
        for (std::size_t k = 0; k < heights.size(); ++k)
            if (used[k]) {
                slot[k] = static_cast<int>(levels.size());
                levels.push_back(heights[k]);
            }
    };

    const std::size_t n = std::min(points.SpeedHeights.size(), points.Speeds.size());
    const double minimum = settings.MinimumSpeed;
    std::vector<bool> speedUsed(n, false);
    std::vector<std::pair<std::size_t, std::size_t>> speedPairs;
    for (std::size_t i = points.ZoGiven ? 0 : 1; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool surface = points.ZoGiven && i == 0;
            if (points.Speeds[j] > minimum && (surface || points.Speeds[i] > minimum)) {
                speedPairs.emplace_back(i, j);
                speedUsed[i] = speedUsed[j] = true;
            }
        }
    std::vector<int> speedSlot;
    addLevels(points.SpeedHeights, speedSlot, SpeedLevels, speedUsed);
    for (auto [i, j] : speedPairs)
        SpeedPairs.push_back({speedSlot[i], speedSlot[j], points.Speeds[j] - points.Speeds[i],
                              std::log(points.SpeedHeights[j] / points.SpeedHeights[i]),
                              points.SpeedHeights[j] - points.SpeedHeights[i]});

    const std::size_t m = std::min(points.TemperatureHeights.size(), points.Temperatures.size());
    const auto& temperature = points.Temperatures;
    std::vector<bool> temperatureUsed(m, false);
    std::vector<std::pair<std::size_t, std::size_t>> temperaturePairs;
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 1; j < m; ++j)
            if (std::fabs(temperature[i]) < 500.0 && std::fabs(temperature[j]) < 500.0) {
                temperaturePairs.emplace_back(i, j);
                temperatureUsed[i] = temperatureUsed[j] = true;
            }
    std::vector<int> temperatureSlot;
    addLevels(points.TemperatureHeights, temperatureSlot, TemperatureLevels, temperatureUsed);
    for (auto [i, j] : temperaturePairs)
        TemperaturePairs.push_back({temperatureSlot[i], temperatureSlot[j], temperature[j] - temperature[i],
                                    std::log(points.TemperatureHeights[j] / points.TemperatureHeights[i]),
                                    points.TemperatureHeights[j] - points.TemperatureHeights[i]});

    // A share is at most the sum it belongs to only when no share is negative: weights not below 0 and,
    // for the shares divided by the height difference, every difference above 0.
    SharesBoundResidual = SpeedWeight >= 0.0 && TemperatureWeight >= 0.0;
    if (Weighting == 1)
        for (const TPair& pair : TemperaturePairs)
            if (!(pair.HeightDifference > 0.0))
                SharesBoundResidual = false;
    // The probes: the pairs over the widest height ratio for their weighting, where a trial's misfit
    // usually shows most. Which pairs they are only decides how often a trial is settled early.
    const auto widest = [](const std::vector<TPair>& pairs, uint8_t weighting) {
        int chosen = -1;
        double largest = -1.0;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const TPair& pair = pairs[k];
            double spread = pair.LogRatio * pair.LogRatio;
            if (weighting == 1)
                spread /= pair.HeightDifference;
            else if (weighting == 2)
                spread /= pair.HeightDifference * pair.HeightDifference;
            if (spread > largest) {
                largest = spread;
                chosen = static_cast<int>(k);
            }
        }
        return chosen;
    };
    TemperatureProbe = widest(TemperaturePairs, Weighting);
    SpeedProbe = widest(SpeedPairs, 0);
}

double TProfileResidual::Evaluate(double uStar, double tStar, std::span<double> scratch) const
{
    return EvaluateBelow(uStar, tStar, std::numeric_limits<double>::infinity(), scratch);
}

double TProfileResidual::EvaluateBelow(double uStar, double tStar, double bound, std::span<double> scratch) const
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    const TProfileTerms terms = ProfileTerms(uStar, tStar, Scale);
    const bool bounded = std::isfinite(bound);
    // A single share settles a trial early: rounding is monotone, so adding shares that are not
    // negative never lowers a sum, and a share is at most its sum, the weighted sum at most the
    // residual. When the probe's share already puts the residual at or above the bound, the trial
    // cannot win and the corrections at the other levels are not worked.
    const bool probing = bounded && SharesBoundResidual;
    // Each correction once per height: the same value the pairwise form computes at every use.
    double* psiM = scratch.data();
    double* psiH = scratch.data() + SpeedLevels.size();
    int probeLower = -1;
    int probeUpper = -1;
    if (probing && TemperatureProbe >= 0) {
        const TPair& probe = TemperaturePairs[static_cast<std::size_t>(TemperatureProbe)];
        probeLower = probe.Lower;
        probeUpper = probe.Upper;
        psiH[probeLower] = ProfilePsiH(TemperatureLevels[static_cast<std::size_t>(probeLower)], terms);
        psiH[probeUpper] = ProfilePsiH(TemperatureLevels[static_cast<std::size_t>(probeUpper)], terms);
        if (TemperatureWeight * TemperatureShare(probe, terms.TStarOverK, psiH) >= bound)
            return Infinity;
    }
    for (std::size_t k = 0; k < TemperatureLevels.size(); ++k)
        if (static_cast<int>(k) != probeLower && static_cast<int>(k) != probeUpper)
            psiH[k] = ProfilePsiH(TemperatureLevels[k], terms);
    const double temperatureTerm = TemperatureWeight * TemperatureSum(terms, psiH);
    // Both terms are sums of squares: once the cheaper temperature term reaches the bound, the whole
    // residual does too (adding a non-negative number never lowers a sum), and the trial cannot win.
    if (bounded && temperatureTerm >= bound)
        return Infinity;
    probeLower = -1;
    probeUpper = -1;
    if (probing && SpeedProbe >= 0) {
        const TPair& probe = SpeedPairs[static_cast<std::size_t>(SpeedProbe)];
        probeLower = probe.Lower;
        probeUpper = probe.Upper;
        psiM[probeLower] = ProfilePsiM(SpeedLevels[static_cast<std::size_t>(probeLower)], terms);
        psiM[probeUpper] = ProfilePsiM(SpeedLevels[static_cast<std::size_t>(probeUpper)], terms);
        if (temperatureTerm + SpeedWeight * SpeedShare(probe, terms.UStarOverK, psiM) >= bound)
            return Infinity;
    }
    for (std::size_t k = 0; k < SpeedLevels.size(); ++k)
        if (static_cast<int>(k) != probeLower && static_cast<int>(k) != probeUpper)
            psiM[k] = ProfilePsiM(SpeedLevels[k], terms);
    double speedSum = 0.0;
    for (const TPair& pair : SpeedPairs)
        speedSum += SpeedShare(pair, terms.UStarOverK, psiM);
    return temperatureTerm + SpeedWeight * speedSum;
}

double TProfileResidual::TemperatureShare(const TPair& pair, double tStarOverK, const double* psiH) const
{
    const double p = tStarOverK * (pair.LogRatio - psiH[pair.Upper] + psiH[pair.Lower]);
    const double r = pair.Difference - p;
    switch (Weighting) {
    case 0: return r * r;
    case 1: return r * r / pair.HeightDifference;
    case 2: {
        const double q = r / pair.HeightDifference;
        return q * q;
    }
    default: return 0.0;
    }
}

double TProfileResidual::SpeedShare(const TPair& pair, double uStarOverK, const double* psiM)
{
    const double p = uStarOverK * (pair.LogRatio - psiM[pair.Upper] + psiM[pair.Lower]);
    const double d = pair.Difference - p;
    return d * d;
}

double TProfileResidual::TemperatureSum(const TProfileTerms& terms, const double* psiH) const
{
    // Any other weighting adds nothing: the sum stays +0.
    double temperatureSum = 0.0;
    for (const TPair& pair : TemperaturePairs)
        temperatureSum += TemperatureShare(pair, terms.TStarOverK, psiH);
    return temperatureSum;
}

void TProfileResidual::EvaluateRow(double uStar, std::span<const double> tStars, double bound,
                                   std::span<double> residuals, std::span<unsigned char> settled,
                                   TRowScratch& scratch) const
{
    // Which trials count as cheap only decides the path of their evaluation: either gives the same bits.
    // A trial's mark: left to the caller, cheap (worked here), or settled by its probe.
    constexpr unsigned char Open = 0;
    constexpr unsigned char Cheap = 1;
    constexpr unsigned char Probed = 2;
    const std::size_t count = tStars.size();
    const std::size_t speedLevels = SpeedLevels.size();
    const std::size_t levels = speedLevels + TemperatureLevels.size();
    scratch.Corrections.resize(levels * count);
    for (std::vector<double>* column : {&scratch.MOLength, &scratch.InverseL, &scratch.TStarOverK,
                                        &scratch.UnstableCoefficient, &scratch.StableCoefficient})
        column->resize(count);
    scratch.TemperatureSums.assign(count, 0.0);
    scratch.SpeedSums.assign(count, 0.0);
    double* const moLength = scratch.MOLength.data();
    double* const inverseL = scratch.InverseL.data();
    double* const tStarOverK = scratch.TStarOverK.data();
    double* const unstableCoefficient = scratch.UnstableCoefficient.data();
    double* const stableCoefficient = scratch.StableCoefficient.data();
    const double uStarOverK = ProfileTerms(uStar, 0.0, Scale).UStarOverK;
    bool any = false;
    for (std::size_t k = 0; k < count; ++k) {
        const TProfileTerms terms = ProfileTerms(uStar, tStars[k], Scale);
        moLength[k] = terms.MOLength;
        inverseL[k] = terms.InverseL;
        tStarOverK[k] = terms.TStarOverK;
        unstableCoefficient[k] = terms.UnstableCoefficient;
        stableCoefficient[k] = terms.StableCoefficient;
    }
    for (std::size_t k = 0; k < count; ++k) {
        settled[k] = inverseL[k] >= 0.0 ? Cheap : Open;
        any = any || settled[k] == Cheap;
    }
    // The other trials are tried against the bound with their probe's share alone, as EvaluateBelow
    // tries them first; those it settles cannot win and take +infinity.
    if (std::isfinite(bound) && SharesBoundResidual && TemperatureProbe >= 0) {
        const TPair& probe = TemperaturePairs[static_cast<std::size_t>(TemperatureProbe)];
        const double lowerHeight = TemperatureLevels[static_cast<std::size_t>(probe.Lower)];
        const double upperHeight = TemperatureLevels[static_cast<std::size_t>(probe.Upper)];
        scratch.ProbeCorrections.resize(TemperatureLevels.size());
        double* const psiH = scratch.ProbeCorrections.data();
        for (std::size_t k = 0; k < count; ++k) {
            if (settled[k] != Open)
                continue;
            const TProfileTerms terms{
                moLength[k], inverseL[k], uStarOverK, tStarOverK[k], unstableCoefficient[k], stableCoefficient[k]};
            psiH[probe.Lower] = ProfilePsiH(lowerHeight, terms);
            psiH[probe.Upper] = ProfilePsiH(upperHeight, terms);
            if (TemperatureWeight * TemperatureShare(probe, terms.TStarOverK, psiH) >= bound) {
                residuals[k] = std::numeric_limits<double>::infinity();
                settled[k] = Probed;
            }
        }
    }
    if (!any)
        return;
    // Column k of level l at Corrections[l count + k]: psi_m at the speed levels, then psi_h; 0 for
    // the trials that are not cheap.
    double* const corrections = scratch.Corrections.data();
    const auto workLevel = [&](std::size_t l) {
        const bool speed = l < speedLevels;
        const double z = speed ? SpeedLevels[l] : TemperatureLevels[l - speedLevels];
        double* const column = corrections + l * count;
        for (std::size_t k = 0; k < count; ++k) {
            const TProfileTerms terms{
                moLength[k], inverseL[k], uStarOverK, tStarOverK[k], unstableCoefficient[k], stableCoefficient[k]};
            if (speed)
                column[k] = terms.InverseL >= 0.0 ? ProfilePsiM(z, terms) : 0.0;
            else
                column[k] = terms.InverseL >= 0.0 ? ProfilePsiH(z, terms) : 0.0;
        }
    };

    // The sums pair by pair, in the pairs' order, each over the whole block: every trial's sum takes
    // its shares in the order Evaluate takes them, and the trials are independent, so the loops over
    // the block vectorise without changing a bit.
    const auto addTemperatureShares = [&](const TPair& pair, double* sums) {
        const double* const upper = corrections + (speedLevels + static_cast<std::size_t>(pair.Upper)) * count;
        const double* const lower = corrections + (speedLevels + static_cast<std::size_t>(pair.Lower)) * count;
        const double logRatio = pair.LogRatio;
        const double difference = pair.Difference;
        const double heightDifference = pair.HeightDifference;
        switch (Weighting) {
        case 0:
            for (std::size_t k = 0; k < count; ++k) {
                const double r = difference - tStarOverK[k] * (logRatio - upper[k] + lower[k]);
                sums[k] += r * r;
            }
            break;
        case 1:
            for (std::size_t k = 0; k < count; ++k) {
                const double r = difference - tStarOverK[k] * (logRatio - upper[k] + lower[k]);
                sums[k] += r * r / heightDifference;
            }
            break;
        case 2:
            for (std::size_t k = 0; k < count; ++k) {
                const double q = (difference - tStarOverK[k] * (logRatio - upper[k] + lower[k])) / heightDifference;
                sums[k] += q * q;
            }
            break;
        default: break;
        }
    };
    int probeLower = -1;
    int probeUpper = -1;
    if (std::isfinite(bound) && SharesBoundResidual && TemperatureProbe >= 0) {
        // The probe's share first (0 + share is the share): when it settles every cheap trial, the
        // other levels are not worked.
        const TPair& probe = TemperaturePairs[static_cast<std::size_t>(TemperatureProbe)];
        probeLower = probe.Lower;
        probeUpper = probe.Upper;
        workLevel(speedLevels + static_cast<std::size_t>(probeLower));
        workLevel(speedLevels + static_cast<std::size_t>(probeUpper));
        scratch.ProbeSums.assign(count, 0.0);
        double* const shares = scratch.ProbeSums.data();
        addTemperatureShares(probe, shares);
        bool open = false;
        for (std::size_t k = 0; k < count; ++k)
            open = open || (settled[k] == Cheap && !(TemperatureWeight * shares[k] >= bound));
        if (!open) {
            for (std::size_t k = 0; k < count; ++k)
                if (settled[k] == Cheap)
                    residuals[k] = std::numeric_limits<double>::infinity();
            return;
        }
    }
    for (std::size_t l = 0; l < TemperatureLevels.size(); ++l)
        if (static_cast<int>(l) != probeLower && static_cast<int>(l) != probeUpper)
            workLevel(speedLevels + l);
    double* const temperatureSums = scratch.TemperatureSums.data();
    for (const TPair& pair : TemperaturePairs)
        addTemperatureShares(pair, temperatureSums);
    // The temperature terms, and whether any cheap trial's stays below the bound. When none does, no
    // cheap trial can win (adding the speed term never lowers a sum: see EvaluateBelow), and the speed
    // terms are not worked.
    bool open = false;
    for (std::size_t k = 0; k < count; ++k) {
        temperatureSums[k] = TemperatureWeight * temperatureSums[k];
        open = open || (settled[k] == Cheap && temperatureSums[k] < bound);
    }
    if (!open) {
        for (std::size_t k = 0; k < count; ++k)
            if (settled[k] == Cheap)
                residuals[k] = std::numeric_limits<double>::infinity();
        return;
    }
    for (std::size_t l = 0; l < speedLevels; ++l)
        workLevel(l);
    double* const speedSums = scratch.SpeedSums.data();
    for (const TPair& pair : SpeedPairs) {
        const double* const upper = corrections + static_cast<std::size_t>(pair.Upper) * count;
        const double* const lower = corrections + static_cast<std::size_t>(pair.Lower) * count;
        const double logRatio = pair.LogRatio;
        const double difference = pair.Difference;
        for (std::size_t k = 0; k < count; ++k) {
            const double d = difference - uStarOverK * (logRatio - upper[k] + lower[k]);
            speedSums[k] += d * d;
        }
    }
    for (std::size_t k = 0; k < count; ++k)
        if (settled[k] == Cheap)
            residuals[k] = temperatureSums[k] + SpeedWeight * speedSums[k];
}

double TProfileResidual::Evaluate(double uStar, double tStar) const
{
    std::vector<double> scratch(ScratchSize());
    return Evaluate(uStar, tStar, scratch);
}

// ---- The searches -----------------------------------------------------------------------------------

TGridBest CoarseSearch(const TProfileResidual& residual, bool parallel, TProfileFitControl& control)
{
    const std::vector<double> u = RunningSequence(1e-20, 0.002, [](double x) { return x <= 3.0; });
    const std::vector<double> t = RunningSequence(3.0, -0.002, [](double x) { return x >= -5.0; });
    TPacer pacer(control);
    return ScanFixedGrid(residual, u, t, TGridBest{}, parallel, pacer);
}

TGridBest RefineStable(const TProfileResidual& residual, TGridBest start, bool parallel, TProfileFitControl& control)
{
    TPacer pacer(control);
    TGridBest best = start;
    best.Stopped = false;
    best.Residual = residual.Evaluate(best.UStar, best.TStar);
    const std::vector<double> u = RunningSequence(0.0001, 0.001, [](double x) { return x < 3.0; });
    const std::vector<double> t = RunningSequence(0.0, 0.001, [](double x) { return x < 2.0; });
    best = ScanFixedGrid(residual, u, t, best, parallel, pacer);
    if (best.Stopped)
        return best;
    std::vector<double> scratch(residual.ScratchSize());
    constexpr TRefinementPass passes[] = {{0.0005, 40 * 0.0005},
                                          {0.0002, 40 * 0.0002},
                                          {0.00002, 40 * 0.00002},
                                          {0.000002, 40 * 0.000002},
                                          {0.0000005, 40 * 0.0000005}};
    for (const TRefinementPass& pass : passes) {
        RefinePass(residual, best, pass.Step, pass.HalfWidth, true, scratch, pacer);
        if (best.Stopped)
            break;
    }
    return best;
}

TGridBest RefineUnstable(const TProfileResidual& residual, TGridBest start, TProfileFitControl& control)
{
    TPacer pacer(control);
    TGridBest best = start;
    best.Stopped = false;
    best.Residual = residual.Evaluate(best.UStar, best.TStar);
    std::vector<double> scratch(residual.ScratchSize());
    constexpr TRefinementPass passes[] = {{0.001, 0.2},
                                          {0.0002, 40 * 0.0002},
                                          {0.00005, 40 * 0.00005},
                                          {0.00002, 30 * 0.00002},
                                          {0.000002, 30 * 0.000002},
                                          {0.0000005, 30 * 0.0000005}};
    for (const TRefinementPass& pass : passes) {
        RefinePass(residual, best, pass.Step, pass.HalfWidth, false, scratch, pacer);
        if (best.Stopped)
            break;
    }
    return best;
}

TZoLimits EffectiveZoLimits(const TProfileFitSettings& settings)
{
    // A minimum at or above the maximum would leave nothing to scan: it counts as no limits.
    if (settings.ZoLimited && settings.ZoMinimum < settings.ZoMaximum)
        return {settings.ZoMinimum, settings.ZoMaximum};
    return {};
}

namespace {

// One Zo scan from `low` while z <= `high`, the step chosen from the current z. The best starts at 1e30.
struct TZoScan
{
    double Zo = 0.0;
    bool Found = false;
};
TZoScan ScanZo(const std::vector<double>& heights, const std::vector<double>& speeds,
               const std::vector<double>& psiAtHeights, const TProfileTerms& terms, double low, double high,
               double fineStep, double middleStep, double coarseStep, TPacer& pacer)
{
    TZoScan result;
    double best = 1e30;
    int sinceLook = 0;
    for (double z = low; z <= high;) {
        const double psiZo = ProfilePsiM(z, terms);
        double sum = 0.0;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const double d = speeds[i] - terms.UStarOverK * (std::log(heights[i] / z) - psiAtHeights[i] + psiZo);
            sum += d * d;
        }
        if (sum < best) {
            best = sum;
            result.Zo = z;
            result.Found = true;
        }
        z += z <= 0.02 ? fineStep : (z <= 0.1 ? middleStep : coarseStep);
        if (++sinceLook == ScanBlockSize) {
            sinceLook = 0;
            if (!pacer.BlockDone())
                break;
        }
    }
    return result;
}

} // namespace

TZoEstimate EstimateZo(const TProfilePoints& points, const TProfileTerms& terms, const TProfileFitSettings& settings,
                       double previousZo, TProfileFitControl& control)
{
    TPacer pacer(control);
    // From point 1 (the lowest sensor takes no part), speeds above 0.25 m/s; psi_m at each is fixed.
    std::vector<double> heights;
    std::vector<double> speeds;
    std::vector<double> psi;
    const std::size_t n = std::min(points.SpeedHeights.size(), points.Speeds.size());
    for (std::size_t i = 1; i < n; ++i)
        if (points.Speeds[i] > 0.25) {
            heights.push_back(points.SpeedHeights[i]);
            speeds.push_back(points.Speeds[i]);
            psi.push_back(ProfilePsiM(points.SpeedHeights[i], terms));
        }
    const TZoLimits limits = EffectiveZoLimits(settings);
    TZoEstimate estimate;
    estimate.Zo = previousZo;
    const TZoScan first = ScanZo(heights, speeds, psi, terms, limits.Minimum, limits.Maximum, 1e-6, 1e-5, 1e-4, pacer);
    if (pacer.IsStopped()) {
        estimate.Stopped = true;
        return estimate;
    }
    if (!first.Found)
        return estimate;
    estimate.Zo = first.Zo;
    const TZoScan second = ScanZo(heights, speeds, psi, terms, std::max(0.1 * first.Zo, limits.Minimum),
                                  std::min(10.0 * first.Zo, limits.Maximum), 1e-7, 1e-6, 1e-5, pacer);
    estimate.Stopped = pacer.IsStopped();
    if (second.Found)
        estimate.Zo = second.Zo;
    return estimate;
}

TSurfaceTemperatureEstimate EstimateSurfaceTemperature(const TProfilePoints& points, const TProfileTerms& terms,
                                                       double zo, const TProfileFitSettings& settings,
                                                       TProfileFitControl& control)
{
    TSurfaceTemperatureEstimate estimate;
    const std::size_t m = std::min(points.TemperatureHeights.size(), points.Temperatures.size());
    if (m == 0) {
        estimate.SurfaceTemperature = settings.SurfaceTemperature;
        return estimate;
    }
    // The profile term of each temperature is fixed while T0 runs.
    std::vector<double> temperature;
    std::vector<double> profile;
    const double psiZo = ProfilePsiH(zo, terms);
    for (std::size_t i = 0; i < m; ++i)
        if (points.Temperatures[i] > -99.9) {
            const double z = points.TemperatureHeights[i];
            temperature.push_back(points.Temperatures[i]);
            profile.push_back(terms.TStarOverK * (std::log(z / zo) - ProfilePsiH(z, terms) + psiZo));
        }
    TPacer pacer(control);
    double best = 1e30;
    double bestT0 = 0.0;
    int sinceLook = 0;
    for (double t0 = -80.0; t0 <= 80.0; t0 += 0.001) {
        double sum = 0.0;
        for (std::size_t i = 0; i < temperature.size(); ++i) {
            const double d = temperature[i] - (profile[i] + t0);
            sum += d * d;
        }
        if (sum < best) {
            best = sum;
            bestT0 = t0;
        }
        if (++sinceLook == ScanBlockSize) {
            sinceLook = 0;
            if (!pacer.BlockDone())
                break;
        }
    }
    estimate.SurfaceTemperature = bestT0;
    estimate.Stopped = pacer.IsStopped();
    return estimate;
}

TProfileFitResults FitProfile(const TProfilePoints& points, const TProfileFitSettings& settings,
                              const TProfileFitResults& previous, TProfileFitControl& control)
{
    TProfileFitResults results = previous;
    results.Stopped = false;
    const TProfileResidual residual(points, settings);

    const auto stop = [&](const TProfileFitResults& reached) {
        TProfileFitResults restored = previous;
        restored.Residual = reached.Residual;
        restored.Terms = RestoredProfileTerms(previous.UStar, previous.TStar, previous.MOLength, reached.Terms);
        restored.Stopped = true;
        return restored;
    };

    const TGridBest coarse = CoarseSearch(residual, settings.Parallel, control);
    results.UStar = coarse.UStar;
    results.TStar = coarse.TStar;
    results.Terms = ProfileTerms(coarse.UStar, coarse.TStar, residual.TemperatureScale());
    results.MOLength = results.Terms.MOLength;
    if (coarse.Stopped)
        return stop(results);

    const TGridBest refined = results.MOLength > 0.0 ? RefineStable(residual, coarse, settings.Parallel, control)
                                                     : RefineUnstable(residual, coarse, control);
    results.UStar = refined.UStar;
    results.TStar = refined.TStar;
    results.Residual = refined.Residual;
    results.Terms = ProfileTerms(refined.UStar, refined.TStar, residual.TemperatureScale());
    results.MOLength = results.Terms.MOLength;
    if (refined.Stopped)
        return stop(results);

    if (!points.ZoGiven) {
        const TZoEstimate zo = EstimateZo(points, results.Terms, settings, previous.Zo, control);
        if (zo.Stopped)
            return stop(results);
        results.Zo = zo.Zo;
    } else {
        results.Zo = settings.SurfaceZo;
    }

    const TSurfaceTemperatureEstimate surface =
        EstimateSurfaceTemperature(points, results.Terms, results.Zo, settings, control);
    if (surface.Stopped)
        return stop(results);
    results.SurfaceTemperature = surface.SurfaceTemperature;
    return results;
}

// ---- The Richardson estimate ------------------------------------------------------------------------

TRichardsonEstimate EstimateRichardson(const TProfilePoints& points, double surfaceZo, double surfaceTemperature,
                                       const TRichardsonEstimate& previous)
{
    TRichardsonEstimate estimate = previous;
    estimate.Ok = false;
    estimate.SurfaceTemperatureSet = false;
    const std::size_t n = std::min(points.SpeedHeights.size(), points.Speeds.size());
    const std::size_t m = std::min(points.TemperatureHeights.size(), points.Temperatures.size());
    const auto& zT = points.TemperatureHeights;
    const auto& T = points.Temperatures;
    const auto& zU = points.SpeedHeights;
    const auto& U = points.Speeds;

    // Temperature levels: the lowest and the highest point with a valid temperature. (Starting from the
    // end points would let a missing reading, -9999, of the lowest or highest sensor into the gradient.)
    double lowerT = 1e20;
    double upperT = -1e20;
    std::size_t lowT = 0;
    std::size_t highT = 0;
    for (std::size_t k = 0; k < m; ++k) {
        if (!(T[k] > -98.0))
            continue;
        if (zT[k] < lowerT) {
            lowerT = zT[k];
            lowT = k;
        }
        if (zT[k] > upperT) {
            upperT = zT[k];
            highT = k;
        }
    }
    // Speed levels: the lowest and the highest point with a positive speed.
    double lowerU = 1e20;
    double upperU = 0.0;
    std::size_t lowU = 0;
    std::size_t highU = n > 0 ? n - 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!(U[k] > 0.0))
            continue;
        if (zU[k] < lowerU) {
            lowerU = zU[k];
            lowU = k;
        }
        if (zU[k] > upperU) {
            upperU = zU[k];
            highU = k;
        }
    }

    estimate.RichardsonNumber = 0.0;
    estimate.RichardsonHeight = 2.0;
    if (n == 0 || m == 0)
        return estimate;
    const double dU = U[highU] - U[lowU];
    const double dzU = upperU - lowerU;
    const double dzT = upperT - lowerT;
    if (dU <= 0.0 || dzU <= 0.0 || dzT <= 0.0) {
        // Without any valid temperature the surface keeps the map surface's.
        if (upperT < lowerT) {
            estimate.SurfaceTemperature = surfaceTemperature;
            estimate.SurfaceTemperatureSet = true;
        }
        return estimate;
    }
    const double meanLevelTemperature = (T[highT] + T[lowT]) / 2.0 + KelvinOffset;
    const double shear = dU / dzU;
    estimate.RichardsonNumber = Gravity * ((T[highT] - T[lowT]) / dzT) / (meanLevelTemperature * (shear * shear));
    estimate.RichardsonHeight = (upperU + lowerU) / 2.0;

    bool clamped = false;
    estimate.MOLength = MOLengthFromRichardson(estimate.RichardsonNumber, estimate.RichardsonHeight, clamped);
    if (estimate.MOLength == 0.0)
        return estimate;
    estimate.Terms.MOLength = estimate.MOLength;
    estimate.Terms.InverseL = 1.0 / estimate.MOLength;
    estimate.Terms.UnstableCoefficient = 16.0 * estimate.Terms.InverseL;
    estimate.Terms.StableCoefficient = -4.8 * estimate.Terms.InverseL;

    double sum = 0.0;
    int count = 0;
    const double psiZo = ProfilePsiM(surfaceZo, estimate.Terms);
    for (std::size_t k = 0; k < n; ++k)
        if (U[k] > 0.25) {
            sum += U[k] * VonKarmanConstant / (std::log(zU[k] / surfaceZo) - ProfilePsiM(zU[k], estimate.Terms) + psiZo);
            ++count;
        }
    if (count == 0)
        return estimate;
    estimate.UStar = sum / count;

    double temperatureSum = 0.0;
    int temperatureCount = 0;
    for (std::size_t k = 0; k < m; ++k)
        if (T[k] > -98.0) {
            temperatureSum += T[k];
            ++temperatureCount;
        }
    if (temperatureCount == 0) {
        estimate.SurfaceTemperature = surfaceTemperature;
        estimate.SurfaceTemperatureSet = true;
        return estimate;
    }
    estimate.MeanTemperature = temperatureSum / temperatureCount;
    estimate.TStar =
        estimate.UStar * estimate.UStar * (estimate.MeanTemperature + KelvinOffset) / (VonKarmanGravity * estimate.MOLength);
    estimate.Terms.UStarOverK = InverseVonKarmanConstant * estimate.UStar;
    estimate.Terms.TStarOverK = InverseVonKarmanConstant * estimate.TStar;
    // From the lowest valid temperature level (point 0 whenever its reading is valid).
    const double z0 = zT[lowT];
    estimate.SurfaceTemperature = T[lowT] -
        InverseVonKarmanConstant * estimate.TStar *
            (std::log(z0 / surfaceZo) - ProfilePsiH(z0, estimate.Terms) + ProfilePsiH(surfaceZo, estimate.Terms));
    estimate.SurfaceTemperatureSet = true;
    estimate.Ok = true;
    return estimate;
}
