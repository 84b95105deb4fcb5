// The order of names in a folder, and the walk from one FLIC file to the next.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/kernel_testing.h"
#include "shell/shell.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;

TEST(NaturalOrder, SortsAsAFileManagerShowsNames) {
    std::vector<std::string> names = {"c10.flc", "b.flc",   "C9.flc",  "a.flc",   "intro10.fli", "intro2.fli",
                                      "x007",    "x7",      "x08",     "notes.fli", "Intro2.fli", "clip",
                                      "clip1",   "clip 1",  "99999999999999999999999b", "100000000000000000000000a"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"99999999999999999999999b", "100000000000000000000000a", "a.flc",
                                               "b.flc", "C9.flc", "c10.flc", "clip", "clip 1", "clip1",
                                               "Intro2.fli", "intro2.fli", "intro10.fli", "notes.fli", "x007",
                                               "x7", "x08"}));
}

// Irreflexive, antisymmetric and transitive, with ties only between equal names, over names
// that mix case, digit runs (leading zeros, runs past 64 bits) and the characters about them.
TEST(NaturalOrder, IsATotalOrder) {
    const char* names[] = {"",     "a",    "A",    "a0",    "a00",  "a1",   "a01",  "1",     "01",  "b",
                           "0a",   "a0b",  "a_",   "_",     "a10",  "a9",   "A10",  "a010",  "a1b2", "a01b1",
                           "x.1",  "x-1",  "x 1",  "x99999999999999999999", "x100000000000000000000", "Z", "z0"};
    for (const char* a : names) {
        EXPECT_EQ(NaturalCompare(a, a), 0) << a;
        for (const char* b : names) {
            if (std::string(a) != b) {
                EXPECT_NE(NaturalCompare(a, b), 0) << a << " " << b;
            }
            EXPECT_EQ(NaturalCompare(a, b), -NaturalCompare(b, a)) << a << " " << b;
            if (NaturalCompare(a, b) >= 0) continue;
            for (const char* c : names) {
                if (NaturalCompare(b, c) >= 0) continue;
                EXPECT_LT(NaturalCompare(a, c), 0) << a << " < " << b << " < " << c;
            }
        }
    }
}

class FolderWalkTest : public ::testing::Test {
protected:
    std::string Flic(const std::string& name) { return test::WriteTemp(name, test::FlicBuilder(0xAF12, 16, 10, 100).Build()); }
    std::string Text(const std::string& name) {
        return test::WriteTemp(name, test::Bytes(200, static_cast<std::uint8_t>('x')));
    }
    // The file `step` finds from `current`, as a name in the folder; "" when none.
    static std::string Step(const std::string& current, int step) {
        char found[kPathSize] = "";
        if (!FindFolderFlic(current.c_str(), step, found)) return "";
        EXPECT_EQ(fs::path(found).parent_path(), fs::path(current).parent_path());
        return fs::path(found).filename().string();
    }
};

TEST_F(FolderWalkTest, StepsThroughTheFlicFilesInNaturalOrderAndWraps) {
    std::string b = Flic("b.flc");
    Flic("a.flc");
    Flic("c10.flc");
    Flic("C9.FLC");
    Text("notes.fli");
    Text("d.flc");
    Flic(".hidden.flc");
    fs::create_directory(fs::path(b).parent_path() / "e.flc");
    std::string dir = fs::path(b).parent_path().string() + "/";
    struct Case {
        const char* from;
        int step;
        const char* to;
    };
    for (const Case& c : {Case{"b.flc", 1, "C9.FLC"}, Case{"C9.FLC", 1, "c10.flc"}, Case{"c10.flc", 1, "a.flc"},
                          Case{"a.flc", -1, "c10.flc"}, Case{"c10.flc", -1, "C9.FLC"}, Case{"b.flc", -1, "a.flc"},
                          Case{"notes.fli", 1, "a.flc"}, Case{"notes.fli", -1, "c10.flc"},
                          // a file removed since it was played: its neighbours all the same
                          Case{"c5.flc", 1, "C9.FLC"}, Case{"c5.flc", -1, "b.flc"}}) {
        EXPECT_EQ(Step(dir + c.from, c.step), c.to) << c.from << " " << c.step;
    }
}

TEST_F(FolderWalkTest, ALoneFlicFindsItselfAndAFolderWithoutNone) {
    std::string only = Flic("only.flc");
    Text("readme.txt");
    EXPECT_EQ(Step(only, 1), "only.flc");
    EXPECT_EQ(Step(only, -1), "only.flc");
    fs::remove(only);
    EXPECT_EQ(Step(only, 1), "");
    char found[kPathSize] = "unchanged";
    EXPECT_FALSE(FindFolderFlic("", 1, found));
    EXPECT_FALSE(FindFolderFlic((fs::path(only).parent_path().string() + "/").c_str(), 1, found));
    EXPECT_FALSE(FindFolderFlic("/nonexistent/folder/a.flc", 1, found));
    EXPECT_STREQ(found, "unchanged");
}

