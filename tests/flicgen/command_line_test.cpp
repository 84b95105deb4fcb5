// flicgen's command line: exit status and messages, and that the file written is the one the
// library generates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/flicgen/flic_structure.h"
#include "tools/flicgen/command_line.h"
#include "tools/flicgen/flic_writer.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, made before it and removed after it. Tests go through
// Run and then look at the exit status, the two captured streams and the files on disk.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running at the same time apart, and the test name
        // keeps the tests of one process apart.
        dir_ = fs::temp_directory_path() / ("flicgen-" + std::to_string(::getpid()) + "-" + test->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Clears both streams first, so the checks after a call see only what that call printed, even
    // when a test loops over many argument lists.
    int Run(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        return flicgen::RunFlicgen(args, out_, err_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector,
    // so callers assert that Run returned 0 before they read fields from the result.
    static std::vector<std::uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts newline characters, so a message without a final newline counts as 0 lines and fails
    // the one-line checks.
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(CommandLineTest, WritesWhatTheLibraryGenerates) {
    const std::string path = Path("demo.flc");
    ASSERT_EQ(Run({"--variant", "flc", "--width", "33", "--height", "20", "--frames", "6", "--speed", "50",
                   "--seed", "9", "--prefix", "--black-every", "4", "--palette-effect", "fade", path}),
              0)
        << err_.str();
    EXPECT_EQ(err_.str(), "");
    // The variant is left unset here, so the comparison also needs the library's default to match
    // --variant flc.
    flicgen::FlicOptions options;
    options.width = 33;
    options.height = 20;
    options.frames = 6;
    options.speed = 50;
    options.seed = 9;
    options.prefix = true;
    options.blackEvery = 4;
    options.paletteEffect = flicgen::PaletteEffect::Fade;
    const auto file = ReadAll(path);
    EXPECT_EQ(file, flicgen::GenerateFlic(options).file);
    // The newline in the searched text ends the number: a printed size of 12345 would not pass for
    // 1234.
    EXPECT_NE(out_.str().find("file_size: " + std::to_string(file.size()) + "\n"), std::string::npos) << out_.str();
}

// Without --speed each variant gets its own unit's default: 5/70 s for FLI, 70 ms for FLC.
TEST_F(CommandLineTest, DefaultSpeedFollowsTheVariant) {
    ASSERT_EQ(Run({"--variant", "fli", "--frames", "1", Path("a.fli")}), 0) << err_.str();
    EXPECT_EQ(flicgen_test::Read32(ReadAll(Path("a.fli")), 16), 5u);
    // No --variant here, so this also shows that FLC is what the command line falls back to.
    ASSERT_EQ(Run({"--frames", "1", Path("a.flc")}), 0) << err_.str();
    EXPECT_EQ(flicgen_test::Read32(ReadAll(Path("a.flc")), 16), 70u);
}

TEST_F(CommandLineTest, BadArgumentsExitWith2AndOneLine) {
    const std::string out = Path("never.flc");
    // Several numbers lie one past a limit: 1281 and 1025 for the picture size, 65536 for frames
    // and for FLI speed, 4294967296 for a speed of 32 bits. The rest are malformed numbers,
    // unknown names, a missing value, and too few or too many file names.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--width", "0", out},
        {"--width", "1281", out},
        {"--height", "1025", out},
        {"--width", "12x", out},
        {"--frames", "-1", out},
        {"--frames", "65536", out},
        {"--speed", "4294967296", out},
        {"--variant", "fli", "--speed", "65536", out},
        {"--variant", "gif", out},
        {"--variant", "fli", "--prefix", out},
        {"--seed"},
        {"--colour", "red", out},
        {"--palette-effect", "spin", out},
        {out, "second.flc"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(Run(args), 2) << joined;
        EXPECT_EQ(Lines(err_.str()), 1) << joined << ": " << err_.str();
        EXPECT_EQ(out_.str(), "") << joined;
    }
    // The cases share one output path, so a single look after the loop shows whether a refused
    // call created it.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(CommandLineTest, UnwritableOutputExitsWith1AndLeavesNoFile) {
    // The parent folder is never created, so the file cannot be opened. The arguments are valid,
    // hence status 1 and not 2.
    const std::string path = Path("missing-folder/out.flc");
    EXPECT_EQ(Run({"--frames", "2", path}), 1);
    EXPECT_EQ(Lines(err_.str()), 1) << err_.str();
    EXPECT_NE(err_.str().find(path), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
}

// A failed write removes the partial file, but never a device it was written to.
TEST_F(CommandLineTest, AFullDeviceFailsWith1AndStaysInPlace) {
    // On Linux this device can be opened, but writing to it fails for lack of space, which reaches
    // the write error and not the open error.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(Run({"--frames", "2", "/dev/full"}), 1);
    EXPECT_EQ(Lines(err_.str()), 1) << err_.str();
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(CommandLineTest, HelpDocumentsTheEmptyAnimation) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("0 writes the header"), std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

// The speed limits the help gives are the ones each variant is held to.
TEST_F(CommandLineTest, HelpGivesEachVariantsSpeedLimit) {
    ASSERT_EQ(Run({"--help"}), 0);
    const std::string help = out_.str();
    EXPECT_NE(help.find("FLC in ms, 0 ... 4294967295"), std::string::npos) << help;
    EXPECT_NE(help.find("FLI in 1/70 s, 0 ... 65535"), std::string::npos) << help;
    EXPECT_EQ(Run({"--frames", "1", "--speed", "4294967295", Path("slow.flc")}), 0) << err_.str();
    EXPECT_EQ(Run({"--variant", "fli", "--frames", "1", "--speed", "65535", Path("slow.fli")}), 0) << err_.str();
    // 70000 fits in 32 bits and would do for FLC, so the refusal must come from the limit of the
    // FLI variant.
    EXPECT_EQ(Run({"--variant", "fli", "--frames", "1", "--speed", "70000", Path("slower.fli")}), 2);
}

}  // namespace
