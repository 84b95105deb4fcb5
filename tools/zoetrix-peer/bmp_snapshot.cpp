/*
 * Checks a copied frame buffer block and wraps its pixels in a BMP file. MakeBmp first has Check
 * validate the header and fill a Layout; all later reads of the block rely on those checks. 8-bit
 * blocks keep their rows and get a table of 256 colours, while 32-bit blocks go through MakeBmp24,
 * which drops the fourth byte of each pixel.
 */
#include "tools/zoetrix-peer/bmp_snapshot.h"

namespace zpeer {
namespace {

constexpr std::size_t kInfoSize = 40;
constexpr std::size_t kTableSize = 1024;
// Pixels start at byte 1064 for both depths; a 32-bit block has the table space too, though its
// contents are not used.
constexpr std::size_t kPixelsAt = kInfoSize + kTableSize;
constexpr std::size_t kFileHeader = 14;

// Little-endian, read from the highest byte down: 28 00 gives 40. The caller makes sure that the
// bytes lie within b.
std::uint32_t Get(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Layout {
    std::int32_t width = 0, height = 0;
    std::size_t pixelBytes = 0;
    bool wide = false;  // 32-bit pixels (hi-colour files), written as a 24-bit BMP
};

std::string Check(std::span<const std::uint8_t> block, Layout& layout) {
    // Comes first, because the header reads below need these bytes to be there.
    if (block.size() < kPixelsAt) return "the frame buffer block is too short for its header";
    std::uint32_t depth = Get(block, 14, 2);
    if (Get(block, 0, 4) != kInfoSize || Get(block, 12, 2) != 1 || (depth != 8 && depth != 32) || Get(block, 16, 4) != 0)
        return "the frame buffer block is not an uncompressed 8-bit or 32-bit bitmap";
    auto width = static_cast<std::int32_t>(Get(block, 4, 4));
    auto height = static_cast<std::int32_t>(Get(block, 8, 4));
    // Read as signed, so a negative height, which marks a top-down bitmap, is refused here. The
    // upper limit also keeps sizes within 32 bits: 4 x 32767 x 32767 is 4294705156, just under
    // 2^32.
    if (width < 1 || width > 0x7FFF || height < 1 || height > 0x7FFF)
        return "the frame buffer block has no picture (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    bool wide = depth == 32;
    // 8-bit rows are rounded up to 4 bytes, so width 5 takes 8; 32-bit rows are multiples of 4
    // already.
    std::size_t stride = wide ? 4 * static_cast<std::size_t>(width) : (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    layout = {width, height, stride * static_cast<std::size_t>(height), wide};
    // The subtraction cannot wrap, since the first check ensured kPixelsAt bytes. Extra bytes
    // after the rows are accepted.
    if (block.size() - kPixelsAt < layout.pixelBytes) return "the frame buffer block is shorter than its rows";
    return {};
}

// Entry i as blue, green, red, 0: the block's own RGBQUAD, or its index resolved in the palette.
void PutColour(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> block, std::size_t i, bool paletteDevice,
               std::span<const std::uint8_t> rgb) {
    if (!paletteDevice) {
        auto quad = block.subspan(kInfoSize + 4 * i, 3);
        out.insert(out.end(), {quad[0], quad[1], quad[2], 0});
        return;
    }
    std::size_t index = Get(block, kInfoSize + 2 * i, 2);
    // Tests the last byte of the triple: with 768 bytes, index 255 ends at 767 and passes, while
    // 256 would end at 770. An empty palette makes every entry black.
    if (3 * index + 2 >= rgb.size()) {
        out.insert(out.end(), {0, 0, 0, 0});
        return;
    }
    out.insert(out.end(), {rgb[3 * index + 2], rgb[3 * index + 1], rgb[3 * index], 0});
}

}  // namespace

// Blue, green, red of each 32-bit pixel, rows padded to 4 bytes.
static void MakeBmp24(std::span<const std::uint8_t> block, const Layout& layout, std::vector<std::uint8_t>& out) {
    // Width 5 needs 15 bytes and is padded to 16, so the rows cannot be copied over from the
    // block, where they take 20.
    std::size_t row = (3 * static_cast<std::size_t>(layout.width) + 3) & ~std::size_t{3};
    std::size_t pixels = row * static_cast<std::size_t>(layout.height);
    std::size_t total = kFileHeader + kInfoSize + pixels;
    out.reserve(total);
    out.insert(out.end(), {'B', 'M'});
    Put(out, static_cast<std::uint32_t>(total), 4);
    Put(out, 0, 4);
    // No colour table follows the headers, so the pixels start at byte 54.
    Put(out, static_cast<std::uint32_t>(kFileHeader + kInfoSize), 4);
    Put(out, kInfoSize, 4);
    Put(out, static_cast<std::uint32_t>(layout.width), 4);
    Put(out, static_cast<std::uint32_t>(layout.height), 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);  // uncompressed
    Put(out, static_cast<std::uint32_t>(pixels), 4);
    for (int i = 0; i < 4; ++i) Put(out, 0, 4);  // pixels per metre both ways, no colour table
    for (std::int32_t y = 0; y < layout.height; ++y) {  // bottom-up, as the block
        auto src = block.subspan(kPixelsAt + 4 * static_cast<std::size_t>(y) * layout.width, 4 * static_cast<std::size_t>(layout.width));
        for (std::int32_t x = 0; x < layout.width; ++x) out.insert(out.end(), src.begin() + 4 * x, src.begin() + 4 * x + 3);
        // Adds the zero to three bytes that bring the row up to its padded length.
        out.resize(out.size() + row - 3 * static_cast<std::size_t>(layout.width), 0);
    }
}

BmpFile MakeBmp(std::span<const std::uint8_t> block, bool paletteDevice, std::span<const std::uint8_t> paletteRgb) {
    BmpFile shot;
    Layout layout;
    shot.error = Check(block, layout);
    if (!shot.error.empty()) return shot;
    if (layout.wide) {
        MakeBmp24(block, layout, shot.file);
        shot.width = layout.width;
        shot.height = layout.height;
        return shot;
    }
    std::vector<std::uint8_t>& out = shot.file;
    std::size_t total = kFileHeader + kPixelsAt + layout.pixelBytes;
    out.reserve(total);
    out.insert(out.end(), {'B', 'M'});
    Put(out, static_cast<std::uint32_t>(total), 4);
    Put(out, 0, 4);  // reserved
    Put(out, static_cast<std::uint32_t>(kFileHeader + kPixelsAt), 4);
    // Check has verified these fields, so they are copied as they are. The remaining 20 header
    // bytes are written anew, whatever the block held there.
    out.insert(out.end(), block.begin(), block.begin() + 20);  // size, width, height, planes, depth, compression
    Put(out, static_cast<std::uint32_t>(layout.pixelBytes), 4);
    Put(out, 0, 4);  // pixels per metre, both ways
    Put(out, 0, 4);
    Put(out, 256, 4);  // colours used
    Put(out, 0, 4);  // all important
    for (std::size_t i = 0; i < 256; ++i) PutColour(out, block, i, paletteDevice, paletteRgb);
    // Leaves out whatever follows the rows, so the file's length matches the total in its header.
    auto pixels = block.subspan(kPixelsAt, layout.pixelBytes);
    out.insert(out.end(), pixels.begin(), pixels.end());
    shot.width = layout.width;
    shot.height = layout.height;
    return shot;
}

}  // namespace zpeer
