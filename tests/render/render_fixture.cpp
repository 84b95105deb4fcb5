/*
 * Supplies the player that the render tests decode into, and the means to read its result. The
 * constructor writes a one-frame animation to a file, opens it and attaches it to an offscreen
 * device; Decode then runs single chunk bodies against that player, and Row and ColoursInEffect
 * copy out what they left behind. EncodeByteRun works the other way, packing a picture into a
 * chunk body with AppendLine doing one line at a time.
 */
#include "tests/render/render_fixture.h"

#include <atomic>

namespace rtest {

AttachedPlayer::AttachedPlayer(const Animation& s) {
    // Numbers the files so that players made in one test program do not overwrite each other's.
    static std::atomic<int> serial{0};
    std::string path = test::FlicBuilder(s.depth == 8 ? kFliMagic : kDtaMagic, s.flicWidth, s.flicHeight, 5)
                           .Depth(s.depth)
                           .Add(test::Frame{s.frame0})
                           .Write("fixture-" + std::to_string(serial++) + ".fli");
    // Rounds the scaled height down and adds one, so the surface is never shorter than the
    // picture: 641 * 200 / 320 gives 400, hence 401 rows. A width of 0 must not reach the
    // division.
    int rows = s.flicWidth > 0 ? s.clientWidth * s.flicHeight / s.flicWidth + 1 : 1;
    if (!Open(path)) return;
    Attach({.width = s.clientWidth, .height = rows, .left = s.left, .top = s.top, .paletteDevice = s.paletteDevice});
}

void AttachedPlayer::Decode(WORD type, const Bytes& body) {
    auto copy = std::make_unique<BYTE[]>(body.size());
    std::copy(body.begin(), body.end(), copy.get());
    ByteView view{copy.get(), body.size()};
    if (!DecodeChunk(player, type, view)) ADD_FAILURE() << "no decoder for chunk type " << type;
}

std::vector<BYTE> AttachedPlayer::Row(int r) const {
    // r must be a row of the frame buffer, since DisplayRow gives null outside it. Padding after
    // bufWidth is left out.
    const BYTE* row = DisplayRow(player, r);
    return std::vector<BYTE>(row, row + player.bufWidth);
}

Colours AttachedPlayer::ColoursInEffect() const {
    Colours colours{};
    if (player.colorUse == DIB_PAL_COLORS) {
        std::array<PALETTEENTRY, 256> entries{};
        // The entries start out zeroed, so with no palette they read as black even where
        // paletteCount is still above 0.
        if (player.hPalette != 0) GetPaletteEntries(player.hPalette, 0, 256, entries.data());
        int count = player.paletteCount < 256 ? player.paletteCount : 256;
        for (int i = 0; i < count; ++i) colours[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue};
    } else {
        for (int i = 0; i < 256; ++i) {
            // The table stores blue, green, red and a fourth byte, hence the reversed order.
            const BYTE* quad = player.lpColors + 4 * i;
            colours[i] = {quad[2], quad[1], quad[0]};
        }
    }
    return colours;
}

std::vector<BYTE> ColourBytes(const Colours& colours) {
    std::vector<BYTE> bytes;
    for (const Rgb& c : colours) bytes.insert(bytes.end(), {c.r, c.g, c.b});
    return bytes;
}

namespace {

// Runs of 3 or more equal bytes become repeat packets, everything else literal packets.
int AppendLine(Bytes& packets, const BYTE* line, int width) {
    int count = 0;
    for (int x = 0; x < width; ++count) {
        int run = 1;
        while (x + run < width && run < 127 && line[x + run] == line[x]) ++run;
        if (run >= 3) {
            packets.insert(packets.end(), {static_cast<BYTE>(run), line[x]});
            x += run;
            continue;
        }
        int literal = 0;
        while (x + literal < width && literal < 128 &&
               !(x + literal + 2 < width && line[x + literal] == line[x + literal + 1] &&
                 line[x + literal] == line[x + literal + 2]))
            ++literal;
        if (literal == 0) literal = 1;
        // The sign tells the two kinds apart. A signed byte reaches from -128 to 127, which sets
        // the limits of 128 literals and 127 repeats.
        packets.push_back(static_cast<BYTE>(-literal));
        packets.insert(packets.end(), line + x, line + x + literal);
        x += literal;
    }
    return count;
}

}  // namespace

Bytes EncodeByteRun(const std::vector<BYTE>& picture, int width, int height, int packetCountByte) {
    Bytes body;
    for (int y = 0; y < height; ++y) {
        // Collected apart because the count byte comes before the packets and is known only after
        // them.
        Bytes packets;
        int count = AppendLine(packets, picture.data() + static_cast<std::size_t>(y) * width, width);
        body.push_back(static_cast<BYTE>(packetCountByte < 0 ? count : packetCountByte));
        body.insert(body.end(), packets.begin(), packets.end());
    }
    return body;
}

}  // namespace rtest
