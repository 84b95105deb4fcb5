#include <algorithm>

#include "render/delta_lines.h"

namespace {

struct LineStart {
    bool decode = false;  // the opcode words ended in a packet count
    int packetCount = 0;
    int lastPixel = -1;  // the last-pixel word's byte, or -1
};

// Reads a line's opcode words, moving y over line skips and ending bands on the way. Words
// with bits 15-14 = 01 are undefined: they end the line's words and the line decodes nothing,
// as does a last-pixel word that is not followed by a packet count.
LineStart ReadOpcodes(ByteReader& reader, FrameBuffer& fb, int& y, RedrawRect& rect) {
    int lastPixel = -1;
    while (true) {
        WORD word = reader.u16le();
        // Past the body or below the picture nothing more can be decoded.
        if (reader.overrun() || y >= fb.flicHeight) return {};
        switch (word >> 14) {
            case 0:
                return {true, word, lastPixel};
            case 2:
                lastPixel = word & 0xFF;
                word = reader.u16le();
                if (reader.overrun() || (word >> 14) != 0) return {};
                return {true, word, lastPixel};
            case 3: {
                int lines = -static_cast<std::int16_t>(word);
                y += lines;
                if (lines > kFlcBandGap) {
                    DrawFlcBand(fb, rect);
                    rect = EmptyRedrawRect(fb);
                }
                break;
            }
            default:
                return {};
        }
    }
}

void DecodeLine(ByteReader& reader, FrameBuffer& fb, int y, const LineStart& start,
                RedrawRect& rect) {
    DeltaLine line(fb, y);
    if (line.HasRow()) {
        rect.minRow = std::min(rect.minRow, line.displayRow());
        rect.maxRow = std::max(rect.maxRow, line.displayRow());
        rect.endRow = std::max(rect.endRow, line.displayRow() + fb.rowRepeat[y]);
    }
    bool complete = DecodePackets(reader, line, start.packetCount, 2, rect);
    // Written after the packets, so it decides the colour of the last column; a body that ends
    // inside the packets never reaches it.
    if (complete && start.lastPixel >= 0) {
        BYTE value = static_cast<BYTE>(start.lastPixel);
        line.StartPacket(fb.flicWidth - 1, rect);
        line.Repeat(ByteView{&value, 1}, 1);
    }
    line.Finish(rect);
}

}  // namespace

// Body: lineCount (16-bit), then per line its opcode words and packets of byte pairs.
void DoDeltaFlc(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    int lineCount = reader.u16le();
    int y = 0;
    RedrawRect rect = EmptyRedrawRect(fb);
    // Every line consumes body bytes and y only grows, so the loop ends with the body or the
    // picture, whatever lineCount claims.
    for (int i = 0; i < lineCount; ++i, ++y) {
        LineStart start = ReadOpcodes(reader, fb, y, rect);
        if (reader.overrun() || y >= fb.flicHeight) break;
        if (start.decode) DecodeLine(reader, fb, y, start, rect);
    }
    DrawFlcBand(fb, rect);
}
