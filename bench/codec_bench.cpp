#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "synthetic_canvas.h"
#include "synthetic_png.h"

namespace {

void bindOnce()
{
    // The initialiser of a local static runs on the first call only, so the table is bound once
    // however often the benchmarks are entered. If loading throws, the static stays uninitialised
    // and the next call tries again.
    [[maybe_unused]] static const bool bound = (vellir::loadPngEntryPoints(), true);
}

void savePng(benchmark::State& state)
{
    bindOnce();
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto canvas = vellir::bench::syntheticCanvas(width, width * 3 / 4);
    for (auto _ : state) {
        // The null device discards the bytes, which keeps disk speed out of the figure.
        vellir::savePNG("/dev/null", *canvas);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * (width * 3 / 4) * 4);
}
BENCHMARK(savePng)->Arg(256)->Arg(2000)->Unit(benchmark::kMillisecond);

void loadPng(benchmark::State& state)
{
    bindOnce();
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const std::string file = "vellir-bench-" + std::to_string(width) + ".png";
    vellir::savePNG(file, *vellir::bench::syntheticCanvas(width, width * 3 / 4));
    for (auto _ : state) {
        // The returned canvas is a temporary that dies within the iteration, so freeing it is
        // timed as well.
        benchmark::DoNotOptimize(vellir::loadPNG(file));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * (width * 3 / 4) * 4);
    std::remove(file.c_str());
}
BENCHMARK(loadPng)->Arg(256)->Arg(2000)->Unit(benchmark::kMillisecond);

// The reader on the formats whose rows differ most in size against their
// pixels, and on one of each way it holds Adam7 passes (all of them for 8-bit
// grey; all but the last for grey and alpha; fewer for colour), with and
// without interlacing. Making the input holds no image whole, so a run of one
// of these alone peaks at what the reader spends.
void loadFormat(benchmark::State& state, vellir::bench::PngFormat format, bool interlaced)
{
    bindOnce();
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const std::string file = "vellir-bench-format-" + std::to_string(width) + ".png";
    vellir::bench::writeSyntheticPng(file, width, width * 3 / 4, format, interlaced);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vellir::loadPNG(file));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * (width * 3 / 4) * 4);
    std::remove(file.c_str());
}
constexpr vellir::bench::PngFormat grey8 {PNG_COLOR_TYPE_GRAY, 8};
constexpr vellir::bench::PngFormat greyAlpha8 {PNG_COLOR_TYPE_GRAY_ALPHA, 8};
constexpr vellir::bench::PngFormat rgb8 {PNG_COLOR_TYPE_RGB, 8};
constexpr vellir::bench::PngFormat rgba8 {PNG_COLOR_TYPE_RGB_ALPHA, 8};
constexpr vellir::bench::PngFormat rgba16 {PNG_COLOR_TYPE_RGB_ALPHA, 16};
BENCHMARK_CAPTURE(loadFormat, grey8, grey8, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, grey8_adam7, grey8, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, greyAlpha8, greyAlpha8, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, greyAlpha8_adam7, greyAlpha8, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgb8, rgb8, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgb8_adam7, rgb8, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgba8, rgba8, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgba8_adam7, rgba8, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgba16, rgba16, false)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFormat, rgba16_adam7, rgba16, true)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
