// zoetrix-tool bench: decoding and drawing speed, frame after frame as playback shows them
// but without the waits.
#include <chrono>
#include <cstdio>

#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

constexpr const char* kUsage = "usage: zoetrix-tool bench FILE [--width W] [--loops L] [--palette-device]";

struct BenchOptions {
    std::string file;
    long width = -1;
    long loops = 10;
    bool paletteDevice = false;
};

// Frame 0 by Attach, then passes as playback makes them: frames 1 ... N (the ring frame last),
// each later pass starting again at frame 1.
long RunPasses(FlicPlayer& player, long loops) {
    long shown = 1;
    int frames = player.header.frames;
    for (long loop = 0; loop < loops; ++loop) {
        if (loop == 0) player.NextFrame();
        else player.SeekFrame(1);
        for (int n = 2; n <= frames; ++n) player.NextFrame();
        shown += frames > 0 ? frames : 1;
    }
    return shown;
}

}  // namespace

int RunBench(const Args& args) {
    BenchOptions options;
    std::string error;
    if (!ParseOptions(args,
                      {Number("--width", &options.width, 1, 0x7FFF), Number("--loops", &options.loops, 1, 1000000),
                       Flag("--palette-device", &options.paletteDevice)},
                      options.file, error))
        return Fail(error + "; " + kUsage);
    OffscreenPlayer offscreen(g_player);
    FlicPlayer& player = offscreen.player;
    if (std::string why; !OpenFlic(player, "bench", options.file, why)) return Fail(why);
    int width = options.width > 0 ? static_cast<int>(options.width) : player.flicWidth;
    OffscreenClient client = ToolClient(width, player, options.paletteDevice);

    double cpu0 = ProcessorSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    if (offscreen.Attach(client) == 0) return Fail(CannotShow(player, "bench", options.file, width));
    long frames = RunPasses(player, options.loops);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = ProcessorSeconds() - cpu0;

    std::printf("frames: %ld\nseconds: %.6f\nfps: %.1f\nns_per_frame: %.0f\ncpu_s: %.6f\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0, seconds * 1e9 / static_cast<double>(frames), cpu);
    return 0;
}
