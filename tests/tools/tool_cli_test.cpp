// zoetrix-tool as scripts use it: its output keys, its exit codes, its one-line errors.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "flic/flic_format.h"
#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"

namespace {

// What one run left behind: the tool's own exit code, or -1 when it did not exit normally or could
// not be started through a pipe; the `key: value` lines of its standard output; and its whole
// stderr text.
struct ToolRun {
    int exitCode;
    std::map<std::string, std::string> keys;
    std::string err;
};

// popen gives access to one stream only, so standard output comes through the pipe and stderr
// through a file in the test's folder, emptied before each run. The arguments are pasted into a
// shell command without quoting, so paths and values must hold no spaces or shell characters.
ToolRun Tool(const std::string& arguments) {
    std::string errFile = test::WriteTemp("stderr.txt", {});
    std::string command = std::string(ZOETRIX_TOOL) + " " + arguments + " 2>" + errFile;
    FILE* out = popen(command.c_str(), "r");
    ToolRun run{};
    char line[512];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        std::string text(line);
        auto colon = text.find(": ");
        // The 3 stands for the colon, the space and the newline at the end. "width: 33\n" has 10
        // characters and its colon at 5, so the value is the 10 - 5 - 3 = 2 characters from
        // position 7.
        if (colon != std::string::npos) run.keys[text.substr(0, colon)] = text.substr(colon + 2, text.size() - colon - 3);
    }
    int status = out != nullptr ? pclose(out) : -1;
    // pclose returns a wait status, from which the macros take the exit code; a failed popen or a
    // death by signal becomes -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    run.err = s.str();
    return run;
}

// Each call writes anim.flc in the running test's folder, so a second call in the same test would
// replace the first file. The name is the same for FLI files too: the tests expect the tool to go
// by the content, not by the extension.
std::string Generated(flicgen::FlicVariant variant, int width, int height, int frames) {
    flicgen::FlicOptions options;
    options.variant = variant;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return test::WriteTemp("anim.flc", flicgen::GenerateFlic(options).file);
}

TEST(ZoetrixTool, InfoReportsTheHeaderAndChunkCounts) {
    // The odd width and height keep the two apart in the output and are not round numbers that a
    // default might happen to match.
    std::string path = Generated(flicgen::FlicVariant::Fli, 33, 17, 5);
    ToolRun run = Tool("info " + path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.keys["variant"], "FLI");
    EXPECT_EQ(run.keys["frames"], "5");
    EXPECT_EQ(run.keys["width"], "33");
    EXPECT_EQ(run.keys["height"], "17");
    EXPECT_EQ(run.keys["speed_ms"], "1000");  // 70 x 1000 / 70
    EXPECT_EQ(run.keys["oframe1"], "128");
    EXPECT_EQ(run.keys["file_size"], std::to_string(std::filesystem::file_size(path)));
    // Indexing a missing key gives an empty string, so this fails both for an absent key and for
    // one without a value.
    EXPECT_FALSE(run.keys["chunks_COLOR_64"].empty());
    EXPECT_EQ(run.keys.count("depth"), 1u);
}

// Counting needs no frame buffer: an animation no window could show (no columns) still has
// its chunks counted, exactly.
TEST(ZoetrixTool, InfoCountsTheChunksOfAnAnimationWithoutAPicture) {
    std::string path = test::FlicBuilder(kFliMagic, 0, 10, 5)
                           .Add(test::Frame{{{COLOR_64, {0, 0}}, {BLACK, {}}}})
                           .Add(test::Frame{{{BLACK, {}}}})
                           .Add(test::Frame{{{BLACK, {}}, {PSTAMP, {1, 2}}}})
                           .Write("no-columns.fli");
    ToolRun run = Tool("info " + path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.keys["width"], "0");
    // The third BLACK and the PSTAMP sit in the last frame added, the ring frame, so its chunks
    // must be counted although the header says 2 frames.
    EXPECT_EQ(run.keys["chunks_BLACK"], "3");
    EXPECT_EQ(run.keys["chunks_COLOR_64"], "1");
    EXPECT_EQ(run.keys["chunks_PSTAMP"], "1");
}

