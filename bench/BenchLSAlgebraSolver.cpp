// The LS algebra's least-squares solve, which runs eleven times per tracer and step: systems of a few
// sensors and unknowns up to a large field campaign's 40 sensors and 12 unknowns.
#include <benchmark/benchmark.h>

#include "dispersion/LSAlgebraSolver.h"

namespace {

void BM_SolveLeastSquares(benchmark::State& state)
{
    const Eigen::Index rows = state.range(0);
    const Eigen::Index cols = state.range(1);
    Eigen::MatrixXd a(rows, cols);
    Eigen::VectorXd b(rows);
    for (Eigen::Index r = 0; r < rows; ++r) {
        for (Eigen::Index c = 0; c < cols; ++c)
            a(r, c) = 1.0 + static_cast<double>((r * 7 + c * 13) % 17);
        b(r) = 1e-5 * static_cast<double>(r + 1);
    }
    for (auto _ : state) {
        const TLSSolution s = SolveLeastSquares(a, b);
        benchmark::DoNotOptimize(s.X.data());
        benchmark::DoNotOptimize(ConditionNumber(s.W, true));
    }
}
BENCHMARK(BM_SolveLeastSquares)->Args({3, 2})->Args({8, 4})->Args({40, 12});

} // namespace
