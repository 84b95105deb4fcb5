// DTA_LC and DELTA_FLC of hi-colour files: a line count, then per line a word (negative: skip
// that many lines; else the line's packet count) and its packets of a skip byte and a signed
// count (> 0: that many pixels follow; < 0: one pixel repeated). The redraw rectangles and the
// copies into extra rows follow the 8-bit DELTA_FLC rules, bands included.
#include <algorithm>

#include "render/delta_lines.h"
#include "render/hicolour_rows.h"

namespace {

// One line's packets through the scale tables, with the bounds of what it changed.
template <PixelFormat F>
class HiColourDeltaLine {
public:
    HiColourDeltaLine(const FrameBuffer& fb, int y) : fb_(fb), y_(y), row_(fb, y) {}

    // Decodes `packets` packets; false when the body ended inside them.
    bool Decode(ByteReader& reader, int packets, RedrawRect& rect) {
        constexpr int kEach = F == PixelFormat::Bgr24 ? 3 : 2;
        std::uint32_t pixels[128];
        for (int p = 0; p < packets; ++p) {
            int skip = reader.u8();
            int count = reader.s8();
            if (reader.overrun()) return false;
            Start(x_ + skip, rect);
            if (count >= 0) {
                ByteView run = reader.take(static_cast<std::size_t>(count) * kEach);
                int n = static_cast<int>(run.size / kEach);
                ConvertPixels<F>(run.data, n, pixels);
                row_.Place(x_, pixels, n);
                Advance(n);
            } else {
                ByteView one = reader.take(kEach);
                if (reader.overrun()) return false;
                row_.Fill(x_, -count, HiColourPixelOf<F>(one.data));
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
        CopyToExtraRows(fb_, y_, firstCol_, dstCol_);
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

// The same for a picture whose every column covers exactly K display columns from K * x, all
// inside the row (its own width, or twice it): the scale tables need not be read per packet,
// and a packet becomes one tight loop. The rectangle comes out as the tables would give it.
template <PixelFormat F, int K>
class UniformDeltaLine {
public:
    UniformDeltaLine(const FrameBuffer& fb, int y)
        : fb_(fb), y_(y), row_(reinterpret_cast<std::uint32_t*>(DisplayRow(fb, fb.rowStart[y]))) {}

    bool Decode(ByteReader& reader, int packets, RedrawRect& /*rect*/) {
        constexpr int kEach = F == PixelFormat::Bgr24 ? 3 : 2;
        const int width = fb_.flicWidth;
        for (int p = 0; p < packets; ++p) {
            int skip = reader.u8();
            int count = reader.s8();
            if (reader.overrun()) return false;
            x_ += skip;
            if (firstX_ < 0) firstX_ = x_;
            if (count >= 0) {
                ByteView run = reader.take(static_cast<std::size_t>(count) * kEach);
                int n = static_cast<int>(run.size / kEach);
                if (row_ != nullptr && x_ < width) Copy(run.data, std::min(n, width - x_));
                x_ += n;
            } else {
                ByteView one = reader.take(kEach);
                if (reader.overrun()) return false;
                if (row_ != nullptr && x_ < width)
                    FillWords(row_ + K * x_, K * std::min(-count, width - x_), HiColourPixelOf<F>(one.data));
                x_ -= count;
            }
            if (reader.overrun()) return false;
        }
        return true;
    }

    void Finish(RedrawRect& rect) const {
        if (row_ == nullptr || firstX_ < 0) return;
        int first = K * std::min(firstX_, static_cast<int>(fb_.flicWidth));
        int end = K * std::min(x_, static_cast<int>(fb_.flicWidth));
        rect.minCol = std::min(rect.minCol, first);
        rect.maxCol = std::max(rect.maxCol, end);
        CopyToExtraRows(fb_, y_, first, end);
    }

    bool HasRow() const { return row_ != nullptr; }

private:
    void Copy(const BYTE* src, int n) const {
        constexpr int kEach = F == PixelFormat::Bgr24 ? 3 : 2;
        std::uint32_t* out = row_ + K * x_;
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = HiColourPixelOf<F>(src + kEach * i);
            if constexpr (K == 1) {
                out[i] = v;
            } else {
                std::uint64_t two = v | std::uint64_t{v} << 32;
                std::memcpy(out + 2 * i, &two, 8);
            }
        }
    }

    const FrameBuffer& fb_;
    int y_;
    std::uint32_t* row_;
    int x_ = 0;
    int firstX_ = -1;
};

// 1 or 2 when every column covers that many display columns from that multiple of its own
// column, all inside the row; 0 otherwise.
int UniformScale(const FrameBuffer& fb) {
    int w = fb.flicWidth;
    if (w <= 0) return 0;
    int k = fb.colRepeat[0];
    if ((k != 1 && k != 2) || k * w > fb.bufWidth || fb.colStart[w] != k * w) return 0;
    for (int x = 0; x < w; ++x)
        if (fb.colStart[x] != k * x || fb.colRepeat[x] != k) return 0;
    return k;
}

template <class Line>
void DecodeLines(ByteView body, FrameBuffer& fb) {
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
        Line line(fb, y);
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

template <PixelFormat F>
void DecodeDelta(ByteView body, FrameBuffer& fb) {
    switch (UniformScale(fb)) {
        case 1: DecodeLines<UniformDeltaLine<F, 1>>(body, fb); break;
        case 2: DecodeLines<UniformDeltaLine<F, 2>>(body, fb); break;
        default: DecodeLines<HiColourDeltaLine<F>>(body, fb); break;
    }
}

}  // namespace

void DoHiColourDelta(ByteView body, FrameBuffer& fb) {
    switch (fb.pixels) {
        case PixelFormat::Rgb565: DecodeDelta<PixelFormat::Rgb565>(body, fb); break;
        case PixelFormat::Bgr24: DecodeDelta<PixelFormat::Bgr24>(body, fb); break;
        default: DecodeDelta<PixelFormat::Rgb555>(body, fb); break;
    }
}
