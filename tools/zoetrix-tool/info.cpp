#include <cstdio>
#include <map>

#include "flic/diagnostics.h"
#include "player/flic_player.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

void CountChunk(void* context, WORD type, std::size_t) { ++(*static_cast<std::map<WORD, long>*>(context))[type]; }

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
    SetChunkTap(CountChunk, &counts);
    WalkFrames(player);
    SetChunkTap(nullptr, nullptr);

    const FlicHeader& h = player.header;
    std::printf("variant: %s\n", h.magic == kFliMagic ? "FLI" : "FLC");
    std::printf("frames: %d\n", h.frames);
    std::printf("width: %u\nheight: %u\ndepth: %u\n", h.width, h.height, h.depth);
    std::printf("speed_ms: %u\n", h.speed);
    std::printf("oframe1: %u\n", h.oframe1);
    std::printf("file_size: %ld\n", fileSize);
    const AudioTrack& audio = player.audio;
    if (audio.Present()) std::printf("audio: %u Hz u8 mono\n", audio.rate);
    else std::printf("audio: none\n");
    std::printf("audio_chunks: %u\n", audio.chunks);
    std::printf("audio_ms: %llu\n", audio.Present() ? std::uint64_t{audio.samples} * 1000 / audio.rate : 0ull);
    for (auto [type, count] : counts) {
        const char* name = ChunkName(type);
        if (name != nullptr) std::printf("chunks_%s: %ld\n", name, count);
        else std::printf("chunks_%u: %ld\n", type, count);
    }
    player.Close();
    return 0;
}
