// Hi-colour pixels into the 32-bit frame buffer: the file's pixels turned into the frame
// buffer's (0x00RRGGBB, stored blue first) and placed through the scale tables, as the 8-bit
// decoders place theirs. Each animation column x covers display columns colStart[x] ...
// colStart[x] + colRepeat[x] - 1, clipped to the row; pixels at or past flicWidth are dropped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/frame_buffer.h"

// Bytes of one of the file's pixels: 2, or 3 for blue-green-red triples.
inline int SourcePixelBytes(PixelFormat pixels) { return pixels == PixelFormat::Bgr24 ? 3 : 2; }

// 5 and 6 bits widen to 8 by repeating their top bits, so that full scale stays full scale.
inline std::uint32_t Widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }

// The frame buffer pixel of the file's pixel at p, for a format known when compiling (the
// decoders' inner loops) or at run time.
template <PixelFormat F>
inline std::uint32_t HiColourPixelOf(const BYTE* p) {
    if constexpr (F == PixelFormat::Bgr24) return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8;
    if constexpr (F == PixelFormat::Rgb565)
        return Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
    return Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
}
inline std::uint32_t HiColourPixel(PixelFormat pixels, const BYTE* p) {
    switch (pixels) {
        case PixelFormat::Rgb565: return HiColourPixelOf<PixelFormat::Rgb565>(p);
        case PixelFormat::Bgr24: return HiColourPixelOf<PixelFormat::Bgr24>(p);
        default: return HiColourPixelOf<PixelFormat::Rgb555>(p);
    }
}

template <PixelFormat F>
inline void ConvertPixels(const BYTE* src, int n, std::uint32_t* out) {
    constexpr int kEach = F == PixelFormat::Bgr24 ? 3 : 2;
    for (int i = 0; i < n; ++i) out[i] = HiColourPixelOf<F>(src + kEach * i);
}

// n copies of v from p, two pixels a store: runs are short, and a call to a fill costs more.
inline void FillWords(std::uint32_t* p, int n, std::uint32_t v) {
    std::uint64_t two = v | std::uint64_t{v} << 32;
    int i = 0;
    for (; i + 2 <= n; i += 2) std::memcpy(p + i, &two, 8);
    if (i < n) p[i] = v;
}

// Copies display columns first ... end - 1 of animation line y's first display row into its
// extra rows (clipped to the row; rows past the frame buffer are not written).
inline void CopyToExtraRows(const FrameBuffer& fb, int y, int first, int end) {
    int length = std::min<int>(end, fb.bufWidth) - first;
    if (length <= 0) return;
    int r = fb.rowStart[y];
    const BYTE* row = DisplayRow(fb, r);
    for (int k = 1; k < fb.rowRepeat[y]; ++k) {
        BYTE* copy = DisplayRow(fb, r + k);
        if (copy == nullptr) break;
        hmemcpy(copy + 4 * first, row + 4 * first, 4L * length);
    }
}

// The display row of one animation line.
class HiColourRow {
public:
    // Animation line y, 0 <= y < flicHeight.
    HiColourRow(const FrameBuffer& fb, int y) : fb_(fb), row_(DisplayRow(fb, fb.rowStart[y])) {}

    bool HasRow() const { return row_ != nullptr; }

    // Pixels x ... x + count - 1 all `value` (clipped to the line).
    void Fill(int x, int count, std::uint32_t value) const {
        if (row_ == nullptr || x < 0 || x >= fb_.flicWidth || count <= 0) return;
        if (count > fb_.flicWidth - x) count = fb_.flicWidth - x;
        int last = x + count - 1;
        Span(fb_.colStart[x], fb_.colStart[last] + fb_.colRepeat[last], value);
    }

    // Pixels x, x + 1, ... from `pixels` (n of them; those past the line are dropped).
    void Place(int x, const std::uint32_t* pixels, int n) const {
        if (row_ == nullptr || x < 0 || x >= fb_.flicWidth || n <= 0) return;
        if (n > fb_.flicWidth - x) n = fb_.flicWidth - x;
        if (fb_.bufWidth == fb_.flicWidth) {  // scale 1: one column each
            std::memcpy(row_ + 4 * x, pixels, 4 * static_cast<std::size_t>(n));
            return;
        }
        const std::int16_t* start = fb_.colStart + x;
        const std::int16_t* repeat = fb_.colRepeat + x;
        int last = n - 1;
        if (start[0] >= 0 && start[last] + repeat[last] <= fb_.bufWidth) {
            // Enlarged or shrunk, all inside the row: no clipping per pixel.
            std::uint32_t* row = Words();
            for (int i = 0; i < n; ++i) std::fill_n(row + start[i], repeat[i], pixels[i]);
            return;
        }
        for (int i = 0; i < n; ++i) Span(start[i], start[i] + repeat[i], pixels[i]);
    }

private:
    // Display columns first ... end - 1, clipped to the row.
    void Span(int first, int end, std::uint32_t value) const {
        if (first < 0) first = 0;
        if (end > fb_.bufWidth) end = fb_.bufWidth;
        if (first < end) FillWords(Words() + first, end - first, value);
    }
    // The row as pixels: rows start at whole multiples of 4 bytes from a heap block's start.
    std::uint32_t* Words() const { return reinterpret_cast<std::uint32_t*>(row_); }

    const FrameBuffer& fb_;
    BYTE* row_;
};

// Up to `n` of the file's pixels from `bytes` (as many as it holds whole) into `out`; how many.
inline int ReadHiColourPixels(PixelFormat pixels, ByteView bytes, int n, std::uint32_t* out) {
    int each = SourcePixelBytes(pixels);
    int whole = static_cast<int>(bytes.size / static_cast<std::size_t>(each));
    if (n > whole) n = whole;
    switch (pixels) {
        case PixelFormat::Rgb565: ConvertPixels<PixelFormat::Rgb565>(bytes.data, n, out); break;
        case PixelFormat::Bgr24: ConvertPixels<PixelFormat::Bgr24>(bytes.data, n, out); break;
        default: ConvertPixels<PixelFormat::Rgb555>(bytes.data, n, out); break;
    }
    return n;
}
