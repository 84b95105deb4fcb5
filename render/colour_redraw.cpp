// On an RGB device the screen holds colours, not indices: a palette chunk that changes a colour
// leaves every pixel of that index on screen in the old colour until it is drawn again. Only the
// part of the picture that uses a changed entry needs it, so the frame buffer is scanned for the
// rectangle around those pixels (a scan costs a fraction of a conversion and a repaint).
#include "render/frame_buffer.h"

namespace {

bool AnyChanged(const std::array<std::uint64_t, 4>& bits) { return (bits[0] | bits[1] | bits[2] | bits[3]) != 0; }

}  // namespace

void NoteColourChanges(FrameBuffer& fb, const BYTE* colours, int first, int count) {
    if (fb.lpColors == nullptr) return;
    for (int i = first; i < first + count && i < 256; ++i) {
        if (i < 0 || std::memcmp(colours + 4 * (i - first), fb.lpColors + 4 * i, 3) == 0) continue;
        fb.changedColours[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    }
}

void RedrawChangedColours(FrameBuffer& fb) {
    if (!AnyChanged(fb.changedColours)) return;
    std::array<std::uint64_t, 4> changed = fb.changedColours;
    fb.changedColours = {};
    // A hi-colour picture holds colours, not indices: a palette chunk changes nothing of it.
    if (fb.hdc == 0 || fb.colorUse != DIB_RGB_COLORS || fb.HiColour() || !fb.Attached()) return;
    DrawWeight weight(fb);  // finding what to draw is drawing too: a seek does neither
    std::array<bool, 256> used{};
    for (int i = 0; i < 256; ++i) used[static_cast<std::size_t>(i)] = (changed[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1;
    int top = -1, bottom = -1, left = fb.bufWidth, right = -1;
    for (int r = 0; r < fb.bufHeight; ++r) {
        const BYTE* row = DisplayRow(fb, r);
        int first = -1, last = -1;
        for (int c = 0; c < fb.bufWidth; ++c) {
            if (used[row[c]]) {
                first = c;
                break;
            }
        }
        if (first < 0) continue;
        for (int c = fb.bufWidth - 1; c >= first; --c) {
            if (used[row[c]]) {
                last = c;
                break;
            }
        }
        if (top < 0) top = r;
        bottom = r;
        if (first < left) left = first;
        if (last > right) right = last;
    }
    if (top < 0) return;  // no pixel shows a changed colour: nothing on screen is wrong
    DrawRectangle(fb, left, top, right - left + 1, bottom - top + 1);
}