TEST(ZoetrixTool, ExportWritesEveryFrameRaw) {
    // 21 columns shown 42 wide is a scale of 2, which turns the 11 rows into 22.
    std::string path = Generated(flicgen::FlicVariant::Flc, 21, 11, 3);
    std::string dir = std::filesystem::path(path).parent_path() / "out";
    ToolRun run = Tool("export " + path + " --out " + dir + " --format raw --width 42");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.keys["frames"], "4");  // 0 ... 2 and the ring frame
    EXPECT_EQ(run.keys["width"], "42");
    EXPECT_EQ(run.keys["height"], "22");
    // A raw frame is one byte per pixel and a 768-byte palette: 924 + 768 = 1692 bytes, four times
    // over.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir) / "frames.raw"), 4u * (42 * 22 + 768));
}

// 320 x 200 at 4:3: 640 wide gives 480 rows (a vertical scale of 2.4), and bench decodes the
// same; the one-file formats refuse it.
TEST(ZoetrixTool, ExportAndBenchTakeTheAspect) {
    std::string path = Generated(flicgen::FlicVariant::Fli, 320, 200, 2);
    std::string dir = std::filesystem::path(path).parent_path() / "aspect";
    // Width 640 doubles the picture, which would give 400 rows without --aspect; the 480 checked
    // below can come only from the option.
    ToolRun run = Tool("export " + path + " --out " + dir + " --format raw --width 640 --aspect");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.keys["width"], "640");
    EXPECT_EQ(run.keys["height"], "480");
    // Two frames and the ring frame, each 307200 pixels and 768 palette bytes.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir) / "frames.raw"), 3u * (640 * 480 + 768));
    ToolRun bench = Tool("bench " + path + " --width 640 --loops 1 --aspect");
    EXPECT_EQ(bench.exitCode, 0) << bench.err;
    // The folder is there since the raw export above, so the refusal has to come from the option,
    // which the message must name.
    ToolRun gif = Tool("export " + path + " --format gif --out " + dir + "/a.gif --aspect");
    EXPECT_EQ(gif.exitCode, 1);
    EXPECT_NE(gif.err.find("--aspect is for png, raw and rgb"), std::string::npos) << gif.err;
}

// One pass: frames 0 ... N - 1; the progress line only on a terminal, so none here.
TEST(ZoetrixTool, ExportWritesOneGif) {
    std::string path = Generated(flicgen::FlicVariant::Fli, 30, 20, 6);
    std::filesystem::path gif = std::filesystem::path(path).parent_path() / "anim.gif";
    // 45 over 30 is a scale of 1.5, so the 20 rows become 30. Unlike the raw export, the GIF
    // leaves out the ring frame: 6 frames, not 7.
    ToolRun run = Tool("export " + path + " --format gif --out " + gif.string() + " --width 45");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.keys["frames"], "6");
    EXPECT_EQ(run.keys["width"], "45");
    EXPECT_EQ(run.keys["height"], "30");
    std::ifstream in(gif, std::ios::binary);
    std::string head(6, '\0');
    in.read(head.data(), 6);
    EXPECT_EQ(head, "GIF89a");
    // The message is compared whole, with its newline, so a second line or a changed wording
    // fails.
    ToolRun unwritable = Tool("export " + path + " --format gif --out /nonexistent/a.gif");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err, "zoetrix-tool: export: '/nonexistent/a.gif': cannot create a file in that folder\n");
}

