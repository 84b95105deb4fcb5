/*
 * Prints what an animation file holds, as a summary of `key: value` lines or as one line per
 * frame. For the summary, RunInfo joins header fields with what SummariseFile counts. For the
 * frame lines, PrintFrames sets two callbacks that share one FrameLines and lets WalkFrames drive
 * them: NoteChunk gathers chunk types, and PrintFrame prints and clears them. This needs a frame's
 * chunks to be reported before the frame itself.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "flic/diagnostics.h"
#include "player/flic_player.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

const char* PixelsName(PixelFormat pixels) {
    switch (pixels) {
        case PixelFormat::Rgb555: return "rgb555";
        case PixelFormat::Rgb565: return "rgb565";
        case PixelFormat::Bgr24: return "bgr24";
        // Shares the return below the switch, which also takes any value outside the enumeration.
        case PixelFormat::Indexed: break;
    }
    return "indexed";
}

// One line per frame 0 ... N: where it starts, its size field, its chunks in order, its delay.
struct FrameLines {
    FlicPlayer* player;
    long fileSize;
    std::vector<WORD> chunks;
};

// `context` must be the FrameLines given to SetChunkTap; the cast cannot check it.
void NoteChunk(void* context, WORD type, std::size_t) { static_cast<FrameLines*>(context)->chunks.push_back(type); }

void PrintFrame(void* context, std::int16_t n) {
    auto& lines = *static_cast<FrameLines*>(context);
    const FlicPlayer& player = *lines.player;
    std::string types;
    for (WORD type : lines.chunks) {
        if (!types.empty()) types += ',';
        // A type without a name is listed by its number, so no chunk drops out of the list.
        const char* name = ChunkName(type);
        types += name != nullptr ? name : std::to_string(type);
    }
    // A frame whose header lies past the end of the file was not there to read.
    bool present = player.curOffset >= 0 && player.curOffset + kFrameHeaderSize <= lines.fileSize;
    // The size is shown as 0 when the header does not fit in the file: in a file of 1000 bytes, a
    // frame at offset 1000 has no header to take it from.
    std::printf("%d offset=%ld size=%lu chunks=%s delay_ms=%lu\n", n, static_cast<long>(player.curOffset),
                present ? static_cast<unsigned long>(player.frame.hdr.size) : 0UL, types.empty() ? "none" : types.c_str(),
                static_cast<unsigned long>(FrameSpeed(player)));
    // Otherwise the next frame's line would list these chunks again.
    lines.chunks.clear();
}

int PrintFrames(FlicPlayer& player, long fileSize) {
    FrameLines lines{&player, fileSize, {}};
    SetChunkTap(NoteChunk, &lines);
    SetFrameTap(PrintFrame, &lines);
    WalkFrames(player);
    // `lines` lives on this function's stack, so both callbacks must be removed before returning,
    // or later decoding would write through a dangling pointer.
    SetFrameTap(nullptr, nullptr);
    SetChunkTap(nullptr, nullptr);
    player.Close();
    return 0;
}

}  // namespace

int RunInfo(const Args& args) {
    bool frames = false;
    std::string file, error;
    if (!ParseOptions(args, {Flag("--frames", &frames)}, file, error))
        return Fail("usage: zoetrix-tool info FILE [--frames]: " + error);
    FlicPlayer& player = g_player;
    if (std::string why; !OpenFlic(player, "info", file, why)) return Fail(why);
    // PrintFrames closes the player itself, so nothing is left open by this return.
    if (frames) return PrintFrames(player, OpenFileSize(player.hFile));
    FileSummary summary = SummariseFile(player);

    const FlicHeader& h = player.header;
    std::printf("variant: %s\n", VariantName(player.variant));
    std::printf("frames: %d\n", h.frames);
    std::printf("width: %u\nheight: %u\ndepth: %d\n", h.width, h.height, PixelDepth(player.pixels));
    std::printf("pixels: %s\n", PixelsName(player.pixels));
    std::printf("frame_delays: %ld\n", summary.ownDelays);
    std::printf("speed_ms: %u\n", h.speed);
    std::printf("oframe1: %u\n", h.oframe1);
    std::printf("file_size: %ld\n", summary.fileSize);
    std::printf("duration_ms: %lld\n", summary.durationMs);
    FlicMaking making = MakingOf(h);
    char created[32], updated[32];
    FlicDateText(making.created, created);
    FlicDateText(making.updated, updated);
    std::printf("created: %s\nupdated: %s\n", created, updated);
    std::printf("creator: 0x%08lx\nupdater: 0x%08lx\n", static_cast<unsigned long>(making.creator),
                static_cast<unsigned long>(making.updater));
    std::printf("aspect: %u:%u\n", making.aspectX, making.aspectY);
    const AudioTrack& audio = player.audio;
    if (audio.Present()) std::printf("audio: %u Hz u8 mono\n", audio.rate);
    else std::printf("audio: none\n");
    std::printf("audio_chunks: %u\n", audio.chunks);
    // Widened to 64 bits before multiplying: in 32 bits the product would overflow beyond
    // 4,294,967 samples, about 195 seconds at 22050 Hz. Without sound the division is skipped.
    std::printf("audio_ms: %llu\n", audio.Present() ? std::uint64_t{audio.samples} * 1000 / audio.rate : 0ull);
    for (auto [type, count] : summary.chunkCounts) {
        const char* name = ChunkName(type);
        if (name != nullptr) std::printf("chunks_%s: %ld\n", name, count);
        else std::printf("chunks_%u: %ld\n", type, count);
    }
    player.Close();
    return 0;
}
