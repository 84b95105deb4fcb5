#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win16.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string IniWith(const std::string& text) {
    return test::WriteTemp("zoetrix.ini", test::Bytes(text.begin(), text.end()));
}

TEST(ProfileFile, MissingFileOrKeyGivesTheDefault) {
    std::string path = IniWith("[Position]\nX=12\n");
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", -32768, path.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("position", "x", -32768, path.c_str()), 12);  // names ignore case
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Position", "Y", -32768, path.c_str())), -32768);
    EXPECT_EQ(GetPrivateProfileInt("Attributes", "Title", 1, path.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 7, "/nonexistent/zoetrix.ini"), 7);
}

TEST(ProfileFile, ValuesAreSixteenBitIntegers) {
    std::string path = IniWith("[P]\nneg=-5\nbig=70000\nword=abc\nspaced =  42  \nempty=\n");
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("P", "neg", 0, path.c_str())), -5);
    EXPECT_EQ(GetPrivateProfileInt("P", "big", 0, path.c_str()), 70000 & 0xFFFF);
    EXPECT_EQ(GetPrivateProfileInt("P", "word", 9, path.c_str()), 9);  // damaged: as if missing
    EXPECT_EQ(GetPrivateProfileInt("P", "spaced", 0, path.c_str()), 42);
    EXPECT_EQ(GetPrivateProfileInt("P", "empty", 3, path.c_str()), 3);
}

TEST(ProfileFile, DamagedFilesReadAsMissingKeys) {
    test::Bytes garbage = {'[', 'P', ']', '\n', 'X', '=', '1', 0, 0xFF, '\n'};
    std::string binary = test::WriteTemp("binary.ini", garbage);
    EXPECT_EQ(GetPrivateProfileInt("P", "X", 5, binary.c_str()), 5);
    std::string huge = test::WriteTemp("huge.ini", test::Bytes(3 << 20, 'x'));
    EXPECT_EQ(GetPrivateProfileInt("P", "X", 5, huge.c_str()), 5);
}

TEST(ProfileFile, StringsAreCutToTheBufferAndAlwaysEnded) {
    std::string path = IniWith("[Recent]\nFile1=/home/me/a b.flc\nFile2=\nfile3=0123456789\n");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Recent", "File3", "", buffer, sizeof buffer, path.c_str()), 7);
    EXPECT_STREQ(buffer, "0123456");
    char big[64];
    EXPECT_EQ(GetPrivateProfileString("recent", "File1", "", big, sizeof big, path.c_str()), 16);
    EXPECT_STREQ(big, "/home/me/a b.flc");
    EXPECT_EQ(GetPrivateProfileString("Recent", "File2", "x", big, sizeof big, path.c_str()), 0);
    EXPECT_STREQ(big, "");  // present but empty: not the default
    EXPECT_EQ(GetPrivateProfileString("Recent", "File4", "dflt", big, sizeof big, path.c_str()), 4);
    EXPECT_STREQ(big, "dflt");
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", nullptr, big, sizeof big, "/nonexistent/z.ini"), 0);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", "", buffer, 0, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '0');  // untouched
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", "", buffer, 1, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(ProfileFile, WritingKeepsEverythingElse) {
    std::string path = IniWith("; my notes\n[Other]\nkeep=yes\n\n[Position]\nX=1\nExtra=2\n\n[Tail]\nz=9\n");
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "300", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Position", "Y", "-40", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Attributes", "Top", "1", path.c_str()));
    EXPECT_EQ(Read(path),
              "; my notes\n[Other]\nkeep=yes\n\n[Position]\nX=300\nExtra=2\nY=-40\n\n[Tail]\nz=9\n"
              "\n[Attributes]\nTop=1\n");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ProfileFile, RefusedWritesLeaveNoTrace) {
    EXPECT_FALSE(WritePrivateProfileString("P", "X", "1", "/nonexistent/dir/zoetrix.ini"));
    std::string path = IniWith("[P]\nX=1\n");
    EXPECT_FALSE(WritePrivateProfileString("P", "X", "2\n[Evil]\nY=3", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("P]\n[Q", "X", "2", path.c_str()));
    EXPECT_EQ(Read(path), "[P]\nX=1\n");
}

TEST(ProfileFile, ADamagedFileIsReplacedOnWrite) {
    std::string path = test::WriteTemp("zoetrix.ini", test::Bytes{0, 1, 2, 3});
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "5", path.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, path.c_str()), 5);
}

TEST(ProfileFile, ASymlinkIsReplacedNotWrittenThrough) {
    std::string target = test::WriteTemp("target.txt", test::Bytes{'k', 'e', 'e', 'p'});
    fs::path link = fs::path(target).parent_path() / "zoetrix.ini";
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_TRUE(WritePrivateProfileString("P", "X", "1", link.c_str()));
    EXPECT_EQ(Read(target), "keep");
    EXPECT_FALSE(fs::is_symlink(link));
}

}  // namespace
