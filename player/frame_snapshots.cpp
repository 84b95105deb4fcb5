#include "player/frame_snapshots.h"

#include "player/compact_copy.h"
#include "player/copy_packing.h"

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
    if (hScratch_ != 0) GlobalFree(hScratch_);
    hScratch_ = 0;
    scratchBytes_ = 0;
    packSkips_ = 0;
    bytes_ = 0;
    each_ = 0;
    compact_ = 0;
    exactFrame_ = -1;
    costs_.clear();
    playedUs_ = 0;
    seekUs_ = 0;
    weighed_ = 0;
    drawUs_ = 0;
    restoreUs_ = 0;
    sinceCopyUs_ = 0;
}

void FrameSnapshots::Begin(const FlicPlayer& player) {
    Clear();
    compact_ = CompactBytes(player);
    each_ = (compact_ > 0 ? compact_ : PixelBytes(player)) + sizeof(FrameSnapshot);
    if (each_ > budget_) each_ = 0;
    costs_.assign(static_cast<std::size_t>(std::max<int>(player.header.frames, 0)) + 1, kUnweighed);
}

DWORD FrameSnapshots::DecodeBoundUs() const {
    if (weighed_ == 0 || each_ == 0) return 0;
    std::uint64_t frames = costs_.size() > 1 ? costs_.size() - 1 : 1;
    std::uint64_t passUs = playedUs_ * frames / static_cast<std::uint64_t>(weighed_);
    std::uint64_t target = std::min<std::uint64_t>(kSeekBoundUs, passUs / kSeekPassShare) / 2;
    // A seek puts a copy back and draws the whole frame; what is left of the bound is decoding.
    std::uint64_t decode = target - std::min<std::uint64_t>(std::uint64_t{restoreUs_} + drawUs_, target / 2);
    // As many copies as the budget holds, and no more: then each spans a larger share (frame 0's
    // copy included: the rest share the pass). Packed copies are as large as those kept so far.
    std::size_t each = kept_.empty() ? each_ : (bytes_ - scratchBytes_) / kept_.size();
    std::size_t budget = budget_ > scratchBytes_ ? budget_ - scratchBytes_ : 0;
    std::uint64_t room = std::max<std::size_t>(budget / std::max<std::size_t>(each, 1), 2);
    std::uint64_t seekPassUs = seekUs_ * frames / static_cast<std::uint64_t>(weighed_);
    return static_cast<DWORD>(std::max(decode, seekPassUs / (room - 1)));
}

