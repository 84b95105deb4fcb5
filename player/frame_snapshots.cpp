#include "player/frame_snapshots.h"

#include <algorithm>
#include <cstring>

FrameSnapshots g_snapshots;

namespace {

std::size_t PixelBytes(const FlicPlayer& player) {
    if (player.lpBits == nullptr || player.bufHeight <= 0) return 0;
    return static_cast<std::size_t>(player.stride()) * static_cast<std::size_t>(player.bufHeight);
}

PaletteState PaletteOf(const FlicPlayer& player) {
    PaletteState state;
    state.exists = player.hPalette != 0;
    state.count = player.paletteCount;
    int count = std::clamp<int>(player.paletteCount, 0, 256);
    if (state.exists && count > 0) GetPaletteEntries(player.hPalette, 0, static_cast<UINT>(count), state.entries);
    return state;
}

bool SamePalette(const FlicPlayer& player, const PaletteState& state) {
    if ((player.hPalette != 0) != state.exists || player.paletteCount != state.count) return false;
    if (!state.exists) return true;
    PaletteState now = PaletteOf(player);
    return std::memcmp(now.entries, state.entries, sizeof now.entries) == 0;
}

// Stepping back over a palette chunk brings the earlier colours back, and with them the earlier
// entry count, which otherwise only grows.
void PutPalette(FlicPlayer& player, const PaletteState& state) {
    if (SamePalette(player, state)) return;
    if (player.hPalette != 0) DeleteObject(player.hPalette);
    player.hPalette = 0;
    player.paletteCount = state.count;
    if (state.exists) player.hPalette = player.MakePalette(state.entries, state.count);
}

}  // namespace

void FrameSnapshots::NoteOrigin(const FlicPlayer& player) { origin_ = PaletteOf(player); }

void FrameSnapshots::Clear() {
    for (FrameSnapshot& s : kept_) GlobalFree(s.hPixels);
    kept_.clear();
    bytes_ = 0;
    spacing_ = 0;
    exactFrame_ = -1;
}

void FrameSnapshots::Begin(const FlicPlayer& player) {
    Clear();
    std::size_t each = PixelBytes(player) + sizeof(FrameSnapshot);
    std::size_t fit = budget_ / each;
    std::size_t frames = static_cast<std::size_t>(std::max<int>(player.header.frames, 1));
    if (fit == 0) return;
    spacing_ = static_cast<int>((frames + fit - 1) / fit);
    kept_.reserve(std::min(fit, frames));
}

void FrameSnapshots::Shown(const FlicPlayer& player, bool exact) {
    if (player.lpbmi == nullptr) exact = false;  // frames read onto no frame buffer show nothing
    exactFrame_ = exact ? player.curFrame : -1;
    if (!exact || spacing_ == 0 || player.curFrame < 0 || player.curFrame % spacing_ != 0) return;
    const FrameSnapshot* before = AtOrBefore(player.curFrame);
    if (before != nullptr && before->frame == player.curFrame) return;
    std::size_t size = PixelBytes(player);
    if (bytes_ + size + sizeof(FrameSnapshot) > budget_) return;

    FrameSnapshot s;
    s.frame = player.curFrame;
    s.offset = player.curOffset;
    s.next = _llseek(player.hFile, 0, 1);
    s.delay = player.frameDelay;
    if (size > 0) {
        s.hPixels = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
        void* to = s.hPixels != 0 ? GlobalLock(s.hPixels) : nullptr;
        if (to == nullptr) {
            if (s.hPixels != 0) GlobalFree(s.hPixels);
            return;  // seeking decodes a little further instead
        }
        std::memcpy(to, player.lpBits, size);
        GlobalUnlock(s.hPixels);
    }
    std::memcpy(s.colors, player.lpColors, sizeof s.colors);
    s.palette = PaletteOf(player);
    auto at = std::upper_bound(kept_.begin(), kept_.end(), s.frame,
                               [](std::int16_t frame, const FrameSnapshot& k) { return frame < k.frame; });
    kept_.insert(at, s);
    bytes_ += size + sizeof(FrameSnapshot);
}

const FrameSnapshot* FrameSnapshots::AtOrBefore(std::int16_t n) const {
    auto at = std::upper_bound(kept_.begin(), kept_.end(), n,
                               [](std::int16_t frame, const FrameSnapshot& k) { return frame < k.frame; });
    return at == kept_.begin() ? nullptr : &*(at - 1);
}

bool FrameSnapshots::Restore(FlicPlayer& player, const FrameSnapshot* s) const {
    std::size_t size = PixelBytes(player);
    if (s == nullptr) {
        // As a new frame buffer begins: black, the index table, the palette of before.
        if (size > 0) std::memset(player.lpBits, 0, size);
        WriteIndexTable(player.lpColors);
        if (player.colorUse == DIB_PAL_COLORS) PutPalette(player, origin_);
        _llseek(player.hFile, static_cast<LONG>(player.header.oframe1), 0);
        player.curFrame = -1;
        player.frameDelay = 0;
        player.curOffset = static_cast<LONG>(player.header.oframe1);
        return true;
    }
    if (size > 0) {
        const void* from = s->hPixels != 0 ? GlobalLock(s->hPixels) : nullptr;
        if (from == nullptr) return false;
        std::memcpy(player.lpBits, from, size);
        GlobalUnlock(s->hPixels);
    }
    std::memcpy(player.lpColors, s->colors, sizeof s->colors);
    if (player.colorUse == DIB_PAL_COLORS) PutPalette(player, s->palette);
    _llseek(player.hFile, s->next, 0);
    player.frameDelay = s->delay;
    player.curFrame = s->frame;
    player.curOffset = s->offset;
    return true;
}
