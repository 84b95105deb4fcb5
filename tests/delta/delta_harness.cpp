/*
 * Plays one delta chunk through an offscreen player and turns the outcome into plain values that
 * tests can compare. DecodeDelta writes a two-frame file, paints every display row with its
 * background value, then advances one frame while a DrawRecorder listens. The frame buffer is
 * copied out top row first, and Expected lays its spans over the same background, so both sides of
 * a comparison start from one picture.
 */
#include "tests/delta/delta_harness.h"

#include <sstream>

namespace delta_test {

Image ReadFrameBuffer(const FlicPlayer& player) {
    Image image{player.bufWidth, player.bufHeight, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int r = 0; r < image.height; ++r) {
        const BYTE* row = DisplayRow(player, r);
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    return image;
}

Image Expected(int width, int height, const std::vector<Span>& spans) {
    Image image{width, height, std::vector<BYTE>(static_cast<std::size_t>(width) * height)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image.At(c, r) = Background(r);
    // Spans apply in order, so a later one wins where they overlap. Each must fit in its row: in
    // an 8-wide image, column 9 of row 0 would land on column 1 of row 1.
    for (const Span& span : spans)
        for (std::size_t i = 0; i < span.bytes.size(); ++i)
            image.At(span.col + static_cast<int>(i), span.row) = span.bytes[i];
    return image;
}

std::string Differences(const Image& got, const Image& want) {
    // The loops run on got's dimensions, so unequal sizes must return before want is indexed.
    if (got.width != want.width || got.height != want.height) return "sizes differ";
    std::ostringstream out;
    int shown = 0;
    for (int r = 0; r < got.height && shown < 8; ++r)
        for (int c = 0; c < got.width && shown < 8; ++c)
            if (got.At(c, r) != want.At(c, r)) {
                out << "(" << c << "," << r << ") got " << int{got.At(c, r)} << " want "
                    << int{want.At(c, r)} << "\n";
                ++shown;
            }
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const Draw& d) {
    return out << "{dest " << d.xDest << "," << d.yDest << " size " << d.width << "x" << d.height
               << " src " << d.xSrc << "," << d.ySrc << "}";
}

DrawRecorder::DrawRecorder() {
    // The observer captures this, so the recorder has to stay at one address until its destructor
    // clears the observer.
    gdi::SetDibDrawObserver([this](const gdi::DibDrawCall& call) { calls.push_back(call); });
}
DrawRecorder::~DrawRecorder() {
    gdi::SetDibDrawObserver({});
}

Decoded DecodeDelta(WORD type, Geometry size, const Bytes& body) {
    WORD magic = type == DELTA_FLI ? kFliMagic : kFlcMagic;
    std::string path = test::FlicBuilder(magic, size.flicWidth, size.flicHeight, 5)
                           .Add(test::Frame{})
                           .Add(test::Frame{{{type, body}}})
                           .Write("delta.flic");
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    // Returned as it stands, with a 0 x 0 image and no draws, when setup fails.
    Decoded result;
    if (!offscreen.Open(path)) {
        ADD_FAILURE() << "fixture file refused";
        return result;
    }
    if (offscreen.Attach({.width = size.displayWidth, .height = 400 - kTop, .left = kLeft, .top = kTop}) == 0) {
        ADD_FAILURE() << "Attach failed";
        return result;
    }
    HDC dc = offscreen.dc;
    // Painting after Attach replaces whatever setup left in the buffer, so any other value found
    // later comes from NextFrame.
    for (int r = 0; r < player.bufHeight; ++r)
        std::memset(DisplayRow(player, r), Background(r),
                    static_cast<std::size_t>(player.bufWidth));
    {
        // The recorder lives only around NextFrame, which keeps draws made during Attach out of
        // the result.
        DrawRecorder recorder;
        player.NextFrame();
        for (const gdi::DibDrawCall& call : recorder.calls) {
            // Every delta drawing hands over the whole frame buffer as its band.
            EXPECT_EQ(call.dc, dc);
            EXPECT_EQ(call.startScan, 0u);
            EXPECT_EQ(call.numScans, static_cast<UINT>(player.bufHeight));
            EXPECT_EQ(call.bits, player.lpBits);
            EXPECT_EQ(call.info, player.lpbmi);
            EXPECT_EQ(call.colorUse, static_cast<UINT>(player.colorUse));
            result.draws.push_back(
                {call.xDest, call.yDest, call.width, call.height, call.xSrc, call.ySrc});
        }
    }
    result.image = ReadFrameBuffer(player);
    return result;
}

Bytes Word(std::uint16_t value) {
    Bytes out;
    test::Put16(out, value);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Ramp(int count, int first) {
    Bytes out;
    // Wrapping at 0x80 keeps the values apart from the backgrounds: first 126 and count 4 give
    // 126, 127, 0, 1.
    for (int i = 0; i < count; ++i) out.push_back(static_cast<BYTE>((first + i) % 0x80));
    return out;
}

Bytes Alternate(int count, BYTE a, BYTE b) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(i % 2 == 0 ? a : b);
    return out;
}

}  // namespace delta_test
