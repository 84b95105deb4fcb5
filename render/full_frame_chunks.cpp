// BLACK and FLI_COPY: chunks that replace the whole picture and draw the whole frame buffer.
// Pixels go through DisplayRow, so `bits` (always the player's lpBits) is not used directly.
#include "render/pixel_placement.h"

void FlicFrame::DoBlack(ByteView, FlicPlayer& player, BYTE*) {
    // Row by row, so the padding at the end of each row keeps its bytes.
    for (int r = 0; r < player.bufHeight; ++r) {
        BYTE* row = DisplayRow(player, r);
        if (row != nullptr) std::memset(row, 0, static_cast<std::size_t>(player.bufWidth));
    }
    DrawWholeFrame(player);
}

void FlicFrame::DoCopy(ByteView body, FlicPlayer& player, BYTE*) {
    if (ScaleTablesBuilt(player)) {
        ByteReader reader(body);
        for (int y = 0; y < player.flicHeight; ++y) {
            // A body that ends early (real files are a couple of bytes short) draws the lines
            // it holds, the last one as far as it goes, and stops there.
            ByteView line = reader.take(static_cast<std::size_t>(player.flicWidth));
            if (line.size == 0) break;
            int repeat = player.rowRepeat[y];
            if (repeat <= 0) continue;  // a shrunk line that a later one covers
            LinePlacer placer(player, y);
            if (!placer.HasRow()) continue;
            placer.Literal(0, line);
            RepeatDisplayRow(player, player.rowStart[y], repeat);
        }
    }
    DrawWholeFrame(player);
}
