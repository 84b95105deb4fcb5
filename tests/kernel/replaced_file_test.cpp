// The one writer of replaced files, with and without names for its temporary files: what
// readers see while it writes, and what a commit, a discard and a second writer leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// out.bin holding "old", alone in a folder of its own.
fs::path OldFile() {
    fs::path dir = fs::path(test::WriteTemp("probe", {})).parent_path() / "replaced";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "out.bin") << "old";
    return dir / "out.bin";
}

class ReplacedFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { kernel_testing::UseNamedTemporaries(GetParam()); }
    void TearDown() override { kernel_testing::UseNamedTemporaries(false); }
};

// Pieces of every size, past the writer's buffer too, reach the file in order, and only at
// Commit; until then readers see the old file. A second writer of the same file at the same
// time leaves the first one's temporary file alone.
TEST_P(ReplacedFileTest, PiecesShowOnlyAtCommit) {
    fs::path path = OldFile();
    std::string expected;
    ReplacedFile out, other;
    ASSERT_TRUE(out.Begin(path));
    for (std::size_t size : {1u, 255u, 4096u, 70000u, 3u, 200000u, 65536u, 0u, 7u}) {
        std::string piece(size, static_cast<char>('a' + size % 26));
        ASSERT_TRUE(out.Write(piece.data(), piece.size()));
        expected += piece;
        EXPECT_EQ(Read(path), "old");
    }
    ASSERT_TRUE(other.Begin(path));  // cleans the folder: the first writer's file stays
    ASSERT_TRUE(other.Write("x", 1));
    other.Discard();
    EXPECT_EQ(out.Written(), expected.size());
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.Active());
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"out.bin"});
}

TEST_P(ReplacedFileTest, DiscardedAndRefusedWritesLeaveNoTrace) {
    fs::path path = OldFile();
    {
        ReplacedFile out;
        ASSERT_TRUE(out.Begin(path));
        ASSERT_TRUE(out.Write("new", 3));
    }  // gone without Commit
    ReplacedFile out;
    ASSERT_TRUE(out.Begin((path.parent_path() / "fresh.bin").string()));
    out.Discard();
    EXPECT_FALSE(out.Commit());
    for (const std::string& bad : std::vector<std::string>{"", "/", (path.parent_path() / "missing" / "x").string(), path.string() + "/"})
        EXPECT_FALSE(out.Begin(bad)) << bad;
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"out.bin"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplacedFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
