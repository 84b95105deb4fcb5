// BLACK and FLI_COPY: chunks that replace the whole picture and draw the whole frame buffer.
// Pixels go through DisplayRow.
#include "render/pixel_placement.h"

void DoBlack(ByteView, FrameBuffer& fb) {
    // Row by row, so the padding at the end of each row keeps its bytes.
    for (int r = 0; r < fb.bufHeight; ++r) {
        BYTE* row = DisplayRow(fb, r);
        if (row != nullptr) std::memset(row, 0, static_cast<std::size_t>(fb.RowBytes()));
    }
    DrawWholeFrame(fb);
}

void DoCopy(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    for (int y = 0; y < fb.flicHeight; ++y) {
        // A body that ends early (real files are a couple of bytes short) draws the lines it
        // holds, the last one as far as it goes, and stops there.
        ByteView line = reader.take(static_cast<std::size_t>(fb.flicWidth));
        if (line.size == 0) break;
        int repeat = fb.rowRepeat[y];
        if (repeat <= 0) continue;  // a shrunk line that a later one covers
        LinePlacer placer(fb, y);
        if (!placer.HasRow()) continue;
        placer.Literal(0, line);
        RepeatDisplayRow(fb, fb.rowStart[y], repeat);
    }
    DrawWholeFrame(fb);
}
