#include <algorithm>

#include "render/delta_lines.h"

// Body: firstLine and lineCount (16-bit words), then per line a packet count byte and its
// packets of single bytes. The rows drawn come from the two header words alone.
std::int16_t DoDeltaFli(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    int firstLine = reader.u16le();
    int lineCount = reader.u16le();
    // rowStart is set up to flicHeight: lines past the picture have no row and are not decoded,
    // which also keeps a hostile line count from costing time.
    int flicHeight = fb.flicHeight;
    int endLine = std::min(firstLine + lineCount, flicHeight);
    int topRow = fb.rowStart[std::min(firstLine, flicHeight)];

    RedrawRect rect = EmptyRedrawRect(fb);
    for (int y = firstLine; y < endLine && !reader.overrun(); ++y) {
        DeltaLine line(fb, y);
        DecodePackets(reader, line, reader.u8(), 1, rect);
        line.Finish(rect);
    }
    // One row more than the lines decoded: the rectangle ends at the next line's display row.
    int height = fb.rowStart[endLine] - topRow + 1;
    return static_cast<std::int16_t>(
        DrawRectangle(fb, rect.minCol, topRow, rect.maxCol - rect.minCol, height));
}
