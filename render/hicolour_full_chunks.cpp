// The whole-picture chunks of hi-colour files: DTA_BRUN (runs of pixels), BYTE_RUN (runs of the
// pixels' bytes) and DTA_COPY / FLI_COPY (rows of pixels, each padded to an even count). Each
// decodes line by line into animation pixels, places the line, copies it into the line's extra
// rows and finally draws the whole frame buffer. A body that ends early keeps what it held.
#include <algorithm>
#include <vector>

#include "render/hicolour_rows.h"

namespace {

// One line of animation pixels, reused: its size is known only from the file.
std::vector<std::uint32_t>& LineBuffer(const FrameBuffer& fb) {
    static std::vector<std::uint32_t> line;
    line.assign(static_cast<std::size_t>(fb.flicWidth), 0);
    return line;
}

void PlaceLine(const FrameBuffer& fb, int y, const std::uint32_t* line, int n) {
    if (fb.rowRepeat[y] <= 0) return;  // a shrunk line that a later one covers
    HiColourRow row(fb, y);
    if (!row.HasRow()) return;
    row.Place(0, line, n);
    RepeatDisplayRow(fb, fb.rowStart[y], fb.rowRepeat[y]);
}

// One DTA_BRUN line into `line`: how many pixels it set before it ended or the body did. The
// line ends only between packets, once the width is reached.
template <PixelFormat F>
int RunLine(ByteReader& reader, int width, std::uint32_t* line) {
    constexpr int kEach = F == PixelFormat::Bgr24 ? 3 : 2;
    reader.u8();  // packet count, unreliable: the width says where lines end
    int x = 0;
    while (x < width) {
        int count = reader.s8();
        if (reader.overrun()) return x;
        if (count >= 0) {
            ByteView one = reader.take(kEach);
            if (reader.overrun()) return x;
            std::uint32_t v = HiColourPixelOf<F>(one.data);
            int n = count < width - x ? count : width - x;
            std::fill_n(line + x, n, v);
            x += n;
        } else {
            int n = -count;
            ByteView run = reader.take(static_cast<std::size_t>(n) * kEach);
            int room = width - x;
            int got = static_cast<int>(run.size / kEach);
            if (got > room) got = room;
            if (got > n) got = n;
            ConvertPixels<F>(run.data, got, line + x);
            x += got;
            if (reader.overrun()) return x;
            if (n > room) break;  // the packet ran past the width: its extra pixels are dropped
        }
    }
    return x;
}

template <PixelFormat F>
void RunLines(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    std::vector<std::uint32_t>& line = LineBuffer(fb);
    for (int y = 0; y < fb.flicHeight; ++y) {
        int n = RunLine<F>(reader, fb.flicWidth, line.data());
        PlaceLine(fb, y, line.data(), n);
        if (reader.overrun()) break;
    }
}

// One BYTE_RUN line of width x bytes-per-pixel bytes into `bytes`; how many bytes it set.
int ByteRunLine(ByteReader& reader, int size, BYTE* bytes) {
    reader.u8();
    int at = 0;
    while (at < size) {
        int count = reader.s8();
        if (reader.overrun()) return at;
        if (count >= 0) {
            BYTE v = reader.u8();
            if (reader.overrun()) return at;
            for (int i = 0; i < count && at < size; ++i) bytes[at++] = v;
        } else {
            ByteView run = reader.take(static_cast<std::size_t>(-count));
            for (std::size_t i = 0; i < run.size && at < size; ++i) bytes[at++] = run.data[i];
            if (reader.overrun()) return at;
        }
    }
    return at;
}

}  // namespace

void DoHiColourRun(ByteView body, FrameBuffer& fb) {
    switch (fb.pixels) {
        case PixelFormat::Rgb565: RunLines<PixelFormat::Rgb565>(body, fb); break;
        case PixelFormat::Bgr24: RunLines<PixelFormat::Bgr24>(body, fb); break;
        default: RunLines<PixelFormat::Rgb555>(body, fb); break;
    }
    DrawWholeFrame(fb);
}

void DoHiColourByteRun(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    int each = SourcePixelBytes(fb.pixels);
    int size = fb.flicWidth * each;
    static std::vector<BYTE> bytes;
    bytes.assign(static_cast<std::size_t>(size), 0);
    std::vector<std::uint32_t>& line = LineBuffer(fb);
    for (int y = 0; y < fb.flicHeight; ++y) {
        int got = ByteRunLine(reader, size, bytes.data());
        int n = ReadHiColourPixels(fb.pixels, ByteView{bytes.data(), static_cast<std::size_t>(got)}, fb.flicWidth,
                                   line.data());
        PlaceLine(fb, y, line.data(), n);
        if (reader.overrun()) break;
    }
    DrawWholeFrame(fb);
}

void DoHiColourCopy(ByteView body, FrameBuffer& fb) {
    ByteReader reader(body);
    int each = SourcePixelBytes(fb.pixels);
    int padded = fb.flicWidth + (fb.flicWidth & 1);
    std::vector<std::uint32_t>& line = LineBuffer(fb);
    for (int y = 0; y < fb.flicHeight; ++y) {
        ByteView row = reader.take(static_cast<std::size_t>(padded) * each);
        int n = ReadHiColourPixels(fb.pixels, row, fb.flicWidth, line.data());
        if (n == 0) break;
        PlaceLine(fb, y, line.data(), n);
        if (reader.overrun()) break;
    }
    DrawWholeFrame(fb);
}
