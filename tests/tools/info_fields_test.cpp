// zoetrix-tool info: the duration, the FLC header's making fields, and the per-frame lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "flic/flic_format.h"
#include "tests/support/flic_builder.h"
#include "tests/support/sample_files.h"

namespace {

// Runs the tool through the shell and returns its standard output line by line, without the
// newlines; stderr is dropped. `exitCode` receives the wait status as pclose gives it, in which 0
// is a normal exit with code 0, or -1 when the pipe could not be opened.
std::vector<std::string> ToolLines(const std::string& arguments, int* exitCode = nullptr) {
    std::string command = std::string(ZOETRIX_TOOL) + " " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char line[1024];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        lines.push_back(text);
    }
    int status = out != nullptr ? pclose(out) : -1;
    if (exitCode != nullptr) *exitCode = status;
    return lines;
}

// Splits at the first ": ", so a value may itself contain one, as a later colon does no harm.
// Lines without it are skipped, and a repeated key keeps its last value. A key the tool did not
// print reads as an empty string in the tests.
std::map<std::string, std::string> Keys(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> keys;
    for (const std::string& l : lines) {
        auto colon = l.find(": ");
        if (colon != std::string::npos) keys[l.substr(0, colon)] = l.substr(colon + 2);
    }
    return keys;
}

// Four frames are added, so the header counts 3 and the last one closes the ring. Frame 1 has no
// chunks at all, which gives the per-frame listing its "none" case.
test::FlicBuilder ThreeFrames(std::uint16_t magic, std::uint32_t speed) {
    return test::FlicBuilder(magic, 4, 2, speed)
        .Add(test::Frame{{{COLOR_256, {1, 0, 0, 0, 255, 0, 0}}, {BLACK, {}}}})
        .Add(test::Frame{{}})
        .Add(test::Frame{{{PSTAMP, {1, 2}}, {BLACK, {}}}})
        .Add(test::Frame{{{BLACK, {}}}});  // the ring frame
}

// Build leaves these header fields zero, so they are patched in afterwards. In the MS-DOS form the
// date is the upper word and the time the lower one; years count from 1980, so 22 is 2002, and
// seconds are stored halved, so 4 is 8.
TEST(InfoFields, TheMakingOfAnFlcFile) {
    test::Bytes file = ThreeFrames(kFlcMagic, 40).Build();
    // 2002-03-04 05:06:08 as MS-DOS keeps it: date (22 << 9 | 3 << 5 | 4), time (5 << 11 | 6 << 5 | 4).
    test::Set32(file, 22, 0x2C6428C4);
    test::Set32(file, 26, 0x464C4341);
    // The upper word is 0x2DF7, whose month bits (0x2DF7 >> 5 & 15) are 15.
    test::Set32(file, 30, 771191054);  // no MS-DOS date (month 15): seconds since 1970
    test::Set32(file, 34, 0xDEADBEEF);
    test::Set16(file, 38, 6);
    test::Set16(file, 40, 5);
    auto keys = Keys(ToolLines("info " + test::WriteTemp("made.flc", file)));
    EXPECT_EQ(keys["duration_ms"], "120");  // 3 frames of 40 ms
    EXPECT_EQ(keys["created"], "2002-03-04T05:06:08");
    // Seconds since 1970 are in UTC and are printed with a Z; the MS-DOS form above has no time
    // zone and is printed without one.
    EXPECT_EQ(keys["updated"], "1994-06-09T19:44:14Z");
    EXPECT_EQ(keys["creator"], "0x464c4341");
    EXPECT_EQ(keys["updater"], "0xdeadbeef");
    EXPECT_EQ(keys["aspect"], "6:5");
}

