#include "render/frame_buffer.h"

BYTE* DisplayRow(const FrameBuffer& fb, int r) {
    if (fb.lpBits == nullptr || r < 0 || r >= fb.bufHeight) return nullptr;
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(fb.bufHeight - 1 - r) * fb.stride();
    return fb.lpBits + offset;
}

void DrawWholeFrame(const FrameBuffer& fb) {
    SetDIBitsToDevice(fb.hdc, fb.destRect.left, fb.destRect.top, fb.bufWidth,
                      fb.bufHeight, 0, 0, 0, static_cast<UINT>(fb.bufHeight), fb.lpBits,
                      fb.lpbmi, static_cast<UINT>(fb.colorUse));
}

int DrawRectangle(const FrameBuffer& fb, int minCol, int topRow, int width, int height) {
    // The DIB is bottom-up: the source rectangle is named by its lowest row.
    int ySrc = fb.bufHeight - height - topRow;
    return SetDIBitsToDevice(fb.hdc, fb.destRect.left + minCol, fb.destRect.top + topRow,
                             width, height, minCol, ySrc, 0, static_cast<UINT>(fb.bufHeight),
                             fb.lpBits, fb.lpbmi, static_cast<UINT>(fb.colorUse));
}

void RepeatDisplayRow(const FrameBuffer& fb, int r, int repeat) {
    const BYTE* first = DisplayRow(fb, r);
    if (first == nullptr) return;
    for (int k = 1; k < repeat; ++k) {
        BYTE* copy = DisplayRow(fb, r + k);
        if (copy == nullptr) break;
        hmemcpy(copy, first, fb.RowBytes());
    }
}
