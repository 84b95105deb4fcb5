// zoetrix-peer's BMP maker: the file opens as an image with the colours the player shows, on
// both kinds of display, and a block that does not hold a whole picture is refused.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <vector>

#include "tools/zoetrix-peer/bmp_snapshot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low bytes of v, lowest first, as BMP headers store numbers: Put(b, 14, 8, 2) gives 08
// 00. Nothing here grows or checks b, so it must already reach at + bytes.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A frame buffer block as the player lays it out: rows bottom-up, padded to 4 bytes.
Bytes Block(int width, int height, const std::vector<Bytes>& rowsTopDown) {
    // Rounds a row up to a multiple of 4: a width of 3 gives 4, 4 stays 4, and 5 gives 8.
    std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    // 1064 is the 40-byte header plus a colour table of 256 entries of 4 bytes. The zero fill also
    // supplies the row padding and any row or header field not set below.
    Bytes b(1064 + stride * static_cast<std::size_t>(height), 0);
    Put(b, 0, 40, 4);
    Put(b, 4, static_cast<std::uint32_t>(width), 4);
    Put(b, 8, static_cast<std::uint32_t>(height), 4);
    Put(b, 12, 1, 2);
    Put(b, 14, 8, 2);
    Put(b, 32, 256, 4);
    for (std::size_t r = 0; r < rowsTopDown.size(); ++r) {
        // Turns a display row into its stored place: with height 2 and stride 4, row 0 lands at
        // 1068 and row 1 at 1064. There must be no more rows than height, or this unsigned
        // subtraction wraps.
        std::size_t at = 1064 + (static_cast<std::size_t>(height) - 1 - r) * stride;
        std::copy(rowsTopDown[r].begin(), rowsTopDown[r].end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return b;
}

// A file Qt can't read comes back as a null image, so callers check the size before they look at
// pixels. RGB32 makes pixel() return opaque values that compare directly with qRgb.
QImage Open(const zpeer::BmpFile& file) {
    return QImage::fromData(file.file.data(), static_cast<int>(file.file.size()), "BMP").convertToFormat(QImage::Format_RGB32);
}

// A hi-colour file's block: 32-bit pixels (blue, green, red, 0), no colour table in use.
TEST(BmpSnapshot, ThirtyTwoBitBlocksBecomeTwentyFourBitFiles) {
    const int width = 3, height = 2;
    // The room for a colour table stays although these pixels don't use it. Rows of 12 bytes need
    // no padding, so the block is 1064 + 24 = 1088 bytes.
    Bytes block(1064 + 4 * width * height, 0);
    Put(block, 0, 40, 4);
    Put(block, 4, width, 4);
    Put(block, 8, height, 4);
    Put(block, 12, 1, 2);
    Put(block, 14, 32, 2);
    const QRgb top[3] = {qRgb(255, 0, 0), qRgb(0, 200, 1), qRgb(7, 8, 9)};
    const QRgb bottom[3] = {qRgb(1, 2, 3), qRgb(250, 251, 252), qRgb(0, 0, 255)};
    for (int x = 0; x < width; ++x) {
        // Display row 0 is stored last.
        Put(block, 1064 + 4 * (width + x), top[x] & 0xFFFFFF, 4);
        // The mask drops the opaque alpha that qRgb sets, so the fourth byte is 0: qRgb(0, 200, 1)
        // is stored as 01 C8 00 00.
        Put(block, 1064 + 4 * x, bottom[x] & 0xFFFFFF, 4);
    }
    // True with an empty palette: 32-bit pixels carry their own colours, so the missing palette
    // must not matter.
    zpeer::BmpFile file = zpeer::MakeBmp(block, true, {});
    ASSERT_TRUE(file.error.empty()) << file.error;
    EXPECT_EQ(file.file[28], 24);  // bits per pixel
    // The output has no colour table, so pixels start right after the two headers, 54 bytes in.
    EXPECT_EQ(file.file.size(), 14u + 40 + 2 * 12);  // rows of 9 bytes padded to 12
    QImage image = Open(file);
    ASSERT_EQ(image.size(), QSize(width, height));
    for (int x = 0; x < width; ++x) {
        EXPECT_EQ(image.pixel(x, 0), top[x]) << x;
        EXPECT_EQ(image.pixel(x, 1), bottom[x]) << x;
    }
    Bytes cut(block.begin(), block.end() - 1);
    EXPECT_FALSE(zpeer::MakeBmp(cut, false, {}).error.empty());
}

TEST(BmpSnapshot, RgbDisplayKeepsTheColourTable) {
    Bytes block = Block(3, 2, {{1, 2, 3}, {3, 2, 1}});
    const QRgb colours[4] = {0, qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 250)};
    for (int i = 1; i < 4; ++i) {
        // Entries are 4 bytes, blue first, so entry 2 starts at 48. Entry 0 stays black and no
        // pixel uses it.
        std::size_t at = 40 + 4 * static_cast<std::size_t>(i);
        block[at] = static_cast<std::uint8_t>(qBlue(colours[i]));
        block[at + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        block[at + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
    zpeer::BmpFile file = zpeer::MakeBmp(block, false, {});
    ASSERT_TRUE(file.error.empty()) << file.error;
    EXPECT_EQ(file.file.size(), 14u + 1064 + 4 * 2);
    EXPECT_EQ(file.width, 3);
    EXPECT_EQ(file.height, 2);
    QImage image = Open(file);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.pixel(x, 0), qRgb(qRed(colours[x + 1]), qGreen(colours[x + 1]), qBlue(colours[x + 1]))) << x;
        // The second row holds the first one mirrored, so rows written in the wrong order would
        // fail here.
        EXPECT_EQ(image.pixel(x, 1), image.pixel(2 - x, 0)) << x;
    }
}

TEST(BmpSnapshot, PaletteDisplayResolvesTheIndexTable) {
    Bytes block = Block(4, 1, {{0, 1, 2, 3}});
    // Pixel value i names palette entry 2 - i; entry 3's index is past the palette's end.
    for (std::uint32_t i = 0; i < 4; ++i) Put(block, 40 + 2 * i, i < 3 ? 2 - i : 7, 2);
    // Three bytes per entry, red first. Pixel 0 goes through index 2 to bytes 6 to 8, which are
    // 70, 80, 90.
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    QImage image = Open(zpeer::MakeBmp(block, true, rgb));
    ASSERT_EQ(image.size(), QSize(4, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(70, 80, 90));
    EXPECT_EQ(image.pixel(1, 0), qRgb(40, 50, 60));
    EXPECT_EQ(image.pixel(2, 0), qRgb(10, 20, 30));
    // An index past the palette gives black and does not refuse the picture.
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));
}

TEST(BmpSnapshot, BlocksWithoutAWholePictureAreRefused) {
    const Bytes good = Block(5, 3, {});
    struct Case {
        const char* what;
        Bytes block;
    };
    // Works on a fresh copy, so each such case differs from the good block in one field only.
    auto with = [&](std::size_t at, std::uint32_t v, int bytes) {
        Bytes b = good;
        Put(b, at, v, bytes);
        return b;
    };
    // 0xFFFFFFFD is -3 as a signed height. 0x7FFF rows of 8 bytes would need 262136 bytes where
    // the block has 24.
    const Case cases[] = {
        {"empty", {}},
        {"header and part of the colour table", Bytes(good.begin(), good.begin() + 600)},
        {"last row short by a byte", Bytes(good.begin(), good.end() - 1)},
        {"header size", with(0, 12, 4)},
        {"24 bits", with(14, 24, 2)},
        {"compressed", with(16, 1, 4)},
        {"no width", with(4, 0, 4)},
        {"top-down height", with(8, 0xFFFFFFFD, 4)},
        {"a height past the rows", with(8, 0x7FFF, 4)},
    };
    for (const Case& c : cases) {
        zpeer::BmpFile file = zpeer::MakeBmp(c.block, false, {});
        EXPECT_TRUE(file.file.empty()) << c.what;
        EXPECT_FALSE(file.error.empty()) << c.what;
    }
    // The undamaged block must pass, or the refusals above would prove nothing.
    EXPECT_FALSE(zpeer::MakeBmp(good, false, {}).file.empty());
}

}  // namespace
