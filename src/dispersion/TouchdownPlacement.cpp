#include "dispersion/TouchdownPlacement.h"

#include "platform/WorkerCount.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Half away from zero, as the map's own rounding; only called with values well inside int32.
inline int32_t RoundAway(double v)
{
    const double r = std::trunc(v);
    if (v >= 0.0)
        return static_cast<int32_t>(v - r >= 0.5 ? r + 1.0 : r);
    return static_cast<int32_t>(r - v >= 0.5 ? r - 1.0 : r);
}

// The pixel of a touchdown, inlined into the placement loop (TouchdownPixel is the same function).
inline TPixel PlacementPixel(const TPlacementFrame& frame, double x, double y)
{
    const double fx = x * frame.CosOverScale + frame.X + y * frame.SinOverScale - 0.5;
    const double fy = x * frame.SinOverScale + frame.Y - y * frame.CosOverScale - 0.5;
    // Far touchdowns are held to a range that the integer pixel can carry; they lie off every mask.
    constexpr double Far = 1.0e9;
    return {RoundAway(std::clamp(fx, -Far, Far)), RoundAway(std::clamp(fy, -Far, Far))};
}

// One block's results. Each block sits on cache lines of its own, and is written once, when its
// touchdowns are placed: no two workers write the same line.
struct alignas(64) TBlock
{
    std::vector<double> Sums;
    std::vector<uint32_t> HitPixels;
    std::vector<uint32_t> HitSources;
    std::vector<TTouchdownMark> Marks;
    int64_t Counted = 0;
    bool Ended = false; // the catalog's end was met inside the block
    bool Skipped = true; // not worked (cancelled)
};

// The touchdowns of a catalog are scattered over the mask, so nearly every read of it misses the cache:
// the pixels of this many touchdowns are worked out first and their mask lines fetched, then read.
constexpr std::size_t PlacementChunk = 64;

// The touchdowns first..last of one block, worked in locals and handed to the block at the end. Marks
// are a template switch: without them the loop is the same as if they did not exist.
template <bool Marks>
void PlaceBlock(std::span<const TTouchdown> touchdowns, std::size_t first, std::size_t last,
                const TPlacementFrame& frame, const TSourceMaskView& mask, int32_t particles, int32_t groups,
                TBlock& block)
{
    const std::size_t sources = mask.SourceColors.size();
    std::vector<double> sums(block.Sums.size(), 0.0);
    std::vector<uint32_t> hitPixels;
    std::vector<uint32_t> hitSources;
    std::vector<TTouchdownMark> marks;
    int64_t counted = 0;
    bool ended = false;
    const auto onMask = [&](const TPixel& p) { return p.X >= 0 && p.Y >= 0 && p.X < mask.Width && p.Y < mask.Height; };
    const auto offsetOf = [&](const TPixel& p) {
        return static_cast<uint32_t>(p.Y) * static_cast<uint32_t>(mask.Stride) + static_cast<uint32_t>(p.X);
    };
    std::array<TPixel, PlacementChunk> pixels;
    for (std::size_t start = first; start < last && !ended; start += PlacementChunk) {
        const std::size_t count = std::min(PlacementChunk, last - start);
        for (std::size_t j = 0; j < count; ++j) {
            const TTouchdown& t = touchdowns[start + j];
            pixels[j] = PlacementPixel(frame, t.X, t.Y);
            if (onMask(pixels[j]))
                __builtin_prefetch(mask.Pixels + offsetOf(pixels[j]));
        }
        for (std::size_t j = 0; j < count; ++j) {
            const TTouchdown& t = touchdowns[start + j];
            const TPixel p = pixels[j];
            if (!onMask(p))
                continue;
            if (frame.LimitUpwind && p.X * frame.CosPhi + p.Y * frame.SinPhi > frame.UpwindLimit)
                continue;
            if (t.ParticleIndex > particles) {
                ended = true;
                break;
            }
            const uint32_t offset = offsetOf(p);
            const uint32_t c = mask.Pixels[offset];
            if (c == mask.BaseColor) {
                if constexpr (Marks)
                    marks.push_back({p.X, p.Y, false});
                continue;
            }
            const int g = GroupOfParticle(t.ParticleIndex, particles, groups);
            bool received = false;
            for (std::size_t k = 0; k < sources; ++k)
                if (mask.SourceColors[k] == c) {
                    // The catalog keeps w0 > 0; a record that does not is no touchdown to count.
                    if (!(t.W0 > 0.0f))
                        break;
                    sums[static_cast<std::size_t>(g) * sources + k] += 1.0 / static_cast<double>(t.W0);
                    hitPixels.push_back(offset);
                    hitSources.push_back(static_cast<uint32_t>(k));
                    ++counted;
                    received = true;
                }
            if constexpr (Marks)
                marks.push_back({p.X, p.Y, received});
        }
    }
    block.Sums = std::move(sums);
    block.HitPixels = std::move(hitPixels);
    block.HitSources = std::move(hitSources);
    block.Marks = std::move(marks);
    block.Counted = counted;
    block.Ended = ended;
}

} // namespace

TPlacementFrame MakePlacementFrame(double windDirection, double compassAngle, double metresPerPixel, double x, double y)
{
    const double theta = windDirection + compassAngle + 1.5 * std::numbers::pi;
    const double s = metresPerPixel > 0.0 ? metresPerPixel : 1.0;
    TPlacementFrame frame;
    frame.CosOverScale = std::cos(theta) / s;
    frame.SinOverScale = std::sin(theta) / s;
    frame.X = x;
    frame.Y = y;
    return frame;
}

TPixel TouchdownPixel(const TPlacementFrame& frame, double x, double y)
{
    return PlacementPixel(frame, x, y);
}