// Beside the PNG files, frames.txt: each file and when its frame starts in playback (ms), the
// ring frame's start being the end of the pass. FLI speed 5 is 71 ms; an FLC frame's own delay
// counts for it alone.
TEST(ZoetrixTool, ExportPngListsEachFramesStartTime) {
    // A frame with a single empty BLACK chunk and no delay of its own; the timing is all that
    // matters in this test.
    test::Frame plain{{{BLACK, {}}}};
    // Three frames to play and the ring frame. 5 x 1000 / 70 is 71 after truncation, and the
    // starts are multiples of that whole number: 0, 71, 142, 213.
    std::string fli = test::FlicBuilder(kFliMagic, 4, 2, 5).Add(plain).Add(plain).Add(plain).Add(plain).Write("a.fli");
    test::Frame slow = plain;
    // This frame goes second, so it starts at 50 like any other and only the next start moves: 50
    // + 20 = 70, then 70 + 50 = 120.
    slow.delay = 20;
    std::string flc = test::FlicBuilder(kFlcMagic, 4, 2, 50).Add(plain).Add(slow).Add(plain).Add(plain).Write("delays.flc");
    struct Case {
        std::string file, times;
    } cases[] = {
        {fli, "frame-00000.png 0\nframe-00001.png 71\nframe-00002.png 142\nframe-00003.png 213\n"},
        {flc, "frame-00000.png 0\nframe-00001.png 50\nframe-00002.png 70\nframe-00003.png 120\n"},
    };
    for (const Case& c : cases) {
        // Both files lie in the test's folder, so the second export goes to the same place as the
        // first and frames.txt must then hold the second list alone.
        std::filesystem::path dir = std::filesystem::path(c.file).parent_path() / "png";
        // No --format is given, so this also holds the tool to PNG as its default.
        ToolRun run = Tool("export " + c.file + " --out " + dir.string());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::ifstream in(dir / "frames.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), c.times) << c.file;
        EXPECT_TRUE(std::filesystem::exists(dir / "frame-00003.png"));
    }
}

// Black frames 0 ... at - 1, then at frame `at` a picture, `speed` ms apart, 10 x 20.
std::string LatePicture(int at, DWORD speed, const test::Bytes& palette, const test::Bytes& picture) {
    test::FlicBuilder builder(kFlcMagic, 10, 20, speed);
    builder.Add({{{COLOR_256, palette}, {BLACK, {}}}});
    // Frame 0 is already added, so the loop starts at 1 and adds at - 1 more. For `at` 20 that
    // makes black frames 0 ... 19, the picture as frame 20, and a ring frame after it.
    for (int i = 1; i < at; ++i) builder.Add({{{BLACK, {}}}});
    builder.Add({{{FLI_COPY, picture}}}).Add({{{BLACK, {}}}});
    // Both parameters are in the name because one test makes several of these files and uses them
    // together.
    return builder.Write("late-" + std::to_string(at) + "-" + std::to_string(speed) + ".flc");
}

// Frame 0 black, frame 1 a picture: the thumbnail shows frame 1, its longer side the size.
TEST(ZoetrixTool, ThumbnailShowsTheFirstFrameWithAPicture) {
    // The picture uses the indices 0 ... 6 only, so neighbouring pixels differ and the thumbnail
    // cannot come out in one colour.
    test::Bytes picture(10 * 20);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7);
    test::Bytes palette;
    // One packet that skips no colours; its count byte of 0 stands for all 256, whose RGB triples
    // follow.
    test::Put16(palette, 1);
    palette.insert(palette.end(), {0, 0});
    // Reds in steps of 30. The value wraps in its byte from index 9 on, but the picture stops at
    // index 6, which is 180.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<std::uint8_t>(i * 30), 0, 0});
    test::FlicBuilder builder(kFlcMagic, 10, 20, 50);
    builder.Add({{{COLOR_256, palette}, {BLACK, {}}}}).Add({{{FLI_COPY, picture}}}).Add({{{BLACK, {}}}});
    std::string flic = builder.Write("late.flc");
    test::FlicBuilder dark(kFlcMagic, 30, 20, 50);
    dark.Add({{{BLACK, {}}}}).Add({{{BLACK, {}}}});
    std::string black = dark.Write("black.flc");
    std::string png = std::filesystem::path(flic).parent_path() / "thumb.png";

    // Sizes first: a 10 x 20 picture at 64 becomes 32 x 64, no size means 256, and 30 x 20 at 7
    // becomes 7 x 5, since 4.67 rounds up. The late pictures test each limit on both sides. At 5
    // ms, frame 300 comes after 1.5 s and is found, while frame 301 is past the frame limit. At
    // 100 ms, frame 20 comes at exactly 2 s and is found, while frame 21 comes at 2.1 s and is
    // not.
    struct Case {
        std::string file, size;
        int width, height;
        bool picture;
    } cases[] = {{flic, "64", 32, 64, true}, {flic, "", 128, 256, true}, {black, "7", 7, 5, false},
                 // The search looks at frames 0 ... 300 and at most 2 s of playback.
                 {LatePicture(300, 5, palette, picture), "20", 10, 20, true},
                 {LatePicture(301, 5, palette, picture), "20", 10, 20, false},
                 {LatePicture(20, 100, palette, picture), "20", 10, 20, true},
                 {LatePicture(21, 100, palette, picture), "20", 10, 20, false}};
    for (const Case& c : cases) {
        // Removed before each run, so that an image left by the case before cannot pass for this
        // one's.
        std::filesystem::remove(png);
        ToolRun run = Tool("thumbnail " + c.file + " " + png + (c.size.empty() ? "" : " --size " + c.size));
        // An animation with no picture within the limits is no error: the tool still writes a
        // thumbnail, of one colour.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull()) << c.file;
        EXPECT_EQ(image.width(), c.width) << c.file;
        EXPECT_EQ(image.height(), c.height) << c.file;
        // True as soon as one pixel differs from the top left one, which tells the picture from a
        // plain black frame.
        bool varied = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) varied = varied || image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_EQ(varied, c.picture) << c.file;
    }
    // The last thumbnail has to go, or the check at the end, that a refusal writes no file, would
    // find it.
    std::filesystem::remove(png);
    ToolRun refused = Tool("thumbnail " + test::WriteTemp("text.flc", test::Bytes(200, 'x')) + " " + png);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("thumbnail: "), std::string::npos) << refused.err;
    // The first newline is also the last character, so the text is exactly one line.
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

