#include "shapes/ImagePicture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

// The display of an imported picture is made again after every turn or resize of its frame: a site
// plan of 1200 x 800 pixels turned by 30 degrees.
static void BM_RotatePicture(benchmark::State& state)
{
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(qRgb(120, 160, 90));
    const double a = std::numbers::pi / 6.0;
    const int width = static_cast<int>(std::ceil(1199 * std::cos(a) + 799 * std::sin(a))) + 1;
    const int height = static_cast<int>(std::ceil(1199 * std::sin(a) + 799 * std::cos(a))) + 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(RotatePicture(picture, width, height, 1200.0, 800.0, a));
}
BENCHMARK(BM_RotatePicture)->Unit(benchmark::kMillisecond);