int GroupOfParticle(int64_t particleIndex, int64_t particles, int groups)
{
    if (particles < 1 || groups < 1)
        return 0;
    const int64_t g = std::max<int64_t>(particleIndex - 1, 0) * groups / particles;
    return static_cast<int>(std::min<int64_t>(groups - 1, g));
}

double UpwindLimit(std::span<const TPixel> corners, double cosPhi, double sinPhi)
{
    double limit = -1e20;
    for (const TPixel& p : corners)
        limit = std::max(limit, p.X * cosPhi + p.Y * sinPhi);
    return limit;
}

TPlacementResult PlaceTouchdownsOnMask(std::span<const TTouchdown> touchdowns, const TPlacementFrame& frame,
                                       const TSourceMaskView& mask, int32_t particles, int32_t groups, int threads,
                                       const volatile bool* cancel, bool marks,
                                       const std::function<bool(double)>& between)
{
    TPlacementResult result;
    const std::size_t sources = mask.SourceColors.size();
    if (particles < 1 || groups < 1 || groups > 10) {
        result.Status = TPlacementStatus::BadCounts;
        return result;
    }
    result.Sums.assign(static_cast<std::size_t>(groups) * sources, 0.0);
    if (mask.Width <= 0 || mask.Height <= 0 || touchdowns.empty() || (sources == 0 && !marks))
        return result;
    if (mask.Pixels == nullptr || mask.Stride < mask.Width) {
        result.Status = TPlacementStatus::BadMask;
        return result;
    }

    const std::size_t blockCount = (touchdowns.size() + PlacementBlockSize - 1) / PlacementBlockSize;
    std::vector<TBlock> blocks(blockCount);
    auto work = [&](std::size_t b) {
        TBlock& block = blocks[b];
        if (cancel != nullptr && *cancel)
            return;
        block.Skipped = false;
        block.Sums.assign(result.Sums.size(), 0.0);
        const std::size_t first = b * PlacementBlockSize;
        const std::size_t last = std::min(touchdowns.size(), first + PlacementBlockSize);
        if (marks)
            PlaceBlock<true>(touchdowns, first, last, frame, mask, particles, groups, block);
        else
            PlaceBlock<false>(touchdowns, first, last, frame, mask, particles, groups, block);
    };

    const int wanted = WorkerCount(threads);
    // Without a listener all blocks make one round; the rounds change nothing of the sums, which are
    // added in block order below.
    const std::size_t round = between ? static_cast<std::size_t>(wanted) : blockCount;
    std::optional<tbb::task_arena> arena;
    for (std::size_t start = 0; start < blockCount; start += round) {
        const std::size_t end = std::min(blockCount, start + round);
        if (wanted == 1 || end - start == 1) {
            for (std::size_t b = start; b < end; ++b) {
                work(b);
                if (blocks[b].Ended)
                    break;
            }
        } else {
            if (!arena)
                arena.emplace(wanted);
            arena->execute([&] {
                tbb::parallel_for(tbb::blocked_range<std::size_t>(start, end, 1),
                                  [&](const tbb::blocked_range<std::size_t>& r) {
                                      for (std::size_t b = r.begin(); b != r.end(); ++b)
                                          work(b);
                                  });
            });
        }
        bool ended = false;
        for (std::size_t b = start; b < end; ++b)
            ended = ended || (!blocks[b].Skipped && blocks[b].Ended);
        if (ended || end == blockCount)
            break;
        if (between && !between(static_cast<double>(end) / static_cast<double>(blockCount)))
            break; // the blocks not worked stay skipped: the placement is cancelled
    }

    // Blocks in their order, up to the one that met the catalog's end.
    std::size_t hits = 0, marked = 0;
    for (const TBlock& block : blocks) {
        hits += block.HitPixels.size();
        marked += block.Marks.size();
    }
    result.HitPixels.reserve(hits);
    result.HitSources.reserve(hits);
    result.Marks.reserve(marked);
    for (const TBlock& block : blocks) {
        if (block.Skipped) {
            result.Status = TPlacementStatus::Cancelled;
            break;
        }
        for (std::size_t j = 0; j < result.Sums.size(); ++j)
            result.Sums[j] += block.Sums[j];
        result.HitPixels.insert(result.HitPixels.end(), block.HitPixels.begin(), block.HitPixels.end());
        result.HitSources.insert(result.HitSources.end(), block.HitSources.begin(), block.HitSources.end());
        result.Marks.insert(result.Marks.end(), block.Marks.begin(), block.Marks.end());
        result.Counted += block.Counted;
        if (block.Ended)
            break;
    }
    if (result.Status == TPlacementStatus::Cancelled) {
        std::fill(result.Sums.begin(), result.Sums.end(), 0.0);
        result.HitPixels.clear();
        result.HitSources.clear();
        result.Marks.clear();
        result.Counted = 0;
        return result;
    }
    // Each group holds N/G particles: C/Q = (2 / (N/G)) sum 1/w0.
    const double scale = 2.0 * groups / static_cast<double>(particles);
    for (double& v : result.Sums)
        v *= scale;
    return result;
}

bool AverageOverPlatform(std::vector<std::vector<double>>& sums, std::span<const double> speeds)
{
    const std::size_t n = sums.size();
    if (n == 0 || speeds.size() != n)
        return false;
    for (const auto& point : sums)
        if (point.size() != sums[0].size())
            return false;
    const double u0 = speeds[0];
    for (std::size_t j = 1; j < n; ++j) {
        const double weight = speeds[j] > 0.0 ? u0 / speeds[j] : 1.0;
        for (std::size_t v = 0; v < sums[0].size(); ++v)
            sums[0][v] += sums[j][v] * weight;
    }
    for (double& v : sums[0])
        v /= static_cast<double>(n);
    return true;
}
