// On an RGB device the screen holds colours, not indices: a palette chunk that changes a colour
// leaves every pixel of that index on screen in the old colour until it is drawn again. Only the
// part of the picture that uses a changed entry needs it, so the frame buffer is scanned for the
// rectangle around those pixels (a scan costs a fraction of a conversion and a repaint), and
// that rectangle is drawn together with whatever the frame's pixel chunks drew after the change:
// one conversion of each pixel per frame.
#include <algorithm>

#include "render/frame_buffer.h"

namespace {

bool AnyChanged(const std::array<std::uint64_t, 4>& bits) { return (bits[0] | bits[1] | bits[2] | bits[3]) != 0; }

using UsedTable = std::array<BYTE, 256>;

// The first column of from ... to - 1 whose pixel uses a changed entry, or -1. Eight pixels a
// step without a branch each: most of a row holds none.
int FirstUsed(const BYTE* row, int from, int to, const UsedTable& used) {
    int c = from;
    for (; c + 8 <= to; c += 8) {
        const BYTE* p = row + c;
        if ((used[p[0]] | used[p[1]] | used[p[2]] | used[p[3]] | used[p[4]] | used[p[5]] | used[p[6]] | used[p[7]]) != 0) break;
    }
    for (; c < to; ++c) {
        if (used[row[c]] != 0) return c;
    }
    return -1;
}

// The last such column of from ... to - 1, or -1.
int LastUsed(const BYTE* row, int from, int to, const UsedTable& used) {
    int c = to;
    for (; c - 8 >= from; c -= 8) {
        const BYTE* p = row + c - 8;
        if ((used[p[0]] | used[p[1]] | used[p[2]] | used[p[3]] | used[p[4]] | used[p[5]] | used[p[6]] | used[p[7]]) != 0) break;
    }
    for (--c; c >= from; --c) {
        if (used[row[c]] != 0) return c;
    }
    return -1;
}

// The box around the pixels that use a changed entry, laid over `box` (which is drawn anyway, so
// its inside is not looked at).
FrameBuffer::DrawBox ChangedBox(const FrameBuffer& fb, const std::array<std::uint64_t, 4>& changed,
                                FrameBuffer::DrawBox box) {
    UsedTable used{};
    for (int i = 0; i < 256; ++i) used[static_cast<std::size_t>(i)] = (changed[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1;
    const FrameBuffer::DrawBox held = box;
    const int width = fb.bufWidth;
    const BYTE* above = nullptr;
    int aboveFirst = -1, aboveLast = -1;
    bool aboveHeld = false;
    for (int r = 0; r < fb.bufHeight; ++r) {
        const BYTE* row = DisplayRow(fb, r);
        // Columns skip ... skipEnd - 1 of a held row are drawn already.
        bool inHeld = !held.Empty() && r >= held.top && r < held.bottom;
        int skip = inHeld ? held.left : width, skipEnd = inHeld ? held.right : width;
        if (skip <= 0 && skipEnd >= width) {
            above = nullptr;  // the whole row is drawn anyway
            continue;
        }
        int first, last;
        // An enlarged picture repeats its rows: a row like the one above uses the same columns.
        if (above != nullptr && aboveHeld == inHeld && std::memcmp(row, above, static_cast<std::size_t>(width)) == 0) {
            first = aboveFirst;
            last = aboveLast;
        } else {
            first = FirstUsed(row, 0, skip, used);
            if (first < 0) first = FirstUsed(row, skipEnd, width, used);
            last = first < 0 ? -1 : LastUsed(row, std::max(first, skipEnd), width, used);
            if (first >= 0 && last < 0) last = LastUsed(row, first, std::min(skip, width), used);
        }
        above = row;
        aboveFirst = first;
        aboveLast = last;
        aboveHeld = inHeld;
        if (first >= 0) box.Add(first, r, last + 1, r + 1);
    }
    return box;
}

}  // namespace

void NoteColourChanges(FrameBuffer& fb, const BYTE* colours, int first, int count) {
    if (fb.lpColors == nullptr) return;
    for (int i = first; i < first + count && i < 256; ++i) {
        if (i < 0 || std::memcmp(colours + 4 * (i - first), fb.lpColors + 4 * i, 3) == 0) continue;
        fb.changedColours[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    }
}

void HoldDraws(FrameBuffer& fb) {
    fb.drawsHeld = true;
    fb.heldDraw = {};
}

void RedrawChangedColours(FrameBuffer& fb) {
    std::array<std::uint64_t, 4> changed = fb.changedColours;
    FrameBuffer::DrawBox box = fb.heldDraw;
    fb.changedColours = {};
    fb.drawsHeld = false;
    fb.heldDraw = {};
    // A hi-colour picture holds colours, not indices: a palette chunk changes nothing of it.
    if (AnyChanged(changed) && fb.hdc != 0 && fb.colorUse == DIB_RGB_COLORS && !fb.HiColour() && fb.Attached()) {
        DrawWeight weight(fb);  // finding what to draw is drawing too: a seek does neither
        box = ChangedBox(fb, changed, box);
    }
    // Nothing held and no pixel shows a changed colour: nothing on screen is wrong.
    if (box.Empty()) return;
    DrawRectangle(fb, box.left, box.top, box.right - box.left, box.bottom - box.top);
}
