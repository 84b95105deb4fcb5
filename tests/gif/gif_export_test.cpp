// The animated GIF export read back with giflib's decoder: every frame of a pass equals the
// player's picture at its time, the timing carries its rounding, the colour tables and stored
// rectangles are as small as promised, and failures leave no file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "flic/flic_format.h"
#include "platform/kernel/kernel_testing.h"
#include "gif/gif_export.h"
#include "tests/gif/gif_reading.h"
#include "tests/support/flic_builder.h"
#include "tests/support/sample_files.h"
#include "tools/flicgen/flic_writer.h"

namespace {

namespace fs = std::filesystem;
using gtest_gif::ReadGif;

fs::path Scratch() {
    fs::path dir = fs::path(test::WriteTemp("probe", {})).parent_path() / "gif";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

GifExportError Export(const std::string& flic, const fs::path& gif, GifExportOptions options = {}) {
    GifExport exporter;
    if (exporter.Begin(flic.c_str(), gif.c_str(), options) == 0) return exporter.Error();
    while (exporter.Step() != 0) {
    }
    exporter.Finish();
    return exporter.Error();
}

// Every frame k of the pass is on screen from k x period (within 5 ms) until the next image;
// images start only where the picture changed, and the pass lasts N x period.
void ExpectFramesAndTiming(const std::string& flic, const fs::path& gifPath, int clientWidth,
                           bool paletteDevice = false) {
    gtest_gif::PlayerFrames player = gtest_gif::PlayFrames(flic, clientWidth, paletteDevice);
    ASSERT_FALSE(player.frames.empty());
    ReadGif gif = gtest_gif::ReadGifFile(gifPath);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, player.width);
    EXPECT_EQ(gif.height, player.height);
    EXPECT_TRUE(gif.loopsForEver);
    ASSERT_FALSE(gif.images.empty());
    EXPECT_EQ(gif.images.front().width * gif.images.front().height, gif.width * gif.height) << "frame 0 whole";

    std::size_t image = 0;
    long startMs = 0;  // of the current image
    for (std::size_t k = 0; k < player.frames.size(); ++k) {
        long t = static_cast<long>(k * player.periodMs);
        long nextStart = startMs + 10L * gif.images[image].delayCs;
        if (image + 1 < gif.images.size() && nextStart <= t + 5) {
            ++image;
            startMs = nextStart;
            EXPECT_LE(std::abs(startMs - t), 5) << "image " << image << " starts at " << startMs << " for frame " << k;
            EXPECT_NE(gif.images[image].shown, gif.images[image - 1].shown) << "an unchanged frame is its own image";
        }
        ASSERT_EQ(gif.images[image].shown, player.frames[k]) << "frame " << k << " (image " << image << ")";
    }
    EXPECT_EQ(image + 1, gif.images.size()) << "images past the pass";
    long total = 0;
    for (const auto& i : gif.images) total += 10L * i.delayCs;
    EXPECT_LE(std::abs(total - static_cast<long>(player.frames.size() * player.periodMs)), 5);
}

std::string Generated(flicgen::FlicVariant variant, int width, int height, int frames, unsigned speed, int blackEvery = 0) {
    flicgen::FlicOptions options;
    options.variant = variant;
    options.width = width;
    options.height = height;
    options.frames = frames;
    options.speed = speed;
    options.blackEvery = blackEvery;
    return test::WriteTemp("anim.flc", flicgen::GenerateFlic(options).file);
}

TEST(GifExport, GeneratedAnimationsReadBackFrameForFrame) {
    struct Case {
        flicgen::FlicVariant variant;
        int width, height, frames;
        unsigned speed;
        int blackEvery, clientWidth;
        bool paletteDevice = false;
    };
    const Case cases[] = {
        {flicgen::FlicVariant::Flc, 40, 30, 12, 33, 0, 40},   // delays 3, 4, 3, ...
        {flicgen::FlicVariant::Fli, 33, 17, 9, 5, 3, 33},     // 71 ms, black frames between
        {flicgen::FlicVariant::Flc, 21, 11, 6, 170, 0, 64},   // scaled up, not by a whole factor
        {flicgen::FlicVariant::Flc, 64, 40, 5, 7, 2, 31},     // scaled down
        {flicgen::FlicVariant::Fli, 30, 20, 7, 3, 0, 30, true},  // on a palette device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.clientWidth);
        std::string flic = Generated(c.variant, c.width, c.height, c.frames, c.speed, c.blackEvery);
        fs::path gif = Scratch() / "out.gif";
        GifExportOptions options;
        options.width = c.clientWidth;
        options.paletteDevice = c.paletteDevice;
        ASSERT_EQ(Export(flic, gif, options), GifExportError::None);
        ExpectFramesAndTiming(flic, gif, c.clientWidth, c.paletteDevice);
    }
}

// Frame 0 with palette A; frame 1 the same picture (merged); frame 2 changes two pixels (a small
// rectangle with the rest transparent); frame 3 changes the colour of index 1 (a local table);
// frame 4 is back to palette A (the global table again).
test::Chunk Palette(std::uint8_t red1) {
    test::Bytes body;
    test::Put16(body, 1);
    body.push_back(0);
    body.push_back(0);  // 256 colours
    for (int i = 0; i < 256; ++i) body.insert(body.end(), {static_cast<std::uint8_t>(i == 1 ? red1 : i), 0, 10});
    return {COLOR_256, body};
}
test::Chunk Copy(const test::Bytes& pixels) { return {FLI_COPY, pixels}; }

TEST(GifExport, ChangedRectanglesMergedFramesAndLocalTables) {
    test::Bytes picture(16 * 8, 2);
    picture[5] = 1;
    test::Bytes changed = picture;
    changed[3 * 16 + 4] = 7;
    changed[4 * 16 + 6] = 9;
    test::FlicBuilder builder(kFlcMagic, 16, 8, 50);
    builder.Add({{Palette(1), Copy(picture)}})
        .Add({{}})
        .Add({{Copy(changed)}})
        .Add({{Palette(200)}})
        .Add({{Palette(1)}})
        .Add({{Copy(picture)}});  // the ring frame
    std::string flic = builder.Write("tables.flc");
    fs::path gif = Scratch() / "tables.gif";
    ASSERT_EQ(Export(flic, gif), GifExportError::None);
    ExpectFramesAndTiming(flic, gif, 16);

    ReadGif read = gtest_gif::ReadGifFile(gif);
    ASSERT_EQ(read.images.size(), 4u);  // frame 1 merged into frame 0
    // The colours frames of palette A show: indices 1, 2, 7 and 9, in a table of 4.
    std::vector<std::uint8_t> global{1, 0, 10, 2, 0, 10, 7, 0, 10, 9, 0, 10};
    EXPECT_EQ(read.globalColours, global);
    EXPECT_EQ(read.images[0].delayCs, 10);
    const auto& small = read.images[1];
    EXPECT_EQ((std::array{small.left, small.top, small.width, small.height}), (std::array{4, 3, 3, 2}));
    EXPECT_GE(small.transparent, 0) << "the unchanged pixels";
    EXPECT_FALSE(small.localTable);
    EXPECT_TRUE(read.images[2].localTable);  // index 1 changed colour
    EXPECT_EQ(read.images[2].width * read.images[2].height, 1) << "only the pixel of index 1";
    EXPECT_FALSE(read.images[3].localTable);
    for (const auto& image : read.images) EXPECT_EQ(image.disposal, 1) << "left in place";
}

// Hi-colour frames get tables of their own colours. Frame 0 shows 256 greys, eight to each
// 15-bit colour: exact, every one. Frame 1 shows 256 colours twice each, 32 or 64 apart, and
// eight once each, 9 above one of them in red: the 256 kept are the frequent ones, exactly, and
// each rare pixel shows the one it lies nearest to.
TEST(GifExport, HiColourFramesKeepTheirColoursOrTakeTheNearestOfTheMostUsed) {
    constexpr int kWidth = 40, kHeight = 13;  // 520 pixels
    auto frequent = [](int k) { return std::uint32_t((k & 7) * 32) << 16 | std::uint32_t((k >> 3 & 7) * 32) << 8 | (k >> 6) * 64; };
    std::vector<std::uint32_t> greys, mixed, expected;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        std::uint32_t k = static_cast<std::uint32_t>(i % 256);
        greys.push_back(k << 16 | k << 8 | k);
        std::uint32_t near = frequent(i < 512 ? i / 2 : (i - 512) * 37 % 256);
        mixed.push_back(i < 512 ? near : near + (9 << 16));
        expected.push_back(near);
    }
    auto copy = [](const std::vector<std::uint32_t>& rgb) {  // DTA_COPY of 24-bit pixels: blue, green, red
        test::Bytes body;
        for (std::uint32_t p : rgb) body.insert(body.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16)});
        return test::Chunk{DTA_COPY, body};
    };
    test::FlicBuilder builder(kDtaMagic, kWidth, kHeight, 100);
    builder.Depth(24).Add({{copy(greys)}}).Add({{copy(mixed)}}).Add({{copy(greys)}});
    std::string flic = builder.Write("hicolour.flc");
    fs::path gif = Scratch() / "hicolour.gif";
    ASSERT_EQ(Export(flic, gif), GifExportError::None);

    ReadGif read = gtest_gif::ReadGifFile(gif);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(read.images[0].shown, greys);
    EXPECT_EQ(read.images[1].shown, expected);
}

