#include "player/frame_snapshots.h"

#include "player/compact_copy.h"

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
    each_ = 0;
    exactFrame_ = -1;
    costs_.clear();
    weighedUs_ = 0;
    weighed_ = 0;
    dearestUs_ = 0;
    restoreUs_ = 0;
    sinceCopyUs_ = 0;
}

void FrameSnapshots::Begin(const FlicPlayer& player) {
    Clear();
    std::size_t compact = CompactBytes(player);
    each_ = (compact > 0 ? compact : PixelBytes(player)) + sizeof(FrameSnapshot);
    if (each_ > budget_) each_ = 0;
    costs_.assign(static_cast<std::size_t>(std::max<int>(player.header.frames, 0)) + 1, kUnweighed);
}

DWORD FrameSnapshots::DecodeBoundUs() const {
    if (weighed_ == 0 || each_ == 0) return 0;
    std::uint64_t frames = costs_.size() > 1 ? costs_.size() - 1 : 1;
    std::uint64_t passUs = weighedUs_ * frames / static_cast<std::uint64_t>(weighed_);
    std::uint64_t bound = std::min<std::uint64_t>(kSeekBoundUs, passUs / kSeekPassShare);
    // As many copies as the budget holds, and no more: then each spans a larger share.
    // (frame 0's copy included: the rest share the pass).
    std::uint64_t room = std::max<std::size_t>(budget_ / each_, 2);
    bound = std::max(bound, passUs / (room - 1));
    // A seek puts a copy back (weighed on the first copy taken) and draws the whole frame, which
    // costs at most what the dearest frame weighed does; what is left of the bound is decoding.
    std::uint64_t restore = std::min<std::uint64_t>(std::uint64_t{restoreUs_} + dearestUs_, bound / 2);
    return static_cast<DWORD>(bound - restore);
}

void FrameSnapshots::Shown(const FlicPlayer& player, bool exact, DWORD costUs) {
    if (player.lpbmi == nullptr) exact = false;  // frames read onto no frame buffer show nothing
    bool followsRun = exact && exactFrame_ >= 0 && exactFrame_ == player.curFrame - 1;
    exactFrame_ = exact ? player.curFrame : -1;
    std::int16_t k = player.curFrame;
    if (!exact || k < 0 || static_cast<std::size_t>(k) >= costs_.size()) return;
    if (costUs != kUnweighed && costs_[static_cast<std::size_t>(k)] == kUnweighed) {
        costs_[static_cast<std::size_t>(k)] = costUs;
        dearestUs_ = std::max(dearestUs_, costUs);
        if (k > 0) {
            weighedUs_ += costUs;
            ++weighed_;
        }
    }
    const FrameSnapshot* before = AtOrBefore(k);
    bool copied = before != nullptr && before->frame == k;
    // Frame 0 is a whole frame, the dearest as a rule: seeks near the start begin from its copy
    // rather than decode it again.
    if (k == 0 && !copied && each_ != 0) copied = Take(player);
    if (copied || k == 0 || !followsRun) {
        // A copy, or a run that began elsewhere: decoding on starts from here.
        sinceCopyUs_ = 0;
        if (copied || k == 0) return;
    }
    DWORD cost = costs_[static_cast<std::size_t>(k)];
    if (cost == kUnweighed) cost = weighed_ > 0 ? static_cast<DWORD>(weighedUs_ / static_cast<std::uint64_t>(weighed_)) : 0;
    sinceCopyUs_ += cost;
    // A frame that would cost more than the bound to reach from the nearest copy gets one itself;
    // so every frame before it is reached within the bound, and no copy sooner than needed.
    if (each_ == 0 || sinceCopyUs_ <= DecodeBoundUs()) return;
    if (Take(player)) sinceCopyUs_ = 0;
}

bool FrameSnapshots::Take(const FlicPlayer& player) {
    std::size_t size = PixelBytes(player);
    std::size_t compact = CompactBytes(player);
    if (bytes_ + (compact > 0 ? compact : size) + sizeof(FrameSnapshot) > budget_) return false;
    FrameSnapshot s;
    s.frame = player.curFrame;
    s.offset = player.curOffset;
    s.next = _llseek(player.hFile, 0, 1);
    s.width = player.bufWidth;
    s.height = player.bufHeight;
    // The picture at its own size where it is enlarged, else the frame buffer as it is.
    if (compact > 0) {
        s.hPixels = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(compact));
        auto* to = static_cast<BYTE*>(s.hPixels != 0 ? GlobalLock(s.hPixels) : nullptr);
        s.compact = to != nullptr && TakeCompact(player, to);
        if (to != nullptr) GlobalUnlock(s.hPixels);
        if (s.compact) {
            size = compact;
            if (restoreUs_ == 0) {
                // Putting it back leaves the frame buffer as it is: it was checked to be exact.
                DWORD start = GetWorkMicroseconds();
                to = static_cast<BYTE*>(GlobalLock(s.hPixels));
                PutCompact(const_cast<FlicPlayer&>(player), to);
                GlobalUnlock(s.hPixels);
                restoreUs_ = std::max<DWORD>(GetWorkMicroseconds() - start, 1);
            }
        } else if (s.hPixels != 0) {
            GlobalFree(s.hPixels);
            s.hPixels = 0;
        }
    }
    s.bytes = size;
    if (!s.compact && bytes_ + size + sizeof(FrameSnapshot) > budget_) return false;
    if (size > 0 && !s.compact) {
        s.hPixels = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
        void* to = s.hPixels != 0 ? GlobalLock(s.hPixels) : nullptr;
        if (to == nullptr) {
            if (s.hPixels != 0) GlobalFree(s.hPixels);
            return false;  // seeking decodes a little further instead
        }
        std::memcpy(to, player.lpBits, size);
        if (restoreUs_ == 0) {
            // Putting it back, weighed once: the same bytes go back where they are.
            DWORD start = GetWorkMicroseconds();
            std::memcpy(player.lpBits, to, size);
            restoreUs_ = std::max<DWORD>(GetWorkMicroseconds() - start, 1);
        }
        GlobalUnlock(s.hPixels);
    }
    std::memcpy(s.colors, player.lpColors, sizeof s.colors);
    s.palette = PaletteOf(player);
    auto at = std::upper_bound(kept_.begin(), kept_.end(), s.frame,
                               [](std::int16_t frame, const FrameSnapshot& k) { return frame < k.frame; });
    kept_.insert(at, s);
    bytes_ += size + sizeof(FrameSnapshot);
    return true;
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
    // A copy of another frame buffer (another size) would be read past its end or misplaced.
    if (s->width != player.bufWidth || s->height != player.bufHeight) return false;
    if (s->bytes != (s->compact ? CompactBytes(player) : size)) return false;
    if (s->bytes > 0) {
        const void* from = s->hPixels != 0 ? GlobalLock(s->hPixels) : nullptr;
        if (from == nullptr) return false;
        if (s->compact) PutCompact(player, static_cast<const BYTE*>(from));
        else std::memcpy(player.lpBits, from, size);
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
