// SetDIBitsToDevice: the frame buffer converted to the device's 32-bit pixels, through the
// colour table (DIB_RGB_COLORS) or the logical palette (DIB_PAL_COLORS), at display widths of
// 50 ... 400 % of a 320 x 200 animation; the whole frame as a full-frame chunk draws it, and a
// 32 x 32 rectangle as a small delta does.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/alloc_counter.h"
#include "bench/bench_flic.h"

namespace {

constexpr int kSmallSide = 32;

void Convert(benchmark::State& state, bool wholeFrame) {
    bool paletteDevice = state.range(1) != 0;
    const bench::Animation& animation = bench::GetAnimation(bench::AnimationShape{});
    bench::ScaledPlayer attached(animation.path, static_cast<int>(state.range(0)), paletteDevice,
                                   true);
    if (!attached.attached()) {
        state.SkipWithError("no player");
        return;
    }
    const FlicPlayer& player = attached.player;
    int width = wholeFrame ? player.bufWidth : std::min<int>(kSmallSide, player.bufWidth);
    int height = wholeFrame ? player.bufHeight : std::min<int>(kSmallSide, player.bufHeight);
    // The small rectangle sits in the middle of the picture.
    int left = (player.bufWidth - width) / 2;
    int top = (player.bufHeight - height) / 2;
    for (auto _ : state) {
        DrawRectangle(player, left, top, width, height);
        benchmark::ClobberMemory();
    }
    auto calls = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["px"] = static_cast<double>(width) * height;
    state.counters["Mpx_per_s"] = benchmark::Counter(
        static_cast<double>(width) * height * calls / 1e6, benchmark::Counter::kIsRate);
    // Counted on calls of their own: the benchmark library allocates around its timed loop.
    constexpr int kCountedCalls = 16;
    std::uint64_t before = bench::AllocationsSoFar();
    for (int i = 0; i < kCountedCalls; ++i) DrawRectangle(player, left, top, width, height);
    auto allocated = static_cast<double>(bench::AllocationsSoFar() - before);
    if (bench::CountingAllocations()) state.counters["allocs_per_call"] = allocated / kCountedCalls;
}

void BM_SetDIBitsToDevice_WholeFrame(benchmark::State& state) {
    Convert(state, true);
}
void BM_SetDIBitsToDevice_Small(benchmark::State& state) {
    Convert(state, false);
}

void ScalesAndDevices(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scale_pct", "palette_device"});
    for (int device : {0, 1})
        for (int scale : {50, 100, 200, 400}) b->Args({scale, device});
}

}  // namespace

BENCHMARK(BM_SetDIBitsToDevice_WholeFrame)->Apply(ScalesAndDevices);
BENCHMARK(BM_SetDIBitsToDevice_Small)
    ->Args({100, 0})
    ->Args({100, 1})
    ->ArgNames({"scale_pct", "palette_device"});
