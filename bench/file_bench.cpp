// Whole passes over an animation as playback makes them (frame 1 to the ring frame, without the
// waits): reading, decoding and converting to a surface as wide as the frame buffer. The
// counters show what a pass allocates once a first pass has grown the buffers: heap
// allocations per frame, and global and local blocks left over after it.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_flic.h"
#include "platform/kernel/kernel_testing.h"

namespace {

using bench::AnimationShape;
using flicgen::FlicVariant;

struct Live {
    int global = kernel_testing::LiveGlobalBlocks();
    int local = kernel_testing::LiveLocalBlocks();
};

void BM_FilePass(benchmark::State& state, AnimationShape shape) {
    bool paletteDevice = state.range(1) != 0;
    const bench::Animation& animation = bench::GetAnimation(shape);
    bench::ScaledPlayer attached(animation.path, static_cast<int>(state.range(0)), paletteDevice,
                                   true);
    if (!attached.attached()) {
        state.SkipWithError("no player");
        return;
    }
    attached.PlayPass();  // grows the chunk buffer to the largest frame
    std::int64_t frames = 0;
    for (auto _ : state) frames += attached.PlayPass();
    state.SetItemsProcessed(frames);

    // Counted on a pass of its own: the benchmark library allocates around its timed loop.
    Live before;
    std::uint64_t allocations = bench::AllocationsSoFar();
    int counted = attached.PlayPass();
    std::uint64_t allocated = bench::AllocationsSoFar() - allocations;
    Live after;
    state.counters["frames_per_pass"] = shape.frames;
    state.counters["global_blocks_gained"] = after.global - before.global;
    state.counters["local_blocks_gained"] = after.local - before.local;
    if (bench::CountingAllocations() && counted > 0)
        state.counters["allocs_per_frame"] = static_cast<double>(allocated) / counted;
}

void Scales(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scale_pct", "palette_device"})->Unit(benchmark::kMicrosecond);
    for (int scale : {50, 100, 200, 400}) b->Args({scale, 0});
    b->Args({100, 1});
}

void Large(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scale_pct", "palette_device"})
        ->Unit(benchmark::kMillisecond)
        ->Args({100, 0})
        ->Args({200, 0});
}

constexpr AnimationShape kFli{FlicVariant::Fli};
constexpr AnimationShape kFlc{FlicVariant::Flc};
// flicgen cycles colours in every frame; the steady copies show the pixel path by itself.
constexpr AnimationShape kFliSteady{FlicVariant::Fli, 320, 200, 60, true};
constexpr AnimationShape kFlcSteady{FlicVariant::Flc, 320, 200, 60, true};
constexpr AnimationShape kFlc640{FlicVariant::Flc, 640, 480, 300};
// Hi-colour: DTA_LC deltas of 16-bit pixels into a 32-bit frame buffer.
constexpr AnimationShape kDta640{FlicVariant::Dta, 640, 480, 100, false, 16};

}  // namespace

BENCHMARK_CAPTURE(BM_FilePass, fli_320x200, kFli)->Apply(Scales);
BENCHMARK_CAPTURE(BM_FilePass, flc_320x200, kFlc)->Apply(Scales);
BENCHMARK_CAPTURE(BM_FilePass, fli_320x200_steady_palette, kFliSteady)->Apply(Scales);
BENCHMARK_CAPTURE(BM_FilePass, flc_320x200_steady_palette, kFlcSteady)->Apply(Scales);
BENCHMARK_CAPTURE(BM_FilePass, flc_640x480, kFlc640)->Apply(Large);
BENCHMARK_CAPTURE(BM_FilePass, dta16_640x480, kDta640)->Apply(Large);
