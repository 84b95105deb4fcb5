// A whole file played the way the player plays it: frame 0 by Attach, then every frame up to
// the ring frame and one read past it, at several window widths and both kinds of device.
#include "fuzz/memory_file.h"
#include "platform/gdi/device_surface.h"
#include "platform/headless/headless_backend.h"
#include "offscreen/offscreen_player.h"

namespace {

// Frame buffers past this many pixels run the same code as smaller ones, only slower: they
// would take the executions per second (and the memory) from the inputs that matter. For the
// same reason a play decodes at most this many frame-buffer pixels' worth of frames.
constexpr double kMaxPixels = 4e6;

bool WorthPlaying(int width, int flicWidth, int flicHeight) {
    if (width < 0 || width > 4000) return false;
    if (flicWidth < 1) return true;  // refused by Attach before it allocates anything
    double height = static_cast<double>(flicHeight) * width / flicWidth;
    return width * height <= kMaxPixels;
}

// Bounded however large the header's count, and fewer on large frame buffers, where each
// frame may clear and draw the whole buffer kMaxDecodedChunksPerFrame times.
int FramesToPlay(int headerFrames, double pixels) {
    int frames = headerFrames < 0 ? 0 : headerFrames;
    double budget = kMaxPixels / (pixels > 1 ? pixels : 1);
    if (frames > budget) frames = budget < 2 ? 2 : static_cast<int>(budget);
    return frames > 300 ? 300 : frames;
}

void PlayAtWidth(const char* path, int width, bool paletteDevice) {
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    if (!offscreen.Open(path)) return;
    if (offscreen.Attach({.width = width, .height = 64, .paletteDevice = paletteDevice}) != 0) {
        int frames = FramesToPlay(player.header.frames, player.bufWidth * player.bufHeight);
        for (int n = 0; n <= frames; ++n) player.NextFrame();
        player.SeekFrame(1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    FlicPlayer probe;
    if (probe.Open(file.path()) == 0) return 0;
    int own = probe.flicWidth;
    int height = probe.flicHeight;
    probe.Close();
    for (int width : {1, 100, own, own * 3}) {
        if (!WorthPlaying(width, own, height)) continue;
        PlayAtWidth(file.path(), width, false);
        PlayAtWidth(file.path(), width, true);
    }
    // The headless backend records every message box ("Invalid Frame Type"): without this the
    // records pile up over a run and look like a leak.
    headless::DefaultBackend().Reset();
    return 0;
}
