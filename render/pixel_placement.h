// Placing the pixels of one animation line into its display row through the scale tables, as
// the full-frame decoders do: animation column x covers display columns colStart[x] ...
// colStart[x] + colRepeat[x] - 1.
//
// A LinePlacer only looks up animation columns 0 ... flicWidth - 1 (pixels at or past flicWidth
// are dropped) and only writes inside its row, clipped to bufWidth. A line without a display
// row (rowStart equal to bufHeight) places nothing. Rows come from DisplayRow, so the decoders
// write through the player's lpBits, which is the `bits` DecodeChunks hands them.
#pragma once

#include "player/flic_player.h"

// Whether the four scale tables exist (BuildScaleTables ran to the end).
inline bool ScaleTablesBuilt(const FlicPlayer& player) {
    return player.colStart != nullptr && player.rowStart != nullptr && player.colRepeat != nullptr &&
           player.rowRepeat != nullptr;
}

class LinePlacer {
public:
    // Animation line y (0 <= y < flicHeight) into display row rowStart[y].
    LinePlacer(const FlicPlayer& player, int y)
        : row_(DisplayRow(player, player.rowStart[y])),
          bufWidth_(player.bufWidth),
          flicWidth_(player.flicWidth),
          colStart_(player.colStart),
          colRepeat_(player.colRepeat) {}

    bool HasRow() const { return row_ != nullptr; }

    // Pixel x of the line; nothing for a column whose repeat is 0.
    void Put(int x, BYTE value) const {
        if (row_ != nullptr && x >= 0 && x < flicWidth_) Place(x, value);
    }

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
        if (row_ == nullptr || x < 0 || x >= flicWidth_) return;
        std::size_t room = static_cast<std::size_t>(flicWidth_ - x);
        int n = static_cast<int>(pixels.size < room ? pixels.size : room);
        for (int i = 0; i < n; ++i) Place(x + i, pixels.data[i]);
    }

private:
    // x is an animation column of the line.
    void Place(int x, BYTE value) const {
        int repeat = colRepeat_[x];
        int col = colStart_[x];
        if (repeat == 1) {
            if (col >= 0 && col < bufWidth_) row_[col] = value;
        } else if (repeat > 1) {
            FillClipped(row_, bufWidth_, col, repeat, value);
        }
    }

    BYTE* row_;
    int bufWidth_;
    int flicWidth_;
    const std::int16_t* colStart_;
    const std::int16_t* colRepeat_;
};
