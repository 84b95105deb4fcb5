#include "render/delta_lines.h"

#include <algorithm>

RedrawRect EmptyRedrawRect(const FrameBuffer& fb) {
    return {fb.bufWidth, -1, fb.bufHeight, -1, -1};
}

void DrawFlcBand(const FrameBuffer& fb, const RedrawRect& rect) {
    int width = rect.maxCol - rect.minCol;
    int height = std::max(rect.maxRow - rect.minRow + 2, rect.endRow - rect.minRow);
    if (width > 0 && height > 0) DrawRectangle(fb, rect.minCol, rect.minRow, width, height);
}

DeltaLine::DeltaLine(FrameBuffer& fb, int y)
    : fb_(fb), y_(y), rowIndex_(fb.rowStart[y]), placer_(fb, y) {}

void DeltaLine::StartPacket(int srcCol, RedrawRect& rect) {
    srcCol_ = srcCol;
    if (!HasRow()) return;
    // colStart is set up to flicWidth; a packet that starts further right writes nothing.
    dstCol_ = fb_.colStart[std::min(srcCol, static_cast<int>(fb_.flicWidth))];
    rect.minCol = std::min(rect.minCol, dstCol_);
    if (lineFirstCol_ < 0) lineFirstCol_ = dstCol_;
}

void DeltaLine::Advance(int count) {
    // The columns of neighbouring pixels are contiguous, so the pixels written move dstCol from
    // their first column to the end of the last one's.
    int last = std::min(srcCol_ + count, static_cast<int>(fb_.flicWidth)) - 1;
    if (last >= srcCol_)
        dstCol_ += fb_.colStart[last] + fb_.colRepeat[last] - fb_.colStart[srcCol_];
    srcCol_ += count;
}

void DeltaLine::Copy(ByteView pixels) {
    placer_.Literal(srcCol_, pixels);
    Advance(static_cast<int>(pixels.size));
}

void DeltaLine::Repeat(ByteView pattern, int count) {
    if (pattern.size == 1 || pattern.data[0] == pattern.data[1]) {
        placer_.Run(srcCol_, count, pattern.data[0]);
    } else {
        // A column that covers no display column still takes its turn in the alternation.
        placer_.Alternate(srcCol_, count, pattern.data[0], pattern.data[1]);
    }
    Advance(count);
}

void DeltaLine::Finish(RedrawRect& rect) {
    if (!HasRow() || lineFirstCol_ < 0) return;
    rect.maxCol = std::max(rect.maxCol, dstCol_);
    LONG length = std::min(dstCol_, static_cast<int>(fb_.bufWidth)) - lineFirstCol_;
    if (length <= 0) return;
    // Extra rows are copies of the first: only the span the packets reached changes.
    const BYTE* first = DisplayRow(fb_, rowIndex_);
    for (int k = 1; k < fb_.rowRepeat[y_]; ++k) {
        BYTE* copy = DisplayRow(fb_, rowIndex_ + k);
        if (copy == nullptr) break;
        hmemcpy(copy + lineFirstCol_, first + lineFirstCol_, length);
    }
}

bool DecodePackets(ByteReader& reader, DeltaLine& line, int packetCount, int pixelBytes,
                   RedrawRect& rect) {
    for (int i = 0; i < packetCount; ++i) {
        int skip = reader.u8();
        int count = reader.s8();
        if (reader.overrun()) return false;
        line.SkipAndStart(skip, rect);
        if (count >= 0) {
            line.Copy(reader.take(static_cast<std::size_t>(count) * pixelBytes));
        } else {
            ByteView pattern = reader.take(static_cast<std::size_t>(pixelBytes));
            // Without its whole pattern a run has nothing sound to write.
            if (reader.overrun()) return false;
            line.Repeat(pattern, -count * pixelBytes);
        }
        if (reader.overrun()) return false;
    }
    return true;
}
