// zoetrix-tool bench: decoding and drawing speed, frame after frame as playback shows them
// but without the waits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

constexpr const char* kUsage =
    "usage: zoetrix-tool bench FILE [--width W] [--loops L] [--palette-device] [--seeks K] [--aspect]";

struct BenchOptions {
    std::string file;
    long width = -1;
    long loops = 10;
    bool paletteDevice = false;
    long seeks = 0;  // 0: no seeking, and the player keeps no copies
    bool aspect = false;  // pixels at the file's aspect, the height following from the width
};

// Frame 0 by Attach, then passes as playback makes them: frames 1 ... N (the ring frame last),
// each later pass starting again at frame 1. With seeking, the frames are noted as playback
// notes them; `firstPassCpu` is the processor time of the first pass, frame 0 included.
long RunPasses(FlicPlayer& player, long loops, bool seeking, double cpu0, double& firstPassCpu) {
    long shown = 1;
    int frames = player.header.frames;
    auto next = [&] {
        if (seeking) AdvanceFrame(player);
        else player.NextFrame();
    };
    for (long loop = 0; loop < loops; ++loop) {
        if (loop == 0) {
            next();
        } else {
            player.SeekFrame(1);
            if (seeking) FrameAdvanced(player);
        }
        for (int n = 2; n <= frames; ++n) next();
        shown += frames > 0 ? frames : 1;
        if (loop == 0) firstPassCpu = ProcessorSeconds() - cpu0;
    }
    return shown;
}

// K seeks to frames drawn by a fixed seed, each timed in processor time, drawing included.
void RunSeeks(FlicPlayer& player, long seeks, double firstPassCpu) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> frame(0, FrameStops(player) - 1);
    std::vector<double> ms;
    for (long i = 0; i < seeks; ++i) {
        auto n = static_cast<std::int16_t>(frame(random));
        double before = ProcessorSeconds();
        ShowFrame(player, n);
        ms.push_back((ProcessorSeconds() - before) * 1000);
    }
    std::sort(ms.begin(), ms.end());
    double median = ms.size() % 2 == 1 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("pass_ms: %.3f\nseek_ms_median: %.3f\nseek_ms_max: %.3f\nseek_memory_mb: %.2f\n", firstPassCpu * 1000,
                median, ms.back(), static_cast<double>(SeekMemory()) / (1 << 20));
}

}  // namespace

int RunBench(const Args& args) {
    BenchOptions options;
    std::string error;
    if (!ParseOptions(args,
                      {Number("--width", &options.width, 1, 0x7FFF), Number("--loops", &options.loops, 1, 1000000),
                       Flag("--palette-device", &options.paletteDevice), Number("--seeks", &options.seeks, 1, 1000000),
                       Flag("--aspect", &options.aspect)},
                      options.file, error))
        return Fail(error + "; " + kUsage);
    OffscreenPlayer offscreen(g_player);
    FlicPlayer& player = offscreen.player;
    if (std::string why; !OpenFlic(player, "bench", options.file, why)) return Fail(why);
    int width = options.width > 0 ? static_cast<int>(options.width) : player.flicWidth;
    if (options.aspect) player.aspect = FileAspect(player.header);
    OffscreenClient client = ToolClient(width, player, options.paletteDevice);

    bool seeking = options.seeks > 0;
    double cpu0 = ProcessorSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    if (seeking) BeginSeeking(player);
    DWORD attachStart = GetWorkMicroseconds();
    if (offscreen.Attach(client) == 0) return Fail(CannotShow(player, "bench", options.file, width));
    if (seeking) SeekingAttached(player, true, GetWorkMicroseconds() - attachStart);
    double firstPassCpu = 0;
    long frames = RunPasses(player, options.loops, seeking, cpu0, firstPassCpu);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = ProcessorSeconds() - cpu0;

    std::printf("frames: %ld\nseconds: %.6f\nfps: %.1f\nns_per_frame: %.0f\ncpu_s: %.6f\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0, seconds * 1e9 / static_cast<double>(frames), cpu);
    if (seeking) RunSeeks(player, options.seeks, firstPassCpu);
    EndSeeking();
    return 0;
}
