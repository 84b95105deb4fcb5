#include "player/compact_copy.h"

#include <cstdlib>
#include <cstring>

namespace {

// Every source pixel fills at least one display pixel, and the blocks tile the axis exactly.
bool Enlarged(const std::int16_t* start, const std::int16_t* repeat, int count, int size) {
    int next = 0;
    for (int i = 0; i < count; ++i) {
        if (repeat[i] < 1 || start[i] != next) return false;
        next += repeat[i];
    }
    return next == size;
}

// Display row `r` of the frame buffer as the picture's line gives it: each pixel repeated.
void ExpandLine(const FlicPlayer& player, const BYTE* line, BYTE* row) {
    int bytes = player.PixelBytes();
    for (int c = 0; c < player.flicWidth; ++c) {
        BYTE* at = row + static_cast<std::ptrdiff_t>(player.colStart[c]) * bytes;
        const BYTE* pixel = line + static_cast<std::ptrdiff_t>(c) * bytes;
        if (bytes == 1) {
            // Blocks are a few pixels wide: a plain loop beats a call per block.
            for (int k = 0; k < player.colRepeat[c]; ++k) at[k] = *pixel;
        } else {
            for (int k = 0; k < player.colRepeat[c]; ++k) std::memcpy(at + k * bytes, pixel, static_cast<std::size_t>(bytes));
        }
    }
}

}  // namespace

std::size_t CompactBytes(const FlicPlayer& player) {
    if (!player.Attached() || player.flicWidth < 1 || player.flicHeight < 1) return 0;
    if (!Enlarged(player.colStart, player.colRepeat, player.flicWidth, player.bufWidth) ||
        !Enlarged(player.rowStart, player.rowRepeat, player.flicHeight, player.bufHeight))
        return 0;
    std::size_t bytes = static_cast<std::size_t>(player.flicWidth) * player.flicHeight * player.PixelBytes();
    // Only worth it when the frame buffer is larger.
    std::size_t whole = static_cast<std::size_t>(player.RowBytes()) * static_cast<std::size_t>(player.bufHeight);
    return bytes < whole ? bytes : 0;
}

bool TakeCompact(const FlicPlayer& player, BYTE* out) {
    int bytes = player.PixelBytes();
    std::size_t lineBytes = static_cast<std::size_t>(player.flicWidth) * bytes;
    std::size_t rowBytes = static_cast<std::size_t>(player.RowBytes());
    // Each line's first display row is checked against its expansion, then every further row of
    // the line against the first: a frame buffer that any decoder left otherwise is kept whole.
    BYTE* expanded = player.lpBits == nullptr ? nullptr : static_cast<BYTE*>(std::malloc(rowBytes));
    if (expanded == nullptr) return false;
    bool exact = true;
    for (int l = 0; exact && l < player.flicHeight; ++l) {
        const BYTE* first = DisplayRow(player, player.rowStart[l]);
        if (first == nullptr) {
            exact = false;
            break;
        }
        BYTE* line = out + l * lineBytes;
        for (int c = 0; c < player.flicWidth; ++c)
            std::memcpy(line + c * bytes, first + static_cast<std::ptrdiff_t>(player.colStart[c]) * bytes, static_cast<std::size_t>(bytes));
        ExpandLine(player, line, expanded);
        exact = std::memcmp(expanded, first, rowBytes) == 0;
        for (int k = 1; exact && k < player.rowRepeat[l]; ++k) {
            const BYTE* row = DisplayRow(player, player.rowStart[l] + k);
            exact = row != nullptr && std::memcmp(row, first, rowBytes) == 0;
        }
    }
    std::free(expanded);
    return exact;
}

void PutCompact(FlicPlayer& player, const BYTE* in) {
    std::size_t lineBytes = static_cast<std::size_t>(player.flicWidth) * player.PixelBytes();
    for (int l = 0; l < player.flicHeight; ++l) {
        BYTE* first = DisplayRow(player, player.rowStart[l]);
        if (first == nullptr) continue;
        ExpandLine(player, in + l * lineBytes, first);
        RepeatDisplayRow(player, player.rowStart[l], player.rowRepeat[l]);
    }
}
