// Inside player/: copies of the frame buffer taken as frames are decoded in order from the
// file's start, so that going to any frame decodes only the few frames after the nearest copy.
//
// A copy holds the pixels at the frame buffer's size then (kept with it), the colour table, the
// logical palette's entries and count, and where the file goes on; the pixels packed as runs
// where that pays. Copies are placed by cost: each frame decoded in order is weighed (processor
// time, and apart from it what its drawing took, which a seek does not do), and a copy is taken
// where decoding on from the nearest one would pass half the seek bound, min(pass / 25, 8 ms),
// less putting a copy back and drawing the frame; the pass cost is estimated from the frames
// weighed so far. Half, as the processor time of one short seek varies about twofold on a busy
// machine. Never more than kSnapshotBudget bytes: where that cannot hold the copies the bound
// asks for, the spacing widens to fit. A new frame buffer (a new width) drops them all; a copy
// that cannot be had is simply not kept, and one whose size no longer matches the frame buffer
// is never put back.
#pragma once

#include <cstddef>
#include <vector>

#include "player/flic_player.h"

inline constexpr std::size_t kSnapshotBudget = std::size_t{16} << 20;
inline constexpr DWORD kSeekBoundUs = 8000;  // the worst seek, at most
inline constexpr int kSeekPassShare = 25;  // and at most this share of a pass

struct PaletteState {
    PALETTEENTRY entries[256]{};
    std::int16_t count = 0;
    bool exists = false;  // hPalette was set
};

struct FrameSnapshot {
    std::int16_t frame = 0;
    LONG offset = 0;  // curOffset of the frame
    LONG next = 0;  // the file position after it
    WORD delay = 0;  // its frameDelay
    HGLOBAL hPixels = 0;  // `kept` bytes: `bytes` of pixels, packed when `packed`
    std::size_t bytes = 0;  // stride x bufHeight of the frame buffer it was taken from, or compact
    std::size_t kept = 0;
    bool packed = false;
    std::int16_t width = 0, height = 0;  // that frame buffer's size
    bool compact = false;  // the picture at the animation's size (compact_copy.h)
    BYTE colors[kColorTableSize]{};
    PaletteState palette;
};

class FrameSnapshots {
public:
    ~FrameSnapshots() { Clear(); }

    // The palette in effect before frame 0 is decoded: where decoding from the start begins.
    void NoteOrigin(const FlicPlayer& player);
    // A new frame buffer: the old copies and the costs weighed at the old size go.
    void Begin(const FlicPlayer& player);
    void Clear();

    // The frame buffer now holds frame player.curFrame as decoding in order from the start
    // leaves it (exact), or something else. `costUs` is what reading it took, when weighed, of
    // which `drawnUs` went on drawing; exact frames where the seek bound asks for one are copied.
    void Shown(const FlicPlayer& player, bool exact, DWORD costUs = kUnweighed, DWORD drawnUs = 0);
    static constexpr DWORD kUnweighed = 0xFFFFFFFF;
    // Whether frame n still wants weighing: each is weighed once, as reading the processor clock
    // costs about as much as decoding a small frame.
    bool Unweighed(int n) const {
        return n >= 0 && static_cast<std::size_t>(n) < costs_.size() && costs_[static_cast<std::size_t>(n)] == kUnweighed;
    }
    // Whether the frame buffer holds curFrame exactly.
    bool Exact(const FlicPlayer& player) const { return exactFrame_ >= 0 && exactFrame_ == player.curFrame; }
    std::int16_t ExactFrame() const { return exactFrame_; }

    // The latest copy of a frame at or before n; null when there is none.
    const FrameSnapshot* AtOrBefore(std::int16_t n) const;
    // Puts a copy (or, for null, the state before frame 0) back into the frame buffer, the
    // palette and the file position; curFrame becomes its frame (-1 for the start). The
    // player must hold no device context while this runs. False when the copy cannot be read.
    bool Restore(FlicPlayer& player, const FrameSnapshot* snapshot) const;

    std::size_t Bytes() const { return bytes_; }
    int Count() const { return static_cast<int>(kept_.size()); }
    // The decoding a seek may cost after a copy is put back, in microseconds, as now estimated.
    DWORD DecodeBoundUs() const;
    // For tests: a smaller budget from the next Begin on.
    void SetBudget(std::size_t bytes) { budget_ = bytes; }
    // For tests: copies kept as they are, of a known size.
    void SetPacking(bool on) { packing_ = on; }

private:
    bool Take(const FlicPlayer& player);  // a copy of the frame buffer now; false when none was had
    bool PutPixels(FlicPlayer& player, const FrameSnapshot& s) const;
    bool HaveScratch(const FlicPlayer& player);

    std::vector<FrameSnapshot> kept_;  // in frame order
    PaletteState origin_;
    std::size_t bytes_ = 0;  // the copies' and the scratch block's
    std::size_t budget_ = kSnapshotBudget;
    std::size_t each_ = 0;  // bytes of one copy unpacked; 0: no copies are kept
    std::size_t compact_ = 0;  // CompactBytes at Begin
    // The picture of a compact copy (compact_ bytes), then room to pack a copy into.
    HGLOBAL hScratch_ = 0;
    std::size_t scratchBytes_ = 0;
    bool packing_ = true;
    int packSkips_ = 0;  // copies still to be kept unpacked since one did not pack well
    std::int16_t exactFrame_ = -1;
    // Per frame (0 ... frames), what a seek pays to decode it in us, kUnweighed until weighed.
    std::vector<DWORD> costs_;
    std::uint64_t playedUs_ = 0;  // over frames 1 ... frames as played, drawing included
    std::uint64_t seekUs_ = 0;  // the same frames decoded alone
    int weighed_ = 0;
    DWORD drawUs_ = 0;  // the dearest drawing of one frame: the whole frame a seek ends with
    DWORD restoreUs_ = 0;  // putting a copy back, weighed once
    DWORD sinceCopyUs_ = 0;  // decoded since the nearest copy (or the start) in this in-order run
};

extern FrameSnapshots g_snapshots;
