#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "synthetic_canvas.h"

namespace {

void bindOnce()
{
    [[maybe_unused]] static const bool bound = (vellir::loadPngEntryPoints(), true);
}

void savePng(benchmark::State& state)
{
    bindOnce();
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto canvas = vellir::bench::syntheticCanvas(width, width * 3 / 4);
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(vellir::loadPNG(file));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * (width * 3 / 4) * 4);
    std::remove(file.c_str());
}
BENCHMARK(loadPng)->Arg(256)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