TEST_F(FolderWalkTest, ANameInTheCurrentFolderStaysRelative) {
    std::string a = Flic("a.flc");
    Flic("b.flc");
    fs::path start = fs::current_path();
    fs::current_path(fs::path(a).parent_path());
    char found[kPathSize] = "";
    EXPECT_TRUE(FindFolderFlic("a.flc", 1, found));
    EXPECT_STREQ(found, "b.flc");
    EXPECT_TRUE(FindFolderFlic("./b.flc", 1, found));
    EXPECT_STREQ(found, "./a.flc");
    fs::current_path(start);
}

TEST_F(FolderWalkTest, NamesTooLongForThePathBufferArePassedOver) {
    std::string a = Flic("a.flc");
    std::string dir = fs::path(a).parent_path().string() + "/";
    std::size_t room = kPathSize - 1 - dir.size();  // the longest name whose path still fits
    ASSERT_GT(room, 10u);
    ASSERT_LT(room, 250u);
    // Built by size, not by "b" + std::string: gcc 12 at -O3 warns falsely (-Wrestrict) on that.
    std::string fits(room, 'x'), tooLong(room + 1, 'x');
    fits[0] = 'b';
    tooLong[0] = 'c';
    fits.replace(room - 4, 4, ".flc");
    tooLong.replace(room - 3, 4, ".flc");
    Flic(fits);
    Flic(tooLong);
    EXPECT_EQ(Step(a, 1), fits);
    EXPECT_EQ(Step(a, -1), fits);
}

// Only the headers between the current file and the next FLIC file are read.
TEST_F(FolderWalkTest, ReadsHeadersOnlyUntilAFlicIsFound) {
    std::string first;
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "take%d.%s", i, i % 4 == 3 ? "flc" : "txt");
        std::string path = i % 4 == 3 ? Flic(name) : Text(name);
        if (i == 5000) first = path;
    }
    long before = kernel_testing::FilesOpened();
    EXPECT_EQ(Step(first, 1), "take5003.flc");
    EXPECT_EQ(kernel_testing::FilesOpened() - before, 1);  // no .txt is opened
    before = kernel_testing::FilesOpened();
    EXPECT_EQ(Step(first, -1), "take4999.flc");
    EXPECT_EQ(kernel_testing::FilesOpened() - before, 1);
    EXPECT_EQ(kernel_testing::OpenFiles(), 0);
    EXPECT_EQ(kernel_testing::OpenSearches(), 0);
}

// Only regular files named as FLICs count; anything else is passed over without being opened, so
// a FIFO or a device named like a FLIC cannot hold the walk.
TEST_F(FolderWalkTest, OnlyRegularFilesWithAFlicExtensionAreOpened) {
    std::string a = Flic("a.flc");
    std::string dir = fs::path(a).parent_path().string() + "/";
    ASSERT_EQ(::mkfifo((dir + "b.flc").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir + "b1.fli");
    fs::create_symlink(dir + "missing.flc", dir + "b2.fli");
    Flic("b3.flic");
    Flic("b4.flc.txt");
    Flic("b5.fl");
    Flic("b6");
    fs::create_symlink(a, dir + "b7.FLI");  // a link to a FLIC is that FLIC
    for (const char* name : {"c.FLX", "d.Flh", "e.flT", "f.CEL", "g.fli"}) Flic(name);
    struct Case {
        const char* from;
        int step;
        const char* to;
    };
    for (const Case& c : {Case{"a.flc", 1, "b7.FLI"}, Case{"b7.FLI", 1, "c.FLX"}, Case{"c.FLX", 1, "d.Flh"},
                          Case{"d.Flh", 1, "e.flT"}, Case{"e.flT", 1, "f.CEL"}, Case{"f.CEL", 1, "g.fli"},
                          Case{"g.fli", 1, "a.flc"}, Case{"c.FLX", -1, "b7.FLI"}}) {
        long before = kernel_testing::FilesOpened();
        EXPECT_EQ(Step(dir + c.from, c.step), c.to) << c.from << " " << c.step;
        EXPECT_EQ(kernel_testing::FilesOpened() - before, 1) << c.from << " " << c.step;
    }
}

// Past the first names looked at: a long run of files named as FLICs that are not FLICs still
// ends at the first real one after it, in either direction.
TEST_F(FolderWalkTest, ALongRunOfFalseFlicsIsWalkedThrough) {
    std::string start = Flic("a000.flc");
    for (int i = 1; i <= 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "a%03d.flc", i);
        if (i == 300) Flic(name);
        else Text(name);
    }
    EXPECT_EQ(Step(start, 1), "a300.flc");
    EXPECT_EQ(Step(start, -1), "a300.flc");
    EXPECT_EQ(kernel_testing::OpenFiles(), 0);
    EXPECT_EQ(kernel_testing::OpenSearches(), 0);
}

}  // namespace
