// zoetrix-tool as scripts use it: its output keys, its exit codes, its one-line errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"

namespace {

struct ToolRun {
    int exitCode;
    std::map<std::string, std::string> keys;
    std::string err;
};

ToolRun Tool(const std::string& arguments) {
    std::string errFile = test::WriteTemp("stderr.txt", {});
    std::string command = std::string(ZOETRIX_TOOL) + " " + arguments + " 2>" + errFile;
    FILE* out = popen(command.c_str(), "r");
    ToolRun run{};
    char line[512];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        std::string text(line);
        auto colon = text.find(": ");
        if (colon != std::string::npos) run.keys[text.substr(0, colon)] = text.substr(colon + 2, text.size() - colon - 3);
    }
    int status = out != nullptr ? pclose(out) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    run.err = s.str();
    return run;
}

std::string Generated(flicgen::FlicVariant variant, int width, int height, int frames) {
    flicgen::FlicOptions options;
    options.variant = variant;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return test::WriteTemp("anim.flc", flicgen::GenerateFlic(options).file);
}

TEST(ZoetrixTool, InfoReportsTheHeaderAndChunkCounts) {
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
    EXPECT_FALSE(run.keys["chunks_COLOR_64"].empty());
    EXPECT_EQ(run.keys.count("depth"), 1u);
}

TEST(ZoetrixTool, ExportWritesEveryFrameRaw) {
    std::string path = Generated(flicgen::FlicVariant::Flc, 21, 11, 3);
    std::string dir = std::filesystem::path(path).parent_path() / "out";
    ToolRun run = Tool("export " + path + " --out " + dir + " --format raw --width 42");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.keys["frames"], "4");  // 0 ... 2 and the ring frame
    EXPECT_EQ(run.keys["width"], "42");
    EXPECT_EQ(run.keys["height"], "22");
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir) / "frames.raw"), 4u * (42 * 22 + 768));
}

TEST(ZoetrixTool, BenchAndPlayReportTheirKeys) {
    std::string path = Generated(flicgen::FlicVariant::Flc, 16, 10, 4);
    ToolRun bench = Tool("bench " + path + " --loops 3");
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    EXPECT_EQ(bench.keys["frames"], "13");  // frame 0, then three passes of frames 1 ... 4
    for (const char* key : {"seconds", "fps", "ns_per_frame", "cpu_s"}) EXPECT_EQ(bench.keys.count(key), 1u) << key;
    ToolRun play = Tool("play " + path + " --seconds 1");
    ASSERT_EQ(play.exitCode, 0) << play.err;
    EXPECT_EQ(play.keys["period_ms"], "70");
    EXPECT_GE(std::stoi(play.keys["frames"]), 1);
    for (const char* key : {"median_dev_ms", "p99_dev_ms", "cpu_s", "wall_s"}) EXPECT_EQ(play.keys.count(key), 1u) << key;
    EXPECT_GT(std::stod(play.keys["wakeups_per_s"]), 0.0);  // at least the waits for frames
}

TEST(ZoetrixTool, RefusalsAreOneLineOnStderr) {
    std::string notFlic = test::WriteTemp("text.flc", test::Bytes(200, 'x'));
    const std::string cases[] = {
        "info " + notFlic,
        "info /nonexistent/a.fli",
        "export " + notFlic + " --out /tmp",
        "bench " + notFlic + " --width 0",
        "play",
        "nonsense",
    };
    for (const std::string& arguments : cases) {
        ToolRun run = Tool(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_TRUE(run.keys.empty()) << arguments;
        ASSERT_FALSE(run.err.empty()) << arguments;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << arguments << ": " << run.err;
    }
}

}  // namespace