void FrameSnapshots::Shown(const FlicPlayer& player, bool exact, DWORD costUs, DWORD drawnUs) {
    if (player.lpbmi == nullptr) exact = false;  // frames read onto no frame buffer show nothing
    bool followsRun = exact && exactFrame_ >= 0 && exactFrame_ == player.curFrame - 1;
    exactFrame_ = exact ? player.curFrame : -1;
    std::int16_t k = player.curFrame;
    if (!exact || k < 0 || static_cast<std::size_t>(k) >= costs_.size()) return;
    bool first = costUs != kUnweighed && costs_[static_cast<std::size_t>(k)] == kUnweighed;
    if (first) {
        drawnUs = std::min(drawnUs, costUs);
        costs_[static_cast<std::size_t>(k)] = costUs - drawnUs;
        drawUs_ = std::max(drawUs_, drawnUs);
        if (k > 0) {
            playedUs_ += costUs;
            seekUs_ += costUs - drawnUs;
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
    if (cost == kUnweighed) cost = weighed_ > 0 ? static_cast<DWORD>(seekUs_ / static_cast<std::uint64_t>(weighed_)) : 0;
    sinceCopyUs_ += cost;
    // A frame that would cost more than the bound to reach from the nearest copy gets one itself;
    // so every frame before it is reached within the bound, and no copy sooner than needed. Only
    // as a frame is first weighed: a seek through frames placed already does not pay for a copy
    // where the estimate has moved since.
    if (!first || each_ == 0 || sinceCopyUs_ <= DecodeBoundUs()) return;
    if (Take(player)) sinceCopyUs_ = 0;
}

bool FrameSnapshots::HaveScratch(const FlicPlayer& player) {
    if (hScratch_ != 0) return true;
    // The picture, and room for a copy packed to three quarters of the larger of the two kinds.
    std::size_t room = std::max(compact_, PixelBytes(player)) / 4 * 3;
    std::size_t size = compact_ + room;
    if (size == 0 || bytes_ + size > budget_) return false;
    hScratch_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
    if (hScratch_ == 0) return false;
    scratchBytes_ = size;
    bytes_ += size;
    return true;
}

bool FrameSnapshots::Take(const FlicPlayer& player) {
    if (player.lpBits == nullptr || !HaveScratch(player)) return false;
    auto* scratch = static_cast<BYTE*>(GlobalLock(hScratch_));
    if (scratch == nullptr) return false;
    FrameSnapshot s;
    s.frame = player.curFrame;
    s.offset = player.curOffset;
    s.next = _llseek(player.hFile, 0, 1);
    s.delay = player.frameDelay;
    s.width = player.bufWidth;
    s.height = player.bufHeight;
    // The picture at its own size where it is enlarged, else the frame buffer as it is.
    const BYTE* pixels = player.lpBits;
    s.bytes = PixelBytes(player);
    if (compact_ > 0 && compact_ == CompactBytes(player) && TakeCompact(player, scratch)) {
        s.compact = true;
        pixels = scratch;
        s.bytes = compact_;
    }
    // Packed where that pays; after a copy that does not, the next few are kept as they are.
    BYTE* room = scratch + compact_;
    std::size_t packed = 0;
    bool tryPacking = packing_ && packSkips_ == 0;
    if (packSkips_ > 0) --packSkips_;
    if (tryPacking) {
        packed = PackBytes(pixels, s.bytes, room, std::min(scratchBytes_ - compact_, s.bytes / 4 * 3));
        if (packed == 0) packSkips_ = 7;
    }
    s.packed = packed > 0;
    s.kept = s.packed ? packed : s.bytes;
    bool had = false;
    if (s.kept > 0 && bytes_ + s.kept + sizeof(FrameSnapshot) <= budget_) {
        s.hPixels = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(s.kept));
        void* to = s.hPixels != 0 ? GlobalLock(s.hPixels) : nullptr;
        if (to != nullptr) {
            std::memcpy(to, s.packed ? room : pixels, s.kept);
            GlobalUnlock(s.hPixels);
            had = true;
        } else if (s.hPixels != 0) {
            GlobalFree(s.hPixels);
        }
    }
    GlobalUnlock(hScratch_);
    if (!had) return false;  // seeking decodes a little further instead
    std::memcpy(s.colors, player.lpColors, sizeof s.colors);
    s.palette = PaletteOf(player);
    if (restoreUs_ == 0) {
        // Putting it back, weighed once: the frame buffer gets the pixels it holds.
        DWORD start = GetWorkMicroseconds();
        PutPixels(const_cast<FlicPlayer&>(player), s);
        restoreUs_ = std::max<DWORD>(GetWorkMicroseconds() - start, 1);
    }
    auto at = std::upper_bound(kept_.begin(), kept_.end(), s.frame,
                               [](std::int16_t frame, const FrameSnapshot& k) { return frame < k.frame; });
    kept_.insert(at, s);
    bytes_ += s.kept + sizeof(FrameSnapshot);
    return true;
}

bool FrameSnapshots::PutPixels(FlicPlayer& player, const FrameSnapshot& s) const {
    const auto* from = static_cast<const BYTE*>(GlobalLock(s.hPixels));
    if (from == nullptr) return false;
    bool put = true;
    if (!s.compact) {
        if (s.packed) put = UnpackBytes(from, s.kept, player.lpBits, s.bytes);
        else std::memcpy(player.lpBits, from, s.bytes);
    } else {
        auto* picture = s.packed ? static_cast<BYTE*>(hScratch_ != 0 ? GlobalLock(hScratch_) : nullptr) : nullptr;
        if (!s.packed) PutCompact(player, from);
        else if (picture == nullptr) put = false;
        else if ((put = UnpackBytes(from, s.kept, picture, s.bytes))) PutCompact(player, picture);
        if (picture != nullptr) GlobalUnlock(hScratch_);
    }
    GlobalUnlock(s.hPixels);
    return put;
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
    if (s->compact && s->packed && scratchBytes_ < s->bytes) return false;
    if (s->bytes > 0 && (s->hPixels == 0 || !PutPixels(player, *s))) return false;
    std::memcpy(player.lpColors, s->colors, sizeof s->colors);
    if (player.colorUse == DIB_PAL_COLORS) PutPalette(player, s->palette);
    _llseek(player.hFile, s->next, 0);
    player.frameDelay = s->delay;
    player.curFrame = s->frame;
    player.curOffset = s->offset;
    return true;
}
