// DTA_LC and DELTA_FLC of hi-colour files: a line count, then per line a word (negative: skip
// that many lines; else the line's packet count) and its packets of a skip byte and a signed
// count (> 0: that many pixels follow; < 0: one pixel repeated). The redraw rectangles and the
// copies into extra rows follow the 8-bit DELTA_FLC rules, bands included.
#include <algorithm>

#include "render/delta_lines.h"
#include "render/hicolour_rows.h"

namespace {

// One line's packets, with the bounds of what it changed.
class HiColourDeltaLine {
public:
    HiColourDeltaLine(const FrameBuffer& fb, int y) : fb_(fb), y_(y), row_(fb, y) {}

    // Decodes `packets` packets; false when the body ended inside them.
    bool Decode(ByteReader& reader, int packets, RedrawRect& rect) {
        int each = SourcePixelBytes(fb_.pixels);
        std::uint32_t pixels[128];
        for (int p = 0; p < packets; ++p) {
            int skip = reader.u8();
            int count = reader.s8();
            if (reader.overrun()) return false;
            Start(x_ + skip, rect);
            if (count >= 0) {
                ByteView run = reader.take(static_cast<std::size_t>(count) * each);
                int n = ReadHiColourPixels(fb_.pixels, run, count, pixels);
                row_.Place(x_, pixels, n);
                Advance(n);
            } else {
                ByteView one = reader.take(static_cast<std::size_t>(each));
                if (reader.overrun()) return false;
                row_.Fill(x_, -count, HiColourPixel(fb_.pixels, one.data));
                Advance(-count);
            }
            if (reader.overrun()) return false;
        }
        return true;
    }

    // Widens the rectangle's right edge and copies the changed span into the extra rows.
    void Finish(RedrawRect& rect) const {
        if (!row_.HasRow() || firstCol_ < 0) return;
        rect.maxCol = std::max(rect.maxCol, dstCol_);
        int length = std::min<int>(dstCol_, fb_.bufWidth) - firstCol_;
        if (length <= 0) return;
        int r = fb_.rowStart[y_];
        const BYTE* first = DisplayRow(fb_, r);
        for (int k = 1; k < fb_.rowRepeat[y_]; ++k) {
            BYTE* copy = DisplayRow(fb_, r + k);
            if (copy == nullptr) break;
            hmemcpy(copy + 4 * firstCol_, first + 4 * firstCol_, 4L * length);
        }
    }

    bool HasRow() const { return row_.HasRow(); }

private:
    void Start(int x, RedrawRect& rect) {
        x_ = x;
        if (!row_.HasRow()) return;
        dstCol_ = fb_.colStart[std::min<int>(x, fb_.flicWidth)];
        rect.minCol = std::min(rect.minCol, dstCol_);
        if (firstCol_ < 0) firstCol_ = dstCol_;
    }
    void Advance(int count) {
        int last = std::min<int>(x_ + count, fb_.flicWidth) - 1;
        if (last >= x_) dstCol_ += fb_.colStart[last] + fb_.colRepeat[last] - fb_.colStart[x_];
        x_ += count;
    }

    const FrameBuffer& fb_;
    int y_;
    HiColourRow row_;
    int x_ = 0;
    int dstCol_ = 0;
    int firstCol_ = -1;
};

}  // namespace

void DoHiColourDelta(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    int lineCount = reader.u16le();
    int y = 0;
    RedrawRect rect = EmptyRedrawRect(fb);
    // Every line and every skip consumes body bytes and y only grows, so the loop ends with
    // the body or the picture, whatever lineCount claims.
    for (int i = 0; i < lineCount; ++i, ++y) {
        int word = static_cast<std::int16_t>(reader.u16le());
        while (!reader.overrun() && y < fb.flicHeight && word < 0) {
            y -= word;
            if (-word > kFlcBandGap) {
                DrawFlcBand(fb, rect);
                rect = EmptyRedrawRect(fb);
            }
            word = static_cast<std::int16_t>(reader.u16le());
        }
        if (reader.overrun() || y >= fb.flicHeight) break;
        HiColourDeltaLine line(fb, y);
        if (line.HasRow()) {
            int r = fb.rowStart[y];
            rect.minRow = std::min(rect.minRow, r);
            rect.maxRow = std::max(rect.maxRow, r);
            rect.endRow = std::max(rect.endRow, r + fb.rowRepeat[y]);
        }
        bool whole = line.Decode(reader, word, rect);
        line.Finish(rect);
        if (!whole) break;
    }
    DrawFlcBand(fb, rect);
}
