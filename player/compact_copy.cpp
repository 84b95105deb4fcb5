#include "player/compact_copy.h"

#include <cstdint>
#include <cstring>
#include <vector>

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

// Display row of the frame buffer as the picture's line gives it: each pixel repeated.
void ExpandLine(const FlicPlayer& player, const std::vector<std::int16_t>& source, const BYTE* line, BYTE* row) {
    int bytes = player.PixelBytes();
    if (bytes == 1) {
        // One load per display pixel: faster than a loop per block of two or three.
        for (std::size_t x = 0; x < source.size(); ++x) row[x] = line[source[x]];
        return;
    }
    for (int c = 0; c < player.flicWidth; ++c) {
        BYTE* at = row + static_cast<std::ptrdiff_t>(player.colStart[c]) * bytes;
        const BYTE* pixel = line + static_cast<std::ptrdiff_t>(c) * bytes;
        for (int k = 0; k < player.colRepeat[c]; ++k) std::memcpy(at + k * bytes, pixel, static_cast<std::size_t>(bytes));
    }
}

// Whether every byte marked in `repeated` equals the byte `bytes` before it; eight at a time.
bool RepeatsHold(const BYTE* row, const BYTE* repeated, std::size_t size, std::size_t bytes) {
    std::uint64_t differs = 0;
    std::size_t i = bytes;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t here, before, mask;
        std::memcpy(&here, row + i, 8);
        std::memcpy(&before, row + i - bytes, 8);
        std::memcpy(&mask, repeated + i, 8);
        differs |= (here ^ before) & mask;
    }
    for (; i < size; ++i) differs |= static_cast<BYTE>((row[i] ^ row[i - bytes]) & repeated[i]);
    return differs == 0;
}

// For each display column, the picture's column it shows.
std::vector<std::int16_t> SourceColumns(const FlicPlayer& player) {
    std::vector<std::int16_t> source(static_cast<std::size_t>(player.bufWidth));
    for (int c = 0; c < player.flicWidth; ++c)
        for (int k = 0; k < player.colRepeat[c]; ++k) source[static_cast<std::size_t>(player.colStart[c] + k)] = static_cast<std::int16_t>(c);
    return source;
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
    if (player.lpBits == nullptr) return false;
    int bytes = player.PixelBytes();
    std::size_t lineBytes = static_cast<std::size_t>(player.flicWidth) * bytes;
    std::size_t rowBytes = static_cast<std::size_t>(player.RowBytes());
    // 0xFF for the bytes of every pixel but the first of its block: each of those must equal the
    // pixel before it. Branch-free, so a copy checks the frame buffer at memory speed.
    std::vector<BYTE> repeated(rowBytes, 0);
    for (int c = 0; c < player.flicWidth; ++c) {
        std::size_t from = static_cast<std::size_t>(player.colStart[c] + 1) * bytes;
        std::size_t to = static_cast<std::size_t>(player.colStart[c] + player.colRepeat[c]) * bytes;
        if (to > from) std::memset(repeated.data() + from, 0xFF, to - from);
    }
    const std::int16_t* starts = player.colStart;
    const int width = player.flicWidth;
    // Each line's first display row is checked to be its pixels repeated, then every further row
    // of the line against the first: a frame buffer that any decoder left otherwise is kept whole.
    for (int l = 0; l < player.flicHeight; ++l) {
        const BYTE* first = DisplayRow(player, player.rowStart[l]);
        if (first == nullptr) return false;
        BYTE* line = out + l * lineBytes;
        if (bytes == 1) {
            for (int c = 0; c < width; ++c) line[c] = first[starts[c]];
        } else {
            for (int c = 0; c < width; ++c)
                std::memcpy(line + c * bytes, first + static_cast<std::ptrdiff_t>(starts[c]) * bytes, static_cast<std::size_t>(bytes));
        }
        if (!RepeatsHold(first, repeated.data(), rowBytes, static_cast<std::size_t>(bytes))) return false;
        for (int k = 1; k < player.rowRepeat[l]; ++k) {
            const BYTE* row = DisplayRow(player, player.rowStart[l] + k);
            if (row == nullptr || std::memcmp(row, first, rowBytes) != 0) return false;
        }
    }
    return true;
}

void PutCompact(FlicPlayer& player, const BYTE* in) {
    std::size_t lineBytes = static_cast<std::size_t>(player.flicWidth) * player.PixelBytes();
    std::vector<std::int16_t> source = SourceColumns(player);
    for (int l = 0; l < player.flicHeight; ++l) {
        BYTE* first = DisplayRow(player, player.rowStart[l]);
        if (first == nullptr) continue;
        ExpandLine(player, source, in + l * lineBytes, first);
        RepeatDisplayRow(player, player.rowStart[l], player.rowRepeat[l]);
    }
}
