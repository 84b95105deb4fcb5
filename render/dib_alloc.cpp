/*
 * Builds a frame buffer as one movable global block: header fields written byte by byte, then the
 * colour table, then zeroed pixels. AllocDib hands the block back unlocked; the pointers stay
 * unset until PointInto is given its locked address, and Detach clears them without freeing
 * anything.
 */
#include <cstring>

#include "render/frame_buffer.h"

namespace {

void Put16(BYTE* p, std::uint16_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, std::uint32_t v) {
    Put16(p, static_cast<std::uint16_t>(v));
    Put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

void WriteIndexTable(BYTE* colors) {
    for (int i = 0; i < 256; ++i) Put16(colors + 2 * i, static_cast<std::uint16_t>(i));
    std::memset(colors + 512, 0, kColorTableSize - 512);
}

HGLOBAL FrameBuffer::AllocDib(std::int16_t width, std::int16_t height) {
    int bytes = PixelBytes();
    // Only 8-bit rows need padding: width 5 gives 5 + 3 = 8 bytes, while 32-bit pixels make 20,
    // already a multiple of 4.
    std::int32_t row = std::int32_t{width} * bytes + (bytes == 1 ? RowPad(width) : 0);
    // Sign-extended 16-bit sizes: the product always fits in 64 bits, and a 32-bit one is
    // checked by the heap's bound.
    std::int64_t size = std::int64_t{row} * std::int32_t{height} + kDibPixelOffset;
    if (size < kDibPixelOffset || size > 0x7FFFFFFF) return 0;  // a negative size is no frame buffer
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
    if (block == 0) return 0;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p == nullptr) {
        // Nobody else holds the handle yet, so a failed lock must free the block here.
        GlobalFree(block);
        return 0;
    }
    Put32(p + 0, kDibHeaderSize);
    Put32(p + 4, static_cast<std::uint32_t>(std::int32_t{width}));
    Put32(p + 8, static_cast<std::uint32_t>(std::int32_t{height}));
    Put16(p + 12, 1);
    Put16(p + 14, static_cast<std::uint16_t>(8 * bytes));
    Put32(p + 16, BI_RGB);
    // Image size and resolution stay zero, which BI_RGB permits.
    std::memset(p + 20, 0, 12);
    Put32(p + 32, bytes == 1 ? 256 : 0);
    Put32(p + 36, 0);
    WriteIndexTable(p + kDibHeaderSize);
    GlobalUnlock(block);
    return block;
}

void FrameBuffer::PointInto(BYTE* block) {
    lpbmi = reinterpret_cast<BITMAPINFO*>(block);
    lpColors = block + kDibHeaderSize;
    lpBits = block + kDibPixelOffset;
}

void FrameBuffer::Detach() {
    hDib = 0;
    lpbmi = nullptr;
    lpBits = nullptr;
    lpColors = nullptr;
}
