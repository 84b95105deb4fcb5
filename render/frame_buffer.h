// The scaled 8-bit frame buffer block, the scale tables and the drawing of the frame buffer.
//
// Block layout (one movable global block, zero-filled): a 40-byte BITMAPINFOHEADER, a 1024-byte
// colour table (256 16-bit indices on palette devices, RGBQUAD colours otherwise), then
// bufHeight bottom-up rows of `stride` bytes. Display row 0 is the top row although it is
// stored last.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win16.h"
#include "render/byte_reader.h"

class FlicPlayer;

inline constexpr int kDibHeaderSize = 40;
inline constexpr int kColorTableSize = 1024;
inline constexpr int kDibPixelOffset = kDibHeaderSize + kColorTableSize;  // 1064

// The colour table of a new block: the index table (entry i holding i, 16 bits each), then
// 512 zero bytes.
void WriteIndexTable(BYTE* colors);

// Bytes of one frame-buffer row: width brought up to a multiple of 4.
inline constexpr std::int32_t RowPad(std::int32_t width) { return width % 4 == 0 ? 0 : 4 - width % 4; }

// Display row r of the attached frame buffer, bufWidth bytes; null when r is not a row of it.
// Every pixel write goes through a row so that nothing can wrap into the next row.
BYTE* DisplayRow(const FlicPlayer& player, int r);

// Writes n copies of value from p. Runs are mostly a few bytes long, and two overlapping stores
// cost less than a call to memset.
inline void FillBytes(BYTE* p, std::size_t n, BYTE value) {
    if (n > 16) {
        std::memset(p, value, n);
    } else if (n >= 8) {
        std::uint64_t word = 0x0101010101010101ULL * value;
        std::memcpy(p, &word, 8);
        std::memcpy(p + n - 8, &word, 8);
    } else if (n >= 4) {
        std::uint32_t word = 0x01010101U * value;
        std::memcpy(p, &word, 4);
        std::memcpy(p + n - 4, &word, 4);
    } else if (n >= 2) {
        std::uint16_t word = static_cast<std::uint16_t>(0x0101U * value);
        std::memcpy(p, &word, 2);
        std::memcpy(p + n - 2, &word, 2);
    } else if (n == 1) {
        *p = value;
    }
}

// Writes `value` into `count` columns from `col`, clipped to [0, bufWidth).
inline void FillClipped(BYTE* row, int bufWidth, int col, int count, BYTE value) {
    if (col < 0) {
        count += col;
        col = 0;
    }
    if (count > bufWidth - col) count = bufWidth - col;
    if (count > 0) FillBytes(row + col, static_cast<std::size_t>(count), value);
}

// Copies display row r into display rows r + 1 ... r + repeat - 1, bufWidth bytes each by one
// block copy; rows past the bottom of the frame buffer are not written. Nothing when r is not
// a row of the frame buffer or repeat <= 1.
void RepeatDisplayRow(const FlicPlayer& player, int r, int repeat);

// The one drawing call of a full-frame chunk: the whole frame buffer at destRect's corner.
void DrawWholeFrame(const FlicPlayer& player);
// A redraw rectangle of display columns minCol ... minCol + width - 1 and display rows
// topRow ... topRow + height - 1; rows outside the frame buffer and empty sizes draw nothing.
int DrawRectangle(const FlicPlayer& player, int minCol, int topRow, int width, int height);