// Hi-colour files at each depth, frame 0 black and frame 1 two colours: the thumbnail at the
// file's own size shows frame 1's colours exactly (5 bits widen as v << 3 | v >> 2, 6 bits as
// v << 2 | v >> 4); a file of one colour enlarged stays that colour, and opaque.
TEST(ZoetrixTool, ThumbnailsOfHiColourFilesShowTheirColours) {
    // `stored` holds pixel values as the file has them, `shown` the same colours as 0xRRGGBB. At
    // depth 15, 0x4210 is 16 in each part, and 16 << 3 | 16 >> 2 is 0x84. At depth 16, the green
    // of 0x8410 is the 6-bit value 32, and 32 << 2 | 32 >> 4 is 0x82, hence 0x848284.
    struct Case {
        int depth;
        std::uint32_t stored[2];
        std::uint32_t shown[2];
    } cases[] = {
        {15, {0x7C00, 0x4210}, {0xFF0000, 0x848484}},
        {16, {0x07E0, 0x8410}, {0x00FF00, 0x848284}},
        {24, {0x123456, 0xFEDCBA}, {0x123456, 0xFEDCBA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // An uncompressed chunk with the two pixels of a 2 x 1 picture, low byte first: two bytes
        // each at depths 15 and 16, three at 24. There 0x123456 is written as 56 34 12, which puts
        // blue first.
        auto pixels = [&](std::uint32_t a, std::uint32_t b) {
            test::Bytes body;
            for (std::uint32_t v : {a, b}) {
                body.push_back(static_cast<std::uint8_t>(v));
                body.push_back(static_cast<std::uint8_t>(v >> 8));
                if (c.depth == 24) body.push_back(static_cast<std::uint8_t>(v >> 16));
            }
            return test::Chunk{DTA_COPY, body};
        };
        std::string twoColours = test::FlicBuilder(kDtaMagic, 2, 1, 50)
                                     .Depth(static_cast<std::uint16_t>(c.depth))
                                     .Add({{{BLACK, {}}}})
                                     .Add({{pixels(c.stored[0], c.stored[1])}})
                                     .Add({{{BLACK, {}}}})
                                     .Write("hicolour-thumb.flc");
        // A single frame is added, so the header counts 0 frames; the thumbnail still has to come
        // from frame 0.
        std::string oneColour = test::FlicBuilder(kDtaMagic, 2, 1, 50)
                                    .Depth(static_cast<std::uint16_t>(c.depth))
                                    .Add({{pixels(c.stored[1], c.stored[1])}})
                                    .Write("hicolour-plain.flc");
        std::string png = std::filesystem::path(twoColours).parent_path() / "hicolour-thumb.png";
        // Size 2 is the longer side of the 2 x 1 picture, so nothing is scaled and the colours can
        // be compared exactly.
        ToolRun own = Tool("thumbnail " + twoColours + " " + png + " --size 2");
        ASSERT_EQ(own.exitCode, 0) << own.err;
        QImage image(QString::fromStdString(png));
        ASSERT_EQ(image.size(), QSize(2, 1));
        // QImage::pixel returns 0xAARRGGBB, so the 0xFF on top checks that the pixel is opaque.
        EXPECT_EQ(image.pixel(0, 0), 0xFF000000 | c.shown[0]);
        EXPECT_EQ(image.pixel(1, 0), 0xFF000000 | c.shown[1]);
        ToolRun enlarged = Tool("thumbnail " + oneColour + " " + png + " --size 6");
        ASSERT_EQ(enlarged.exitCode, 0) << enlarged.err;
        // Three times the size. The check covers the pixels at the edges too, where a scaler that
        // mixed in something from outside the picture would change the colour or the alpha.
        image = QImage(QString::fromStdString(png));
        ASSERT_EQ(image.size(), QSize(6, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(image.pixel(x, y), 0xFF000000 | c.shown[1]) << x << "," << y;
    }
}

TEST(ZoetrixTool, BenchAndPlayReportTheirKeys) {
    std::string path = Generated(flicgen::FlicVariant::Flc, 16, 10, 4);
    ToolRun bench = Tool("bench " + path + " --loops 3");
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    EXPECT_EQ(bench.keys["frames"], "13");  // frame 0, then three passes of frames 1 ... 4
    // These values depend on the machine, so only their presence is checked.
    for (const char* key : {"seconds", "fps", "ns_per_frame", "cpu_s"}) EXPECT_EQ(bench.keys.count(key), 1u) << key;
    ToolRun play = Tool("play " + path + " --seconds 1");
    ASSERT_EQ(play.exitCode, 0) << play.err;
    EXPECT_EQ(play.keys["period_ms"], "70");
    // A missing key would reach stoi as an empty string and make it throw, which GoogleTest
    // reports as a failure as well.
    EXPECT_GE(std::stoi(play.keys["frames"]), 1);
    for (const char* key : {"median_dev_ms", "p99_dev_ms", "cpu_s", "wall_s"}) EXPECT_EQ(play.keys.count(key), 1u) << key;
    EXPECT_GT(std::stod(play.keys["wakeups_per_s"]), 0.0);  // at least the waits for frames

    ToolRun seeks = Tool("bench " + path + " --loops 2 --seeks 9");
    ASSERT_EQ(seeks.exitCode, 0) << seeks.err;
    // With --seeks, `frames` is the number of seeks asked for, not the 1 + 2 x 4 = 9 of a plain
    // run, although the two happen to be equal here.
    EXPECT_EQ(seeks.keys["frames"], "9");
    for (const char* key : {"pass_ms", "seek_ms_median", "seek_ms_max", "seek_memory_mb"})
        EXPECT_EQ(seeks.keys.count(key), 1u) << key;
    // The times themselves vary from run to run, but a median can never be above the maximum.
    EXPECT_LE(std::stod(seeks.keys["seek_ms_median"]), std::stod(seeks.keys["seek_ms_max"]));
    EXPECT_GT(std::stod(seeks.keys["seek_memory_mb"]), 0.0);
    EXPECT_EQ(bench.keys.count("pass_ms"), 0u);  // only with --seeks
    ToolRun faster = Tool("play " + path + " --seconds 1 --rate 8");
    ASSERT_EQ(faster.exitCode, 0) << faster.err;
    EXPECT_EQ(faster.keys["period_ms"], "8");  // 70 / 8, truncated
    // Half the rate doubles the period: 70 ms becomes 140.
    ToolRun slower = Tool("play " + path + " --seconds 1 --rate 1/2");
    EXPECT_EQ(slower.keys["period_ms"], "140");
}

// Each refusal is one line that names the command and what was wrong.
TEST(ZoetrixTool, RefusalsAreOneLineOnStderr) {
    // 200 bytes are more than the 128-byte header, so this file gets past the length check and is
    // refused for its magic: two 'x' bytes, 0x78 each. The 100-byte file stops at the length.
    std::string notFlic = test::WriteTemp("text.flc", test::Bytes(200, 'x'));
    std::string shortFile = test::WriteTemp("short.flc", test::Bytes(100, 'x'));
    std::string locked = test::WriteTemp("locked.flc", test::Bytes(200, 'x'));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // One pixel wide and 200 high, shown 200 pixels wide: 40000 rows, past a 16-bit height.
    std::string tall = Generated(flicgen::FlicVariant::Flc, 1, 200, 1);
    // Named but not created here; the refused exports are given it, or names built from it, as
    // their output.
    std::string out = std::filesystem::path(tall).parent_path() / "tall-out";
    // No frames are added: the magic and the depth of 16 in the header are enough to bring on the
    // refusals below.
    std::string hiColour = test::FlicBuilder(0xAF44, 8, 8, 33).Depth(16).Write("hicolour.flc");
    // `says` is a part of the expected message, not the whole line. Several cases pair a wrong
    // option with a file that is not FLIC and expect the option to be named, which holds the tool
    // to checking its options before the file's content.
    struct Case {
        std::string arguments, says;
    } cases[] = {
        {"info " + notFlic, "info: '" + notFlic + "': not a FLIC file: its magic is 0x7878"},
        {"info " + shortFile, "info: '" + shortFile + "': not a FLIC file: 100 bytes, shorter than"},
        {"info /nonexistent/a.fli", "info: '/nonexistent/a.fli': No such file"},
        {"info " + locked, "info: '" + locked + "': unreadable: Permission denied"},
        {"export " + notFlic + " --out /tmp", "export: '" + notFlic + "': not a FLIC file"},
        {"export " + tall + " --out " + out + " --width 200",
         "export: '" + tall + "': at width 200 its 1 x 200 picture would be 40000 rows high"},
        {"bench /nonexistent/a.fli", "bench: '/nonexistent/a.fli': No such file"},
        {"bench " + notFlic + " --width 0", "--width wants 1 ... 32767"},
        {"play /nonexistent/a.fli", "play: '/nonexistent/a.fli': No such file"},
        {"play", "no FILE given"},
        {"play " + notFlic + " --rate 3", "--rate wants 1/8, 1/4, 1/2, 1, 2, 4 or 8"},
        {"play " + notFlic + " --rate", "--rate wants a value"},
        {"bench " + notFlic + " --seeks 0", "--seeks wants 1 ... 1000000"},
        {"nonsense", "unknown command 'nonsense'"},
        {"export " + notFlic + " --format gif --out /tmp/never.gif", "export: '" + notFlic + "': not a FLIC file"},
        {"export " + notFlic + " --format gif", "--out OUT.gif is needed"},
        {"export " + notFlic + " --format jpeg --out /tmp", "--format wants png, raw, rgb, gif, webp or wav"},
        {"export " + tall + " --format gif --out " + out + ".gif --width 200", "would be 40000 rows high"},
        {"export " + notFlic + " --format raw --out /tmp --transparent 0", "--transparent is for png, gif and webp"},
        {"export " + notFlic + " --format webp --out /tmp/a.webp --transparent 256", "--transparent wants 0 ... 255"},
        {"export " + hiColour + " --format webp --out " + out + ".webp --transparent 0",
         "export: '" + hiColour + "': --transparent names a colour index, and this file's pixels are not indices"},
        {"thumbnail " + hiColour + " " + out + ".png --transparent 3", "--transparent names a colour index"},
        {"export " + hiColour + " --format raw --out " + out,
         "export: '" + hiColour + "': its pixels are 16-bit colours, not colour indices: use --format rgb"},
    };
    // Root reads whatever the permissions say.
    bool rootReads = std::ifstream(locked).good();
    for (const Case& c : cases) {
        // Where the permissions do not bind, as for root, the locked file would be read and
        // refused for its magic instead, so its case is left out.
        if (rootReads && c.arguments.find(locked) != std::string::npos) continue;
        ToolRun run = Tool(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        // A refusal must leave no `key: value` line on standard output, where a script could take
        // it for a result.
        EXPECT_TRUE(run.keys.empty()) << c.arguments;
        // This has to come before the next check. For an empty text, find gives npos and size() -
        // 1 wraps round to the same value, so the comparison would hold.
        ASSERT_FALSE(run.err.empty()) << c.arguments;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
    }
}

}  // namespace

// ---- Files with their own sound, against ffmpeg (which knows their audio chunks).

namespace {

// The whole file as bytes; one that cannot be opened gives an empty vector, which the size checks
// of the callers then catch.
test::Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return test::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ffmpeg's decoding of `input` into raw bytes: video as RGB triples, or audio as unsigned 8 bits.
test::Bytes Ffmpeg(const std::string& input, bool audio) {
    // WriteTemp creates an empty file to get a path in the test's folder, and -y lets ffmpeg write
    // over it. Later calls of the same kind reuse the file, which is fine because the bytes are
    // returned, not the path.
    std::string out = test::WriteTemp(audio ? "ffmpeg.u8" : "ffmpeg.rgb", {});
    std::string command = "ffmpeg -v error -y -i " + input +
                          (audio ? " -map 0:a -f u8 " : " -map 0:v -f rawvideo -pix_fmt rgb24 ") + out;
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the bytes returned do not match and the caller fails too.
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup installs ffmpeg)";
    return ReadAll(out);
}

TEST(ZoetrixToolSound, FramesInfoAndWavAgreeWithFfmpeg) {
    flicgen::FlicOptions options;
    options.width = 40;
    options.height = 24;
    options.frames = 12;
    options.speed = 100;
    options.audioChunks = true;
    test::Bytes file = flicgen::GenerateFlic(options).file;
    // Byte 16 is the low byte of the speed field, whose 100 becomes 5. The 100 ms that info must
    // report can then come only from the sound: 2205 samples a chunk at 22050 Hz.
    file[16] = 5;  // the header's speed is wrong in such files: the sound sets the period
    std::string path = test::WriteTemp("sound.flc", file);

    ToolRun info = Tool("info " + path);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.keys["audio"], "22050 Hz u8 mono");
    EXPECT_EQ(info.keys["audio_chunks"], "12");
    EXPECT_EQ(info.keys["audio_ms"], "1200");
    EXPECT_EQ(info.keys["speed_ms"], "100");

    std::string dir = std::filesystem::path(test::WriteTemp("sound-frames/x", {})).parent_path();
    ToolRun frames = Tool("export " + path + " --out " + dir);
    ASSERT_EQ(frames.exitCode, 0) << frames.err;
    test::Bytes reference = Ffmpeg(path, false);
    // ffmpeg writes its RGB rows without padding, so a frame is 2880 bytes and row y of frame n
    // starts at n x 2880 + y x 120.
    const std::size_t frameBytes = 40 * 24 * 3;
    ASSERT_EQ(reference.size(), 13 * frameBytes);  // frames 0 ... 11 and the ring frame
    for (int n = 0; n <= 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", n);
        // Rows are compared one at a time because QImage aligns each to 4 bytes. The 120 bytes
        // here need no padding, but another width could.
        QImage image = QImage(QString::fromStdString(dir + name)).convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(image.isNull()) << name;
        for (int y = 0; y < 24; ++y)
            ASSERT_EQ(std::memcmp(image.constScanLine(y), &reference[n * frameBytes + y * 40 * 3], 40 * 3), 0)
                << "frame " << n << " line " << y;
    }

    std::string wav = test::WriteTemp("sound.wav", {});
    ToolRun exported = Tool("export " + path + " --format wav --out " + wav);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // 12 chunks of 2205 samples, one byte each.
    EXPECT_EQ(exported.keys["samples"], "26460");
    test::Bytes samples = Ffmpeg(path, true);
    ASSERT_EQ(samples.size(), 12u * 2205);
    EXPECT_EQ(Ffmpeg(wav, true), samples);  // ffmpeg reads the WAV file back as the same samples
    test::Bytes written = ReadAll(wav);
    // The samples follow a 44-byte WAV header, and nothing comes after them.
    ASSERT_EQ(written.size(), 44 + samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + 44));
}

TEST(ZoetrixToolSound, WavOfAFileWithoutSoundIsRefusedInOneLine) {
    std::string path = Generated(flicgen::FlicVariant::Flc, 8, 8, 2);
    std::string wav = test::WriteTemp("none.wav", {});
    // WriteTemp has just created this file to get the path; it is removed so that the check below
    // shows whether the refused export made one.
    std::filesystem::remove(wav);
    ToolRun run = Tool("export " + path + " --format wav --out " + wav);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("no sound"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(wav));
    ToolRun info = Tool("info " + path);
    EXPECT_EQ(info.keys["audio"], "none");
}

}  // namespace
