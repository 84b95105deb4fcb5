// What flicgen meant to write is what the player decodes, frame by frame, at scale 1.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"
#include "gif/player_frames.h"
#include "offscreen/offscreen_player.h"

namespace {

// One case for ExpectRoundTrip. It has no depth, so that option keeps the generator's default.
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

// The player keeps four bytes per colour in the order blue, green, red, while the generator's
// palettes are packed RGB triples. Colour 1, for example, goes from bytes 6, 5 and 4 to bytes 3, 4
// and 5.
std::array<std::uint8_t, 768> ColourTable(const FlicPlayer& p) {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = p.lpColors[4 * i + 2];
        rgb[3 * i + 1] = p.lpColors[4 * i + 1];
        rgb[3 * i + 2] = p.lpColors[4 * i];
    }
    return rgb;
}

// An ASSERT here returns from this function only, so one failing shape does not keep the caller's
// loop from trying the next. That is why each message carries Name(s).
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
    // Each shape overwrites the same file, which works because the player of the previous shape is
    // destroyed when its call returns.
    std::string path = test::WriteTemp("roundtrip.flc", flic.file);

    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    ASSERT_TRUE(offscreen.Open(path)) << Name(s);
    // The picture's own height is what asks for scale 1; at another scale the pixels could not be
    // compared one to one.
    ASSERT_NE(offscreen.Attach({.height = s.height}), 0) << Name(s);
    // Frame 0 is already shown after Attach, so NextFrame starts at 1. The bound is inclusive to
    // cover the ring frame: 12 frames make 13 comparisons.
    for (int n = 0; n <= s.frames; ++n) {
        if (n > 0) player.NextFrame();
        ASSERT_EQ(TopDownPixels(player), flic.frames[n]) << Name(s) << " frame " << n;
        ASSERT_EQ(ColourTable(player), flic.palettes[n]) << Name(s) << " frame " << n;
    }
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

// Hi-colour and 12-byte-header files: the shown RGB of every pixel is the colour flicgen meant
// for its index, at scale 1; frame delays come back as each frame's period.
struct VariantShape {
    flicgen::FlicVariant variant;
    // 15, 16 or 24 for Dta, 8 for the other two variants.
    int depth;
    int width, height, frames;
    int blackEvery;
};

TEST(FlicgenRoundTrip, EveryVariantDecodesToWhatWasMeant) {
    using flicgen::FlicVariant;
    const VariantShape shapes[] = {
        {FlicVariant::Dta, 15, 33, 17, 6, 4}, {FlicVariant::Dta, 16, 320, 200, 4, 0},
        {FlicVariant::Dta, 24, 33, 17, 6, 0}, {FlicVariant::Flx, 8, 31, 9, 6, 3},
        {FlicVariant::Fli12, 8, 33, 17, 6, 4},
    };
    for (const VariantShape& s : shapes) {
        // The assertions below name only the frame, so the trace supplies the shape. Here an
        // ASSERT ends the whole test, not just one shape.
        SCOPED_TRACE(testing::Message() << static_cast<int>(s.variant) << " depth " << s.depth << " " << s.width);
        flicgen::FlicOptions options;
        options.variant = s.variant;
        options.depth = s.depth;
        options.width = s.width;
        options.height = s.height;
        options.frames = s.frames;
        options.blackEvery = s.blackEvery;
        options.speed = 5;
        // Fli12 gets no delays, and below it is expected to keep the header's speed throughout.
        if (s.variant != FlicVariant::Fli12) options.frameDelays = {0, 30, 250};
        flicgen::GeneratedFlic flic = flicgen::GenerateFlic(options);
        std::string path = test::WriteTemp("variant.flc", flic.file);

        OffscreenPlayer offscreen;
        FlicPlayer& player = offscreen.player;
        ASSERT_TRUE(offscreen.Open(path));
        ASSERT_NE(offscreen.Attach({.height = s.height}), 0);
        for (int n = 0; n <= s.frames; ++n) {
            if (n > 0) player.NextFrame();
            std::vector<std::uint8_t> shown = RgbPixels(player);
            std::vector<std::uint8_t> meant;
            // The generator gives colour indices even for the hi-colour variants; looking each one
            // up in the frame's own palette yields the RGB bytes to expect.
            for (std::uint8_t index : flic.frames[n])
                meant.insert(meant.end(), &flic.palettes[n][3 * index], &flic.palettes[n][3 * index + 3]);
            ASSERT_EQ(shown, meant) << "frame " << n;
            // The three delays repeat, so frames 0, 1, 2 and 3 have 0, 30, 250 and 0. A delay of 0
            // stands for the header's speed, as the next check says.
            DWORD delay = s.variant == FlicVariant::Fli12 ? 0 : options.frameDelays[n % 3];
            EXPECT_EQ(FrameSpeed(player), delay != 0 ? delay : player.header.speed) << "frame " << n;
        }
    }
}

}  // namespace
