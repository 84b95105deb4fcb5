// The figures `zoetrix-tool info` prints and File > Properties shows, from one walk of the
// frames through the player's own frame reading.
#include <map>

#include "flic/diagnostics.h"
#include "player/flic_player.h"

namespace {

struct Walk {
    FlicPlayer* player;
    std::map<WORD, long> counts;
    long long passMs = 0;
    long ownDelays = 0;
};

void CountChunk(void* context, WORD type, std::size_t) { ++static_cast<Walk*>(context)->counts[type]; }

// Frames 0 ... N that carry a period of their own, and one pass: frames 0 ... N - 1 a period
// each, their own or the header's.
void CountDelay(void* context, std::int16_t frame) {
    auto& walk = *static_cast<Walk*>(context);
    if (walk.player->frameDelay != 0) ++walk.ownDelays;
    if (frame < walk.player->header.frames) walk.passMs += FrameSpeed(*walk.player);
}

}  // namespace

long OpenFileSize(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    _llseek(file, here, 0);
    return end;
}

void WalkFrames(FlicPlayer& player) {
    player.SeekFrame(0);
    for (int n = 1; n <= player.header.frames; ++n) player.NextFrame();
}

FileSummary SummariseFile(FlicPlayer& player) {
    FileSummary summary;
    summary.fileSize = OpenFileSize(player.hFile);
    Walk walk{&player, {}};
    void *chunkContext, *frameContext;
    ChunkTap chunkTap = CurrentChunkTap(&chunkContext);
    FrameTap frameTap = CurrentFrameTap(&frameContext);
    SetChunkTap(CountChunk, &walk);
    SetFrameTap(CountDelay, &walk);
    WalkFrames(player);
    SetChunkTap(chunkTap, chunkContext);
    SetFrameTap(frameTap, frameContext);
    summary.ownDelays = walk.ownDelays;
    summary.durationMs = walk.ownDelays > 0 ? walk.passMs : PassDurationMs(player.header);
    summary.chunkCounts.assign(walk.counts.begin(), walk.counts.end());
    return summary;
}
