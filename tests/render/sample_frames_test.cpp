#include <gtest/gtest.h>

#include "platform/gdi/device_surface.h"
#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"
#include "tests/render/render_fixture.h"
#include "tests/support/sample_files.h"

namespace {

// A sample file attached on an offscreen device; the surface is one row high, since only the
// frame buffer is looked at.
class SampleAttach : public OffscreenPlayer {
public:
    // clientWidth 0: the animation's own width.
    SampleAttach(const std::string& path, bool paletteDevice, int clientWidth = 0) {
        if (Open(path)) Attach({.width = clientWidth > 0 ? clientWidth : -1, .paletteDevice = paletteDevice});
    }
    std::string IndexMd5() const {
        auto pixels = rtest::TopDownPixels(player);
        return test::Md5Hex(pixels.data(), pixels.size());
    }
    // The colours in effect: the logical palette, black past its entries, on a palette device;
    // the colour table otherwise.
    std::string PaletteMd5() const {
        rtest::Colours colours{};
        if (player.colorUse == DIB_PAL_COLORS) {
            std::array<PALETTEENTRY, 256> e{};
            if (player.hPalette != 0) GetPaletteEntries(player.hPalette, 0, static_cast<UINT>(player.paletteCount), e.data());
            for (int i = 0; i < 256; ++i) colours[i] = {e[i].peRed, e[i].peGreen, e[i].peBlue};
        } else {
            const BYTE* t = player.lpColors;
            for (int i = 0; i < 256; ++i) colours[i] = {t[4 * i + 2], t[4 * i + 1], t[4 * i]};
        }
        auto bytes = rtest::ColourBytes(colours);
        return test::Md5Hex(bytes.data(), bytes.size());
    }
};

TEST(SampleFrames, FrameZeroMatchesInBothColourModes) {
    SKIP_WITHOUT_SAMPLES();
    for (const char* name : {"real/a.fli", "real/2422.flc", "real/hopper.fli", "real/hopper_palette_chunk_second.fli"}) {
        auto expected = test::ExpectedFrames(name);
        ASSERT_FALSE(expected.empty()) << name;
        ASSERT_EQ(expected[0].frame, 0) << name;
        for (bool palette : {false, true}) {
            SampleAttach s(test::SamplePath(name), palette);
            ASSERT_NE(s.block, 0) << name;
            EXPECT_EQ(s.IndexMd5(), expected[0].indexMd5) << name << (palette ? " palette" : " rgb");
            EXPECT_EQ(s.PaletteMd5(), expected[0].paletteMd5) << name << (palette ? " palette" : " rgb");
        }
    }
}

// Whether every padding byte of every row holds `value`.
bool PaddingHolds(const FlicPlayer& p, BYTE value) {
    for (int r = 0; r < p.bufHeight; ++r)
        for (int k = 0; k < p.rowPad; ++k)
            if (DisplayRow(p, r)[p.bufWidth + k] != value) return false;
    return true;
}

// Every damaged file is walked from frame 0 to its ring frame at widths 1, 101, its own, one
// more than its own and three times its own plus one: most of them leave padding at the end of
// each row. The sanitizer build turns a stray access into a failure; here the padding, filled
// with a marker after frame 0, shows a write that wrapped a row.
TEST(SampleFrames, MalformedFilesAtFourWidths) {
    SKIP_WITHOUT_SAMPLES();
    auto files = test::SampleFiles("malformed");
    ASSERT_FALSE(files.empty());
    int padded = 0;
    for (const std::string& path : files) {
        FlicPlayer probe;
        if (probe.Open(path.c_str()) == 0) continue;
        int own = probe.flicWidth;
        probe.Close();
        for (int width : {1, 101, own, own + 1, 3 * own + 1}) {
            if (width < 1 || width > 0x7FFF) continue;
            for (bool palette : {false, true}) {
                SampleAttach s(path, palette, width);
                if (s.block == 0) continue;  // refused: too large or no pixels
                ASSERT_TRUE(PaddingHolds(s.player, 0)) << path << " frame 0 at " << width;
                for (int r = 0; r < s.player.bufHeight; ++r)
                    std::fill_n(DisplayRow(s.player, r) + s.player.bufWidth, s.player.rowPad, 0xEE);
                if (s.player.rowPad > 0 && s.player.bufHeight > 0) ++padded;
                for (int n = 1; n <= s.player.header.frames; ++n) s.player.NextFrame();
                ASSERT_TRUE(PaddingHolds(s.player, 0xEE)) << path << " at " << width;
            }
        }
    }
    EXPECT_GT(padded, static_cast<int>(files.size()));  // the padding was there to be hit
    headless::DefaultBackend().messageBoxes.clear();
}

}  // namespace
