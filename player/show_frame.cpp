// Going to any frame: from the picture on screen when it is an earlier frame decoded in order,
// else from the nearest kept copy before it, else from the file's start.
#include <algorithm>

#include "player/frame_snapshots.h"

// The frame asked for, or -1 for none. FollowSeek sets it back to -1 before showing the frame, and
// a value of 0 or more also keeps DispatchOne from waiting.
std::int16_t g_seekTo = -1;
std::int16_t g_playOnce = 0;
std::int16_t g_rateShift = 0;

// At least 1 even for a header count of 0, so callers can divide by it or take the last stop as
// one less.
std::int16_t FrameStops(const FlicPlayer& player) {
    return player.header.frames > 1 ? player.header.frames : std::int16_t{1};
}

// After the ring frame curFrame equals the header's count, which reads as 0 here: with 10 frames,
// 9 stays 9 and 10 becomes 0.
std::int16_t ShownFrame(const FlicPlayer& player) {
    return player.curFrame >= 0 && player.curFrame < player.header.frames ? player.curFrame : std::int16_t{0};
}

// A positive shift shortens the period: speed 70 gives 35 at shift 1 and 280 at -2. The 64-bit
// shift keeps high bits until the cap is applied.
DWORD FramePeriod(DWORD speed, int rateShift) {
    rateShift = std::clamp(rateShift, kMinRateShift, kMaxRateShift);
    std::uint64_t period = rateShift >= 0 ? std::uint64_t{speed} >> rateShift : std::uint64_t{speed} << -rateShift;
    return static_cast<DWORD>(std::min<std::uint64_t>(period, kMaxFramePeriod));
}

DWORD FrameSpeed(const FlicPlayer& player) {
    return player.frameDelay != 0 ? player.frameDelay : player.header.speed;
}

std::shared_ptr<const std::vector<long>> g_frameStartsMs;

// Running start times with the total length as an extra last entry: delays 0, 100, 0 at header
// speed 70 give 0, 70, 170, 240. Null when no frame has its own delay. The file position is put
// back.
std::shared_ptr<const std::vector<long>> FrameStartTimes(FlicPlayer& player) {
    if (!HasFrameDelays(player.variant) || player.header.frames < 1 || player.hFile == 0) return nullptr;
    LONG here = _llseek(player.hFile, 0, 1);
    _llseek(player.hFile, static_cast<LONG>(player.header.oframe1), 0);
    auto starts = std::make_shared<std::vector<long>>();
    starts->reserve(static_cast<std::size_t>(player.header.frames) + 1);
    starts->push_back(0);
    bool own = false;
    bool readable = true;
    for (int n = 0; n < player.header.frames; ++n) {
        WORD delay = 0;
        // Frames past a damaged one are taken at the header's period.
        readable = readable && player.frame.Skip(player.hFile, &delay, true) != 0;
        if (!readable) delay = 0;
        own = own || delay != 0;
        starts->push_back(starts->back() + static_cast<long>(delay != 0 ? delay : player.header.speed));
    }
    _llseek(player.hFile, here, 0);
    if (!own) return nullptr;
    return starts;
}

// Has to come before Attach, whose drawing of frame 0 is weighed; SeekingAttached ends the
// weighing.
void BeginSeeking(FlicPlayer& player) {
    g_snapshots.Clear();
    g_snapshots.NoteOrigin(player);
    WeighDraws(true);  // Attach draws frame 0 whole, as a seek ends
}

void SeekingAttached(FlicPlayer& player, bool exact, DWORD attachUs) {
    DWORD drawnUs = DrawnUs();
    WeighDraws(false);
    g_snapshots.Begin(player);
    g_snapshots.Shown(player, exact && player.curFrame == 0, attachUs, drawnUs);
}

namespace {

void Advanced(FlicPlayer& player, DWORD costUs, DWORD drawnUs) {
    // The first test matters at curFrame 0, where an ExactFrame of -1 would otherwise match. The
    // ring frame, at curFrame equal to the count, is not taken as exact.
    bool inOrder = g_snapshots.ExactFrame() >= 0 && g_snapshots.ExactFrame() == player.curFrame - 1 &&
                   player.curFrame < player.header.frames;
    g_snapshots.Shown(player, inOrder, costUs, drawnUs);
}

}  // namespace

void FrameAdvanced(FlicPlayer& player) { Advanced(player, FrameSnapshots::kUnweighed, 0); }

void AdvanceFrame(FlicPlayer& player) {
    // Asks about the frame NextFrame is about to read, so only a frame still unweighed is timed.
    if (!g_snapshots.Unweighed(player.curFrame + 1)) {
        player.NextFrame();
        Advanced(player, FrameSnapshots::kUnweighed, 0);
        return;
    }
    WeighDraws(true);
    DWORD start = GetWorkMicroseconds();
    player.NextFrame();
    DWORD costUs = GetWorkMicroseconds() - start;
    DWORD drawnUs = DrawnUs();
    WeighDraws(false);
    Advanced(player, costUs, drawnUs);
}

void EndSeeking() {
    // When Attach fails, SeekingAttached is not called and weighing is still on here.
    WeighDraws(false);
    g_snapshots.Clear();
}

std::size_t SeekMemory() { return g_snapshots.Bytes(); }

void ShowFrame(FlicPlayer& player, std::int16_t n) {
    if (player.lpbmi == nullptr || player.hFile == 0) return;
    n = std::clamp<std::int16_t>(n, 0, static_cast<std::int16_t>(FrameStops(player) - 1));
    HDC dc = player.hdc;
    // A palette chunk read without the context deletes the player's palette: it must not be
    // selected there meanwhile.
    if (dc != 0 && player.hPalette != 0) SelectPalette(dc, player.hOldPalette, FALSE);
    player.hdc = 0;

    const FrameSnapshot* copy = g_snapshots.AtOrBefore(n);
    // With frame 12 exact on screen and 15 wanted, a copy of 10 is passed over and 13 to 15 are
    // read; a copy of 14 is restored instead.
    bool fromShown = g_snapshots.Exact(player) && player.curFrame <= n &&
                     (copy == nullptr || copy->frame <= player.curFrame);
    if (!fromShown && !g_snapshots.Restore(player, copy)) g_snapshots.Restore(player, nullptr);
    // A look, not playback: a damaged frame on the way is reported when playback reads it.
    while (player.curFrame < n) {
        // Taken before the read, so curOffset is where this frame begins.
        player.curOffset = _llseek(player.hFile, 0, 1);
        ++player.curFrame;
        if (!g_snapshots.Unweighed(player.curFrame)) {
            player.frame.Read(player, true);
            g_snapshots.Shown(player, true);
            continue;
        }
        DWORD start = GetWorkMicroseconds();
        player.frame.Read(player, true);
        g_snapshots.Shown(player, true, GetWorkMicroseconds() - start);
    }
    g_snapshots.Shown(player, true);

    player.hdc = dc;
    if (dc == 0) return;
    // Tested afresh, since the reads may have replaced the palette; hOldPalette must be what this
    // selection displaces.
    if (player.hPalette != 0) {
        player.hOldPalette = SelectPalette(dc, player.hPalette, FALSE);
        RealizePalette(dc);
    }
    DrawWholeFrame(player);
}
