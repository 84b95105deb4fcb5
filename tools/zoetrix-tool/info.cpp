#include <cstdio>
#include <map>

#include "flic/diagnostics.h"
#include "player/flic_player.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

void CountChunk(void* context, WORD type, std::size_t) { ++(*static_cast<std::map<WORD, long>*>(context))[type]; }

// Frames 0 ... N that carry a period of their own.
void CountDelay(void* context, std::int16_t) {
    if (g_player.frameDelay != 0) ++*static_cast<long*>(context);
}

const char* PixelsName(PixelFormat pixels) {
    switch (pixels) {
        case PixelFormat::Rgb555: return "rgb555";
        case PixelFormat::Rgb565: return "rgb565";
        case PixelFormat::Bgr24: return "bgr24";
        case PixelFormat::Indexed: break;
    }
    return "indexed";
}

long FileSize(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    _llseek(file, here, 0);
    return end;
}

// Frames 0 ... N through the player's own frame reading. Counting needs no frame buffer: the
// reader hands every chunk to the tap, and a detached player decodes none of them.
void WalkFrames(FlicPlayer& player) {
    player.SeekFrame(0);
    for (int n = 1; n <= player.header.frames; ++n) player.NextFrame();
}

}  // namespace

int RunInfo(const Args& args) {
    if (args.size() != 1) return Fail("usage: zoetrix-tool info FILE");
    FlicPlayer& player = g_player;
    if (std::string why; !OpenFlic(player, "info", args[0], why)) return Fail(why);
    long fileSize = FileSize(player.hFile);
    std::map<WORD, long> counts;
    long delays = 0;
    SetChunkTap(CountChunk, &counts);
    SetFrameTap(CountDelay, &delays);
    WalkFrames(player);
    SetChunkTap(nullptr, nullptr);
    SetFrameTap(nullptr, nullptr);

    const FlicHeader& h = player.header;
    std::printf("variant: %s\n", VariantName(player.variant));
    std::printf("frames: %d\n", h.frames);
    std::printf("width: %u\nheight: %u\ndepth: %d\n", h.width, h.height, PixelDepth(player.pixels));
    std::printf("pixels: %s\n", PixelsName(player.pixels));
    std::printf("frame_delays: %ld\n", delays);
    std::printf("speed_ms: %u\n", h.speed);
    std::printf("oframe1: %u\n", h.oframe1);
    std::printf("file_size: %ld\n", fileSize);
    for (auto [type, count] : counts) {
        const char* name = ChunkName(type);
        if (name != nullptr) std::printf("chunks_%s: %ld\n", name, count);
        else std::printf("chunks_%u: %ld\n", type, count);
    }
    player.Close();
    return 0;
}