// An FLI header has no such fields: whatever its bytes there hold is no date.
TEST(InfoFields, FilesWithoutTheDates) {
    // The FLC case has stamps of zero, an undated file. The FLI case has a stamp that is not zero,
    // so it can tell a field that is ignored from one that is empty. Its duration is three frames
    // of 14 ms.
    struct Case {
        std::uint16_t magic;
        std::uint32_t stamp;
        const char* duration;
    } cases[] = {{kFlcMagic, 0, "120"}, {kFliMagic, 0x300, "42"}};  // FLI: 1/70 s -> 14 ms
    for (const Case& c : cases) {
        test::Bytes file = ThreeFrames(c.magic, c.magic == kFliMagic ? 1 : 40).Build();
        test::Set32(file, 22, c.stamp);
        test::Set32(file, 30, c.stamp);
        auto keys = Keys(ToolLines("info " + test::WriteTemp("undated.flc", file)));
        EXPECT_EQ(keys["created"], "none") << c.magic;
        EXPECT_EQ(keys["updated"], "none") << c.magic;
        EXPECT_EQ(keys["creator"], "0x00000000") << c.magic;
        EXPECT_EQ(keys["aspect"], "0:0") << c.magic;
        EXPECT_EQ(keys["duration_ms"], c.duration) << c.magic;
    }
}

TEST(InfoFields, OneLinePerFrameWithItsChunks) {
    test::FlicBuilder builder = ThreeFrames(kFlcMagic, 40);
    // The frames take 35, 16, 30 and 22 bytes, so they start at 128, 163, 179 and 209. Frame 0,
    // for instance, is 16 + (6 + 7) + 6.
    std::vector<std::uint32_t> offsets = builder.FrameOffsets();
    int status = -1;
    auto lines = ToolLines("info --frames " + builder.Write("frames.flc"), &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 4u);  // frames 0 ... 2 and the ring frame
    // Sizes by hand: 16 + chunks of 6 + body.
    EXPECT_EQ(lines[0], "0 offset=" + std::to_string(offsets[0]) + " size=35 chunks=COLOR_256,BLACK delay_ms=40");
    EXPECT_EQ(lines[1], "1 offset=" + std::to_string(offsets[1]) + " size=16 chunks=none delay_ms=40");
    EXPECT_EQ(lines[2], "2 offset=" + std::to_string(offsets[2]) + " size=30 chunks=PSTAMP,BLACK delay_ms=40");
    EXPECT_EQ(lines[3], "3 offset=" + std::to_string(offsets[3]) + " size=22 chunks=BLACK delay_ms=40");
}

// The real FLC: its dates as the header holds them (seconds since 1970, checked with Python's
// datetime), and 27 frames and the ring frame walked by a reader of the test's own.
TEST(InfoFields, TheRealFlc) {
    SKIP_WITHOUT_SAMPLES();
    std::string path = test::SamplePath("real/2422.flc");
    auto keys = Keys(ToolLines("info " + path));
    EXPECT_EQ(keys["created"], "1994-06-09T19:44:14Z");
    EXPECT_EQ(keys["updated"], "1994-06-09T19:49:12Z");
    EXPECT_EQ(keys["aspect"], "6:5");
    EXPECT_EQ(keys["duration_ms"], "4617");  // 27 x 171

    std::ifstream in(path, std::ios::binary);
    test::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<std::string> expected;
    // Byte 80 of the header holds the offset of the first frame.
    std::size_t at = u32(80);
    for (int n = 0; n <= 27; ++n) {
        std::string types;
        // The chunk count ends this walk, not the frame's size. Each step adds the size field of
        // the chunk just named, which includes its 6-byte header.
        for (std::size_t c = 0, chunk = at + 16; c < u16(at + 6); ++c, chunk += u32(chunk)) {
            if (!types.empty()) types += ',';
            types += ChunkName(static_cast<WORD>(u16(chunk + 4)));
        }
        expected.push_back(std::to_string(n) + " offset=" + std::to_string(at) + " size=" + std::to_string(u32(at)) +
                           " chunks=" + (types.empty() ? "none" : types) + " delay_ms=171");
        at += u32(at);
    }
    // Comparing the whole lists also catches a line too many or too few.
    EXPECT_EQ(ToolLines("info --frames " + path), expected);
}

}  // namespace
