// BYTE_RUN: the whole picture, run-length coded line by line, then the whole frame buffer drawn.
#include "render/pixel_placement.h"

namespace {

// Decodes one line record into `placer`; false when the body ended inside it. The line ends
// only between packets, at flicWidth pixels or more: a packet that runs past the width drops
// its extra pixels, and the next line starts after it.
bool DecodeLine(ByteReader& reader, const LinePlacer& placer, int flicWidth) {
    reader.u8();  // the packet count is unreliable in real files: the width says where lines end
    int srcCol = 0;
    while (srcCol < flicWidth) {
        int count = reader.s8();
        if (count >= 0) {
            BYTE value = reader.u8();
            if (reader.overrun()) return false;
            placer.Run(srcCol, count, value);
            srcCol += count;
        } else {
            ByteView literal = reader.take(static_cast<std::size_t>(-count));
            placer.Literal(srcCol, literal);
            srcCol += -count;
        }
        // A body that ends inside a packet keeps the pixels it held and ends the chunk.
        if (reader.overrun()) return false;
    }
    return true;
}

}  // namespace

void DoByteRun(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    for (int y = 0; y < fb.flicHeight; ++y) {
        // Every line is read, also one without a display row, to find where the next begins.
        LinePlacer placer(fb, y);
        bool whole = DecodeLine(reader, placer, fb.flicWidth);
        if (placer.HasRow()) RepeatDisplayRow(fb, fb.rowStart[y], fb.rowRepeat[y]);
        if (!whole) break;
    }
    DrawWholeFrame(fb);
}
