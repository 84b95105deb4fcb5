// Each chunk decoder alone, at display widths of 50, 100, 200 and 400 % of the animation's, on
// the bodies flicgen writes for a 320 x 200 animation, taken in turn. The decoders draw to an
// empty surface here, so the conversion to device pixels (draw_bench.cpp) is not in the figures.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_flic.h"

namespace {

using bench::AnimationShape;
using bench::Bytes;
using flicgen::FlicVariant;

using Decode = void (*)(FlicPlayer& player, ByteView body);

void RunByteRun(FlicPlayer& p, ByteView body) {
    DoByteRun(body, p);
}
void RunCopy(FlicPlayer& p, ByteView body) {
    DoCopy(body, p);
}
void RunBlack(FlicPlayer& p, ByteView body) {
    DoBlack(body, p);
}
void RunDeltaFli(FlicPlayer& p, ByteView body) {
    DoDeltaFli(body, p);
}
void RunDeltaFlc(FlicPlayer& p, ByteView body) {
    DoDeltaFlc(body, p);
}
void RunColor256(FlicPlayer& p, ByteView body) {
    DoColor256(body, p);
}
void RunColor64(FlicPlayer& p, ByteView body) {
    DoColor64(body, p);
}

const bench::Animation& Small(FlicVariant variant) {
    return bench::GetAnimation(AnimationShape{variant});
}

// Decodes the bodies one after another, round and round; reports chunks per second, display
// pixels per second and the heap allocations per chunk once every body has been decoded once.
void DecodeBodies(benchmark::State& state, FlicVariant variant, const std::vector<Bytes>& bodies,
                  Decode decode, bool paletteDevice = false) {
    bench::ScaledPlayer attached(Small(variant).path, static_cast<int>(state.range(0)),
                                   paletteDevice, false);
    if (!attached.attached() || bodies.empty()) {
        state.SkipWithError("no player or no chunk bodies");
        return;
    }
    FlicPlayer& player = attached.player;
    auto decodeAll = [&] {
        for (const Bytes& body : bodies) decode(player, ByteView{body.data(), body.size()});
    };
    decodeAll();  // whatever grows, grows here
    std::size_t next = 0;
    for (auto _ : state) {
        const Bytes& body = bodies[next];
        decode(player, ByteView{body.data(), body.size()});
        benchmark::ClobberMemory();
        next = next + 1 == bodies.size() ? 0 : next + 1;
    }
    auto chunks = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["display_px"] = static_cast<double>(player.bufWidth) * player.bufHeight;
    state.counters["Mpx_per_s"] =
        benchmark::Counter(static_cast<double>(player.bufWidth) * player.bufHeight * chunks / 1e6,
                           benchmark::Counter::kIsRate);
    // Counted on a run of its own: the benchmark library allocates around its timed loop.
    std::uint64_t before = bench::AllocationsSoFar();
    decodeAll();
    auto allocated = static_cast<double>(bench::AllocationsSoFar() - before);
    if (bench::CountingAllocations())
        state.counters["allocs_per_chunk"] = allocated / static_cast<double>(bodies.size());
}

void BM_ByteRun(benchmark::State& state) {
    static const auto bodies = bench::ChunkBodies(Small(FlicVariant::Flc).file, BYTE_RUN);
    DecodeBodies(state, FlicVariant::Flc, bodies, RunByteRun);
}

void BM_FliCopy(benchmark::State& state) {
    // A FLI_COPY body is the picture itself, line after line.
    DecodeBodies(state, FlicVariant::Fli, Small(FlicVariant::Fli).pictures, RunCopy);
}

void BM_Black(benchmark::State& state) {
    static const std::vector<Bytes> empty(1);
    DecodeBodies(state, FlicVariant::Fli, empty, RunBlack);
}

void BM_DeltaFli(benchmark::State& state) {
    static const auto bodies = bench::ChunkBodies(Small(FlicVariant::Fli).file, DELTA_FLI);
    DecodeBodies(state, FlicVariant::Fli, bodies, RunDeltaFli);
}

void BM_DeltaFlc(benchmark::State& state) {
    static const auto bodies = bench::ChunkBodies(Small(FlicVariant::Flc).file, DELTA_FLC);
    DecodeBodies(state, FlicVariant::Flc, bodies, RunDeltaFlc);
}

// Palette chunks do not depend on the scale; the argument picks the device instead.
void BM_Color256(benchmark::State& state) {
    static const auto bodies = bench::ChunkBodies(Small(FlicVariant::Flc).file, COLOR_256);
    bool paletteDevice = state.range(1) != 0;
    DecodeBodies(state, FlicVariant::Flc, bodies, RunColor256, paletteDevice);
}

void BM_Color64(benchmark::State& state) {
    static const auto bodies = bench::ChunkBodies(Small(FlicVariant::Fli).file, COLOR_64);
    bool paletteDevice = state.range(1) != 0;
    DecodeBodies(state, FlicVariant::Fli, bodies, RunColor64, paletteDevice);
}

void Scales(benchmark::internal::Benchmark* b) {
    b->ArgName("scale_pct")->Arg(50)->Arg(100)->Arg(200)->Arg(400);
}
void Devices(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scale_pct", "palette_device"})->Args({100, 0})->Args({100, 1});
}

}  // namespace

BENCHMARK(BM_ByteRun)->Apply(Scales);
BENCHMARK(BM_FliCopy)->Apply(Scales);
BENCHMARK(BM_Black)->Apply(Scales);
BENCHMARK(BM_DeltaFli)->Apply(Scales);
BENCHMARK(BM_DeltaFlc)->Apply(Scales);
BENCHMARK(BM_Color256)->Apply(Devices);
BENCHMARK(BM_Color64)->Apply(Devices);
