/*
 * Locates and repeats rows of the bottom-up frame buffer and sends its pixels to the device.
 * DrawWholeFrame and DrawRectangle either widen heldDraw or go through Draw, whose DrawWeight adds
 * the elapsed work time to a file-wide sum.
 */
#include <algorithm>

#include "render/frame_buffer.h"

namespace {

bool g_weighDraws = false;
int g_weighing = 0;  // DrawWeights alive
DWORD g_drawnUs = 0;

int Draw(const FrameBuffer& fb, int x, int y, int width, int height, int xSrc, int ySrc) {
    DrawWeight weight(fb);
    return SetDIBitsToDevice(fb.hdc, x, y, width, height, xSrc, ySrc, 0, static_cast<UINT>(fb.bufHeight), fb.lpBits,
                             fb.lpbmi, static_cast<UINT>(fb.colorUse));
}

}  // namespace

// Only the outermost weight alive reads the clock, so nested drawing isn't summed twice.
DrawWeight::DrawWeight(const FrameBuffer& fb) : weighs_(g_weighDraws && fb.hdc != 0 && g_weighing == 0) {
    if (!weighs_) return;
    ++g_weighing;
    start_ = GetWorkMicroseconds();
}

DrawWeight::~DrawWeight() {
    if (!weighs_) return;
    g_drawnUs += GetWorkMicroseconds() - start_;
    --g_weighing;
}

void WeighDraws(bool on) {
    g_weighDraws = on;
    g_drawnUs = 0;
}

DWORD DrawnUs() { return g_drawnUs; }

BYTE* DisplayRow(const FrameBuffer& fb, int r) {
    if (fb.lpBits == nullptr || r < 0 || r >= fb.bufHeight) return nullptr;
    // With 200 rows, row 0 starts 199 strides in and row 199 at offset 0.
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(fb.bufHeight - 1 - r) * fb.stride();
    return fb.lpBits + offset;
}

namespace {

// Holding starts only once a colour has changed; until then, drawing goes straight to the device.
bool Holding(const FrameBuffer& fb) {
    const auto& c = fb.changedColours;
    return fb.drawsHeld && fb.hdc != 0 && (c[0] | c[1] | c[2] | c[3]) != 0;
}

}  // namespace

void FrameBuffer::DrawBox::Add(int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    // An empty box is replaced, not merged, or its zeros would drag left and top to 0.
    if (Empty()) {
        *this = {l, t, r, b};
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

void DrawWholeFrame(const FrameBuffer& fb) {
    if (Holding(fb)) {
        fb.heldDraw.Add(0, 0, fb.bufWidth, fb.bufHeight);
        return;
    }
    Draw(fb, fb.destRect.left, fb.destRect.top, fb.bufWidth, fb.bufHeight, 0, 0);
}

int DrawRectangle(const FrameBuffer& fb, int minCol, int topRow, int width, int height) {
    if (Holding(fb)) {
        int left = std::max(minCol, 0), right = std::min(minCol + width, static_cast<int>(fb.bufWidth));
        int top = std::max(topRow, 0), bottom = std::min(topRow + height, static_cast<int>(fb.bufHeight));
        // Clipping comes first, so heldDraw never reaches outside the frame buffer; the row count
        // returned stands in for the scan lines SetDIBitsToDevice reports.
        if (right <= left || bottom <= top) return 0;
        fb.heldDraw.Add(left, top, right, bottom);
        return bottom - top;
    }
    // The DIB is bottom-up: the source rectangle is named by its lowest row.
    int ySrc = fb.bufHeight - height - topRow;
    // For 200 rows, topRow 10 and height 20, ySrc is 170, where display row 29 is stored.
    return Draw(fb, fb.destRect.left + minCol, fb.destRect.top + topRow, width, height, minCol, ySrc);
}

void RepeatDisplayRow(const FrameBuffer& fb, int r, int repeat) {
    const BYTE* first = DisplayRow(fb, r);
    if (first == nullptr) return;
    for (int k = 1; k < repeat; ++k) {
        BYTE* copy = DisplayRow(fb, r + k);
        // Rows only go down from here, so the first one past the bottom ends the copying.
        if (copy == nullptr) break;
        hmemcpy(copy, first, fb.RowBytes());
    }
}