TEST(GifExport, RealSamplesReadBackFrameForFrame) {
    SKIP_WITHOUT_SAMPLES();
    struct Case {
        const char* file;
        int width;
    };
    for (Case c : {Case{"real/a.fli", 320}, Case{"real/2422.flc", 320}, Case{"real/2422.flc", 640}, Case{"real/hopper.fli", 128}}) {
        SCOPED_TRACE(testing::Message() << c.file << " at " << c.width);
        fs::path gif = Scratch() / "sample.gif";
        GifExportOptions options;
        options.width = c.width;
        ASSERT_EQ(Export(test::SamplePath(c.file), gif, options), GifExportError::None);
        ExpectFramesAndTiming(test::SamplePath(c.file), gif, c.width);
    }
}

TEST(GifExport, FailuresLeaveNoFile) {
    std::string flic = Generated(flicgen::FlicVariant::Flc, 32, 20, 30, 40);
    fs::path dir = Scratch();
    GifExport exporter;
    EXPECT_EQ(exporter.Begin(test::WriteTemp("not.flc", {1, 2, 3}).c_str(), (dir / "a.gif").c_str(), {}), 0);
    EXPECT_EQ(exporter.Error(), GifExportError::NotFlic);
    EXPECT_EQ(Export(flic, dir / "missing" / "a.gif"), GifExportError::CannotCreate);

    // Abandoned half way, as a cancelled export is, and an existing file kept as it was.
    test::WriteTemp("gif/kept.gif", {'o', 'l', 'd'});
    {
        GifExport half;
        ASSERT_EQ(half.Begin(flic.c_str(), (dir / "kept.gif").c_str(), {}), 1);
        for (int i = 0; i < 10; ++i) half.Step();
        half.Abandon();
    }
    EXPECT_EQ(fs::file_size(dir / "kept.gif"), 3u);

    // A disk that fills up: writes past 2 KB fail.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &small);
    GifExportError full = Export(flic, dir / "full.gif");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, GifExportError::CannotWrite);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"kept.gif"});
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A GIF put over an older one keeps the older one's permissions, a new one gets what the umask
// leaves, and a read-only file is not replaced.
TEST(GifExport, ReplacingKeepsTheModeAndAReadOnlyFile) {
    std::string flic = Generated(flicgen::FlicVariant::Flc, 32, 20, 5, 40);
    fs::path dir = Scratch();
    test::WriteTemp("gif/private.gif", {'o', 'l', 'd'});
    test::WriteTemp("gif/locked.gif", {'o', 'l', 'd'});
    ::chmod((dir / "private.gif").c_str(), 0600);
    ::chmod((dir / "locked.gif").c_str(), 0444);
    mode_t old = ::umask(027);
    EXPECT_EQ(Export(flic, dir / "private.gif"), GifExportError::None);
    EXPECT_EQ(Export(flic, dir / "new.gif"), GifExportError::None);
    EXPECT_EQ(Export(flic, dir / "locked.gif"), GifExportError::CannotCreate);
    EXPECT_EQ(::umask(old), 027u);
    EXPECT_EQ(ModeOf(dir / "private.gif"), 0600u);
    EXPECT_EQ(ModeOf(dir / "new.gif"), 0640u);
    EXPECT_EQ(ModeOf(dir / "locked.gif"), 0444u);
    EXPECT_EQ(fs::file_size(dir / "locked.gif"), 3u);
    EXPECT_GT(fs::file_size(dir / "private.gif"), 3u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"locked.gif", "new.gif", "private.gif"}));
}

// An export killed half way (kill -9) leaves no temporary file once the next export into that
// folder has run, whether or not the system gives temporary files a name while they are written.
class KilledExport : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { kernel_testing::UseNamedTemporaries(false); }
};

TEST_P(KilledExport, LeavesNoTemporaryOnceTheNextHasRun) {
    kernel_testing::UseNamedTemporaries(GetParam());
    std::string flic = Generated(flicgen::FlicVariant::Flc, 160, 100, 60, 40);
    fs::path dir = Scratch();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GifExport exporter;
        if (exporter.Begin(flic.c_str(), (dir / "a.gif").c_str(), {}) == 1) {
            for (int i = 0; i < 30; ++i) exporter.Step();
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (GetParam()) {
        EXPECT_EQ(Names(dir).size(), 1u) << "the killed export's temporary file";
    }
    EXPECT_EQ(Export(flic, dir / "b.gif"), GifExportError::None);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"b.gif"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, KilledExport, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
