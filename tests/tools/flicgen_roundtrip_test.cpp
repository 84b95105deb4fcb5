// What flicgen meant to write is what the player decodes, frame by frame, at scale 1.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"

namespace {

struct Shape {
    flicgen::FlicVariant variant;
    int width, height, frames;
    bool prefix;
    int blackEvery;
};

std::string Name(const Shape& s) {
    return std::string(s.variant == flicgen::FlicVariant::Fli ? "fli " : "flc ") + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

std::vector<BYTE> TopDownPixels(const FlicPlayer& p) {
    std::vector<BYTE> pixels;
    for (int r = 0; r < p.bufHeight; ++r) {
        const BYTE* row = DisplayRow(p, r);
        pixels.insert(pixels.end(), row, row + p.bufWidth);
    }
    return pixels;
}

std::array<std::uint8_t, 768> ColourTable(const FlicPlayer& p) {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = p.lpColors[4 * i + 2];
        rgb[3 * i + 1] = p.lpColors[4 * i + 1];
        rgb[3 * i + 2] = p.lpColors[4 * i];
    }
    return rgb;
}

void ExpectRoundTrip(const Shape& s) {
    flicgen::FlicOptions options;
    options.variant = s.variant;
    options.width = s.width;
    options.height = s.height;
    options.frames = s.frames;
    options.prefix = s.prefix;
    options.blackEvery = s.blackEvery;
    options.speed = 5;
    flicgen::GeneratedFlic flic = flicgen::GenerateFlic(options);
    std::string path = test::WriteTemp("roundtrip.flc", flic.file);

    FlicPlayer player;
    ASSERT_EQ(player.Open(path.c_str()), 1) << Name(s);
    gdi::DeviceSurface surface;
    surface.Resize(s.width, s.height);
    HDC dc = gdi::CreateSurfaceDC(&surface);
    RECT rect{0, 0, static_cast<std::int16_t>(s.width), 0};
    HGLOBAL block = player.Attach(0, &rect, dc);
    ASSERT_NE(block, 0) << Name(s);
    for (int n = 0; n <= s.frames; ++n) {
        if (n > 0) player.NextFrame();
        ASSERT_EQ(TopDownPixels(player), flic.frames[n]) << Name(s) << " frame " << n;
        ASSERT_EQ(ColourTable(player), flic.palettes[n]) << Name(s) << " frame " << n;
    }
    player.Close();
    GlobalUnlock(block);
    GlobalFree(block);
    gdi::DeleteSurfaceDC(dc);
}

TEST(FlicgenRoundTrip, EveryFrameDecodesToWhatWasMeant) {
    using flicgen::FlicVariant;
    const Shape shapes[] = {
        {FlicVariant::Fli, 320, 200, 12, false, 5},
        {FlicVariant::Flc, 320, 200, 12, true, 0},
        {FlicVariant::Fli, 33, 17, 8, false, 0},   // odd widths
        {FlicVariant::Flc, 33, 17, 8, false, 3},
        {FlicVariant::Flc, 1, 1, 3, false, 0},
        {FlicVariant::Flc, 641, 480, 4, false, 0},  // frames over 64 KB
        {FlicVariant::Fli, 640, 480, 4, false, 0},
        {FlicVariant::Flc, 1280, 1024, 2, false, 0},
    };
    for (const Shape& s : shapes) ExpectRoundTrip(s);
}

}  // namespace
