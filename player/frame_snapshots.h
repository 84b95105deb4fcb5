// Inside player/: copies of the frame buffer taken as frames are decoded in order from the
// file's start, so that going to any frame decodes only the few frames after the nearest copy.
//
// A copy holds the pixels at the frame buffer's present size, the colour table, the logical
// palette's entries and count, and where the file goes on. Copies are kept for every
// `spacing`-th frame, as many as fit in kSnapshotBudget; a new frame buffer (a new width)
// drops them all. A copy that cannot be had is simply not kept.
#pragma once

#include <cstddef>
#include <vector>

#include "player/flic_player.h"

inline constexpr std::size_t kSnapshotBudget = std::size_t{48} << 20;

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
    HGLOBAL hPixels = 0;  // stride x bufHeight bytes
    BYTE colors[kColorTableSize]{};
    PaletteState palette;
};

class FrameSnapshots {
public:
    ~FrameSnapshots() { Clear(); }

    // The palette in effect before frame 0 is decoded: where decoding from the start begins.
    void NoteOrigin(const FlicPlayer& player);
    // A new frame buffer: the old copies go, and the spacing is set for its size.
    void Begin(const FlicPlayer& player);
    void Clear();

    // The frame buffer now holds frame player.curFrame as decoding in order from the start
    // leaves it (exact), or something else; exact frames on the spacing are copied.
    void Shown(const FlicPlayer& player, bool exact);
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
    int Spacing() const { return spacing_; }
    // For tests: a smaller budget from the next Begin on.
    void SetBudget(std::size_t bytes) { budget_ = bytes; }

private:
    std::vector<FrameSnapshot> kept_;  // in frame order
    PaletteState origin_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kSnapshotBudget;
    int spacing_ = 0;  // 0: no copies are kept
    std::int16_t exactFrame_ = -1;
};

extern FrameSnapshots g_snapshots;
