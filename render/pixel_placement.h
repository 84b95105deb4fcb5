// Placing the pixels of one animation line into its display row through the scale tables, as
// the full-frame decoders do: animation column x covers display columns colStart[x] ...
// colStart[x] + colRepeat[x] - 1.
//
// A LinePlacer only looks up animation columns 0 ... flicWidth - 1 (pixels at or past flicWidth
// are dropped) and only writes inside its row, clipped to bufWidth. A line without a display
// row (rowStart equal to bufHeight) places nothing. Rows come from DisplayRow, so the decoders
// write through lpBits.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/frame_buffer.h"

namespace placement {

// A display row and the scale tables from one animation column on, held by value: the row's byte
// stores could otherwise alias them, and they would be read again for every pixel.
struct Columns {
    BYTE* row;
    int bufWidth;
    const std::int16_t* start;   // colStart from the column on
    const std::int16_t* repeat;  // colRepeat from the column on
};

// Pixel i alone: its columns clipped to the row; nothing for a repeat of 0.
inline void PlaceOne(Columns c, int i, BYTE value) {
    int repeat = c.repeat[i];
    int col = c.start[i];
    if (repeat == 1) {
        if (col >= 0 && col < c.bufWidth) c.row[col] = value;
    } else if (repeat > 1) {
        FillClipped(c.row, c.bufWidth, col, repeat, value);
    }
}

template <typename ValueAt>
void PlaceEach(Columns c, int n, ValueAt value) {
    for (int i = 0; i < n; ++i) PlaceOne(c, i, value(i));
}

// Pixels 0 ... n - 1 of an enlarged picture across display columns first ... end - 1 of the row.
// One of at most 8 columns is stored as one 8-byte word while the span has room for it: the
// bytes past its own columns belong to the pixels after it, which overwrite them. The pixels
// near the span's end, and wider ones, are placed one by one. Out of line, so that it does not
// crowd the registers of the decoders' loops.
template <typename ValueAt>
[[gnu::noinline]] void Spread(Columns c, int first, int end, int n, ValueAt value) {
    BYTE* out = c.row + first;
    const BYTE* stop = c.row + end;
    int i = 0;
    for (; i < n && stop - out >= 8; ++i) {
        int repeat = c.repeat[i];
        if (repeat < 0 || repeat > 8) break;
        std::uint64_t word = 0x0101010101010101ULL * value(i);
        std::memcpy(out, &word, sizeof word);
        out += repeat;
    }
    for (; i < n; ++i) PlaceOne(c, i, value(i));
}

// Pixels 0 ... n - 1 (n >= 1), all in the line; `bytes`, when not null, holds their values in
// order. Neighbouring pixels' columns follow on, so the pixels cover display columns
// start[0] ... start[n - 1] + repeat[n - 1] - 1: one column each when that is n wide.
template <typename ValueAt>
void Place(Columns c, int n, ValueAt value, const BYTE* bytes) {
    int first = c.start[0];
    int end = c.start[n - 1] + c.repeat[n - 1];
    bool inRow = first >= 0 && first <= end && end <= c.bufWidth;
    if (inRow && end - first == n) {
        if (bytes != nullptr) {
            std::memcpy(c.row + first, bytes, static_cast<std::size_t>(n));
        } else {
            for (int i = 0; i < n; ++i) c.row[first + i] = value(i);
        }
    } else if (inRow && end - first > n) {
        Spread(c, first, end, n, value);
    } else {
        PlaceEach(c, n, value);  // shrunk: a store or nothing per pixel
    }
}

}  // namespace placement

class LinePlacer {
public:
    // Animation line y (0 <= y < flicHeight) into display row rowStart[y].
    LinePlacer(const FrameBuffer& fb, int y)
        : row_(DisplayRow(fb, fb.rowStart[y])),
          bufWidth_(fb.bufWidth),
          flicWidth_(fb.flicWidth),
          colStart_(fb.colStart),
          colRepeat_(fb.colRepeat) {}

    bool HasRow() const { return row_ != nullptr; }

    // Pixels x ... x + count - 1 all `value`: one block fill, since the columns of neighbouring
    // animation pixels are contiguous.
    void Run(int x, int count, BYTE value) const {
        if (row_ == nullptr || x < 0 || count <= 0 || x >= flicWidth_) return;
        if (count > flicWidth_ - x) count = flicWidth_ - x;
        int last = x + count - 1;
        int first = colStart_[x];
        FillClipped(row_, bufWidth_, first, colStart_[last] + colRepeat_[last] - first, value);
    }

    // Pixels x, x + 1, ... from `pixels`, one byte each.
    void Literal(int x, ByteView pixels) const {
        int n = PixelsInLine(x, pixels.size);
        if (n <= 0) return;
        const BYTE* data = pixels.data;
        placement::Place(ColumnsFrom(x), n, [data](int i) { return data[i]; }, data);
    }

    // Pixels x ... x + count - 1 taking a and b in turn, a first.
    void Alternate(int x, int count, BYTE a, BYTE b) const {
        int n = PixelsInLine(x, count > 0 ? static_cast<std::size_t>(count) : 0);
        if (n <= 0) return;
        auto pair = [a, b](int i) { return (i & 1) != 0 ? b : a; };
        placement::Place(ColumnsFrom(x), n, pair, nullptr);
    }

private:
    // How many of `wanted` pixels from x lie in the line; 0 when there is no row.
    int PixelsInLine(int x, std::size_t wanted) const {
        if (row_ == nullptr || x < 0 || x >= flicWidth_) return 0;
        std::size_t room = static_cast<std::size_t>(flicWidth_ - x);
        return static_cast<int>(wanted < room ? wanted : room);
    }
    placement::Columns ColumnsFrom(int x) const {
        return {row_, bufWidth_, colStart_ + x, colRepeat_ + x};
    }

    BYTE* row_;
    int bufWidth_;
    int flicWidth_;
    const std::int16_t* colStart_;
    const std::int16_t* colRepeat_;
};
