/*
 * Times vellir::blit on synthetic 4:3 pictures, once between two canvases and once within a single
 * one. The canvases are built before the timed loop, so only the copy is measured, and each
 * iteration blits over what the earlier ones left.
 */
#include <benchmark/benchmark.h>

#include "synthetic_canvas.h"
#include "vellir/blitter.h"

namespace {

using vellir::Canvas;

// The program's own case: an image onto a canvas twice its size at (50, 50).
void blitOntoDouble(benchmark::State& state)
{
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = width * 3 / 4;
    const auto source = vellir::bench::syntheticCanvas(width, height);
    Canvas destination(2 * width, 2 * height);
    for (auto _ : state) {
        vellir::blit(*source, destination, 50, 50);
        benchmark::ClobberMemory();
    }
    // The cast comes first so that the whole product is computed in 64 bits. At width 256 the
    // height is 192, so an iteration counts 256 × 192 × 4 = 196608 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(blitOntoDouble)->Arg(256)->Arg(2000)->Unit(benchmark::kMillisecond);

// A canvas onto itself, one pixel at a time.
void blitOntoItself(benchmark::State& state)
{
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto canvas = vellir::bench::syntheticCanvas(width, width * 3 / 4);
    for (auto _ : state) {
        vellir::blit(*canvas, *canvas, 1, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * (width * 3 / 4) * 4);
}
BENCHMARK(blitOntoItself)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
