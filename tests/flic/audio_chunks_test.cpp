// Audio chunks between frames: every frame still shows what flicgen meant, wherever they stand,
// whatever sizes and rates they claim; the track knows where each frame's sound starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/flic/flic_test_support.h"
#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"
#include "offscreen/offscreen_player.h"

namespace {

using test::Bytes;

struct Audio {
    std::uint32_t size;  // the size field
    std::uint16_t rate;
    std::uint32_t samples;  // bytes that follow
};

Bytes AudioChunk(const Audio& a) {
    Bytes out;
    test::Put32(out, a.size);
    test::Put16(out, 0xAAAA);
    for (std::uint16_t v : {std::uint16_t{0}, a.rate, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}})
        test::Put16(out, v);
    for (std::uint32_t i = 0; i < a.samples; ++i) out.push_back(static_cast<std::uint8_t>(i * 7));
    return out;
}

// A flicgen animation of 4 frames and its ring frame, with audio chunks put in before the frame
// slots named (slot 5: after the ring frame).
struct Placed {
    int slot;
    Audio audio;
};

flicgen::GeneratedFlic Animation() {
    flicgen::FlicOptions options;
    options.variant = flicgen::FlicVariant::Flc;
    options.width = 24;
    options.height = 10;
    options.frames = 4;
    options.speed = 40;
    return flicgen::GenerateFlic(options);
}

Bytes WithAudio(const Bytes& file, const std::vector<Placed>& placed) {
    Bytes out(file.begin(), file.begin() + 128);
    std::size_t pos = 128;
    for (int slot = 0; slot <= 5; ++slot) {
        for (const Placed& p : placed)
            if (p.slot == slot) {
                Bytes chunk = AudioChunk(p.audio);
                out.insert(out.end(), chunk.begin(), chunk.end());
            }
        if (pos >= file.size()) continue;
        std::uint32_t size = file[pos] | file[pos + 1] << 8 | file[pos + 2] << 16 | file[pos + 3] << 24;
        out.insert(out.end(), file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + size));
        pos += size;
    }
    return out;
}

struct Case {
    const char* what;
    std::vector<Placed> placed;
    // The track the player should find: rate, samples, chunks, the start of frames 0 ... 4.
    DWORD rate, samples, chunks;
    std::vector<DWORD> starts;
    int framesShown = 5;  // frames 0 ... 4 that show exactly, the rest not reached
};

class AudioChunks : public ::testing::Test {
protected:
    void SetUp() override { test::MessageBoxes().clear(); }
    flicgen::GeneratedFlic flic = Animation();
};

TEST_F(AudioChunks, FramesShowExactlyAndTheTrackKnowsEachFramesStart) {
    const auto frameBytes = static_cast<DWORD>(flic.file.size() - 128);
    const Case cases[] = {
        {"before every frame",
         {{0, {100, 22050, 100}}, {1, {100, 22050, 100}}, {2, {100, 22050, 100}}, {3, {100, 22050, 100}}},
         22050, 400, 4, {0, 100, 200, 300, 400}},
        {"two in a row, none before frame 2, after the ring",
         {{0, {10, 8000, 10}}, {0, {20, 8000, 20}}, {1, {5, 8000, 5}}, {3, {1, 8000, 1}}, {5, {9, 8000, 9}}},
         8000, 36, 4, {0, 30, 35, 35, 36}},
        {"sizes 0 and 1, rate 65535", {{0, {1, 65535, 1}}, {1, {0, 65535, 0}}, {2, {1, 65535, 1}}},
         65535, 2, 3, {0, 1, 1, 2, 2}},
        // Only a file that starts with one has a sound; the chunks are stepped over all the same.
        {"not first", {{2, {50, 22050, 50}}}, 0, 0, 0, {}},
        {"rate 0", {{0, {50, 0, 50}}, {1, {50, 22050, 50}}}, 0, 0, 0, {}},
        {"only empty chunks", {{0, {0, 22050, 0}}, {1, {0, 22050, 0}}}, 0, 0, 0, {}},
        // Sizes past the file's end: the rest of the file is samples, the frames up to there show.
        {"2^31 after the ring", {{0, {4, 11025, 4}}, {5, {0x80000000u, 11025, 6}}}, 11025, 4, 1, {0, 4, 4, 4, 4}},
        {"past the end at the start", {{0, {0xFFFFFFF0u, 22050, 3}}}, 22050, frameBytes + 3, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = test::WriteTemp("audio.flc", WithAudio(flic.file, c.placed));
        OffscreenPlayer offscreen;
        FlicPlayer& player = offscreen.player;
        ASSERT_TRUE(offscreen.Open(path));
        EXPECT_EQ(player.audio.rate, c.rate);
        EXPECT_EQ(player.audio.samples, c.samples);
        EXPECT_EQ(player.audio.chunks, c.chunks);
        EXPECT_EQ(player.audio.frameStart, c.starts);
        ASSERT_NE(offscreen.Attach({.height = 10}), 0);
        for (int n = 0; n < c.framesShown; ++n) {
            if (n > 0) player.NextFrame();
            ASSERT_EQ(TopDownPixels(player), flic.frames[static_cast<std::size_t>(n)]) << "frame " << n;
        }
        // Seeking finds every frame over the audio chunks too, from the start and backwards.
        for (int n = std::min(c.framesShown, 4) - 1; n >= 0; --n) {
            ShowFrame(player, static_cast<std::int16_t>(n));
            ASSERT_EQ(TopDownPixels(player), flic.frames[static_cast<std::size_t>(n)]) << "seek to " << n;
        }
        EXPECT_TRUE(test::MessageBoxes().empty()) << test::MessageBoxes().front().text;
    }
}

TEST_F(AudioChunks, ThePeriodIsOneAudioChunkAndTheSamplesReadBack) {
    const Audio a{1470, 22050, 1470};
    std::string path = test::WriteTemp("audio.flc", WithAudio(flic.file, {{0, a}, {1, a}, {2, a}, {3, a}}));
    FlicPlayer player;
    ASSERT_EQ(player.Open(path.c_str()), 1);
    EXPECT_EQ(player.header.speed, 66u);  // 1470 / 22050 s, not the header's 40 ms
    EXPECT_EQ(player.header.frames, 4);
    std::vector<BYTE> samples(5000, 0xEE);
    // Across the first chunk's end into the second: each chunk's bytes run 0, 7, 14, ...
    ASSERT_EQ(ReadAudioSamples(player, 1468, samples.data(), 4), 4u);
    EXPECT_EQ(std::vector<BYTE>(samples.begin(), samples.begin() + 4),
              (std::vector<BYTE>{static_cast<BYTE>(1468 * 7), static_cast<BYTE>(1469 * 7), 0, 7}));
    EXPECT_EQ(ReadAudioSamples(player, 4 * 1470 - 2, samples.data(), 10), 2u);
    player.Close();
}

}  // namespace
