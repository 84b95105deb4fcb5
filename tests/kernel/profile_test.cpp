/*
 * Checks the settings file calls by writing real files, calling the profile functions and
 * comparing the bytes that result. Early tests cover reading: defaults, 16-bit numbers, damaged
 * files and buffer sizes. Later ones cover writing: what a save must leave alone, where new keys
 * and sections go, and how batches hold writes until the outermost one ends. The last group uses
 * forked processes, locks and kills to check that a save replaces the file as a whole and clears
 * up temporary files.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/win16.h"
#include "tests/support/flic_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads in binary, so NUL bytes and CR LF come back as they are on disk. A file that cannot be
// opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Built from the string's iterators rather than a C string, so text with NUL bytes inside is
// written whole.
std::string IniWith(const std::string& text) {
    return test::WriteTemp("zoetrix.ini", test::Bytes(text.begin(), text.end()));
}

TEST(ProfileFile, MissingFileOrKeyGivesTheDefault) {
    std::string path = IniWith("[Position]\nX=12\n");
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", -32768, path.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("position", "x", -32768, path.c_str()), 12);  // names ignore case
    // The cast reads the low 16 bits as signed: the pattern 0x8000 becomes -32768 again.
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Position", "Y", -32768, path.c_str())), -32768);
    EXPECT_EQ(GetPrivateProfileInt("Attributes", "Title", 1, path.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 7, "/nonexistent/zoetrix.ini"), 7);
}

TEST(ProfileFile, ValuesAreSixteenBitIntegers) {
    std::string path = IniWith("[P]\nneg=-5\nbig=70000\nword=abc\nspaced =  42  \nempty=\n");
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("P", "neg", 0, path.c_str())), -5);
    // 70000 is 0x11170, and its low 16 bits are 0x1170, or 4464.
    EXPECT_EQ(GetPrivateProfileInt("P", "big", 0, path.c_str()), 70000 & 0xFFFF);
    EXPECT_EQ(GetPrivateProfileInt("P", "word", 9, path.c_str()), 9);  // damaged: as if missing
    EXPECT_EQ(GetPrivateProfileInt("P", "spaced", 0, path.c_str()), 42);
    EXPECT_EQ(GetPrivateProfileInt("P", "empty", 3, path.c_str()), 3);
}

TEST(ProfileFile, DamagedFilesReadAsMissingKeys) {
    // The NUL inside the value makes the whole line unreadable as a key, so X counts as missing
    // although it begins with 1.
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
    // Eight bytes hold seven characters and the closing NUL, and the returned length leaves the
    // NUL out. "File3" also finds "file3".
    EXPECT_EQ(GetPrivateProfileString("Recent", "File3", "", buffer, sizeof buffer, path.c_str()), 7);
    EXPECT_STREQ(buffer, "0123456");
    char big[64];
    EXPECT_EQ(GetPrivateProfileString("recent", "File1", "", big, sizeof big, path.c_str()), 16);
    EXPECT_STREQ(big, "/home/me/a b.flc");
    EXPECT_EQ(GetPrivateProfileString("Recent", "File2", "x", big, sizeof big, path.c_str()), 0);
    EXPECT_STREQ(big, "");  // present but empty: not the default
    EXPECT_EQ(GetPrivateProfileString("Recent", "File4", "dflt", big, sizeof big, path.c_str()), 4);
    EXPECT_STREQ(big, "dflt");
    // A null default acts as an empty string.
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", nullptr, big, sizeof big, "/nonexistent/z.ini"), 0);
    EXPECT_STREQ(big, "");
    // With size 0 there is no room even for the NUL, so the buffer keeps the "0123456" of the
    // first call.
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", "", buffer, 0, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '0');  // untouched
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", "", buffer, 1, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(ProfileFile, WritingKeepsEverythingElse) {
    std::string path = IniWith("; my notes\n[Other]\nkeep=yes\n\n[Position]\nX=1\nExtra=2\n\n[Tail]\nz=9\n");
    // The three writes take the three paths: X is changed in place, Y is added after the last key
    // of its section and before the blank line, and Attributes becomes a new section at the end,
    // set off by a blank line.
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "300", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Position", "Y", "-40", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Attributes", "Top", "1", path.c_str()));
    EXPECT_EQ(Read(path),
              "; my notes\n[Other]\nkeep=yes\n\n[Position]\nX=300\nExtra=2\nY=-40\n\n[Tail]\nz=9\n"
              "\n[Attributes]\nTop=1\n");
    // No temporary file is left behind.
    int files = 0;
    // The folder held only the settings file, so a second regular file would be a leftover of the
    // saves.
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// A header may carry a comment after it; a bracket inside one is no header.
TEST(ProfileFile, HeadersWithCommentsAreHeaders) {
    // The last header is commented out, so the X=9 below it belongs to [Other] and must not be
    // taken for Position's X.
    std::string path = IniWith("[Position] ; where the window was\nX=1\n[Other]\t;x]\nZ=3\n; [Position]\nX=9\n");
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, path.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Z", 0, path.c_str()), 3);
    ASSERT_TRUE(WritePrivateProfileString("Position", "Y", "2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Other", "Z", "4", path.c_str()));
    EXPECT_EQ(Read(path), "[Position] ; where the window was\nX=1\nY=2\n[Other]\t;x]\nZ=4\n; [Position]\nX=9\n");
}

// Gives each writer keys of its own, such as "w2k7" for writer 2 and key 7, so no write can hide
// the loss of another.
std::string WriterKey(int writer, int key) {
    char text[32];
    std::snprintf(text, sizeof text, "w%dk%d", writer, key);
    return text;
}

// Programs saving into one file at once each keep what they wrote: none reads the file while
// another is between its read and its replacement.
TEST(ProfileFile, ConcurrentWritersLoseNothing) {
    std::string path = IniWith("[P]\n");
    constexpr int kWriters = 4, kKeys = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Processes rather than threads, so the writers share nothing but the file.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                // The call stands before `&& ok`, so the remaining keys are written even after one
                // has failed.
                ok = WritePrivateProfileString("P", WriterKey(w, k).c_str(), "1", path.c_str()) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that a signal ended counts as a failure too, not only one that reported a
        // refused write.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            // A lost key reads as the default 0 and is counted; all 4 * 25 = 100 must be there.
            missing += GetPrivateProfileInt("P", WriterKey(w, k).c_str(), 0, path.c_str()) != 1;
        }
    EXPECT_EQ(missing, 0);
}

TEST(ProfileFile, RefusedWritesLeaveNoTrace) {
    EXPECT_FALSE(WritePrivateProfileString("P", "X", "1", "/nonexistent/dir/zoetrix.ini"));
    std::string path = IniWith("[P]\nX=1\n");
    // Written as given, this value would end its line and start a section of its own, so the call
    // is refused. The section name in the next call would do the same.
    EXPECT_FALSE(WritePrivateProfileString("P", "X", "2\n[Evil]\nY=3", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("P]\n[Q", "X", "2", path.c_str()));
    EXPECT_EQ(Read(path), "[P]\nX=1\n");
}

TEST(ProfileFile, ADamagedFileIsKeptAndAddedTo) {
    std::string path = test::WriteTemp("zoetrix.ini", test::Bytes{0, 1, 2, 3});
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "5", path.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, path.c_str()), 5);
    // The old bytes have no line break, so one is added to end their line, then a blank line and
    // the new section. The `s` suffix keeps the literal from ending at its first NUL.
    EXPECT_EQ(Read(path), "\0\1\2\3\n\n[Position]\nX=5\n"s);
}

// Whatever the program did not write stays byte for byte: long and binary lines, other line
// ends, a missing last line break, and files of any size. Lines over 4 KB or holding a NUL are
// never headers or keys.
TEST(ProfileFile, WhatIsNotWrittenIsKeptByteForByte) {
    const std::string notes = "[Notes]\n" + std::string(2 << 20, 'n') + "\n" + std::string(300000, '\xff') + "\n";
    // 5002 bytes with the "X=", past the 4 KB limit for a key line.
    const std::string longX = "X=" + std::string(5000, '7');
    struct Case {
        const char* name;
        std::string before, after;  // after X=5 and Y=6 in [Position]
    };
    // Every case saves the same two keys, so `after` differs from `before` only around [Position].
    // A replaced line keeps its own CR LF, while an added line ends in a plain LF. A missing last
    // line break is supplied only where text is added after it or its line is rewritten; an
    // untouched last line stays without one.
    const Case cases[] = {
        {"a 2 MB notes section first", notes + "[Position]\nX=1\n", notes + "[Position]\nX=5\nY=6\n"},
        {"a 2 MB notes section last", "[Position]\nX=1\n\n" + notes, "[Position]\nX=5\nY=6\n\n" + notes},
        {"binary lines", "[Bin]\na=\0\1\n\xfe\xff\n[Position]\nX=1\n"s, "[Bin]\na=\0\1\n\xfe\xff\n[Position]\nX=5\nY=6\n"s},
        {"a NUL in a header or key is not one", "[Position\0]\nX\0=1\n"s,
         "[Position\0]\nX\0=1\n\n[Position]\nX=5\nY=6\n"s},
        {"a key line over 4 KB is not a key", "[Position]\n" + longX + "\n", "[Position]\n" + longX + "\nX=5\nY=6\n"},
        {"CR LF line ends", "[Position]\r\nX=1\r\nZ=2\r\n", "[Position]\r\nX=5\r\nZ=2\r\nY=6\n"},
        {"no last line break", "[Position]\nX=1", "[Position]\nX=5\nY=6\n"},
        {"no last line break after the section", "[Position]\nX=1\n[Other]\nk=v", "[Position]\nX=5\nY=6\n[Other]\nk=v"},
        {"no last line break, a new section", "[Other]\nk=v", "[Other]\nk=v\n\n[Position]\nX=5\nY=6\n"},
        {"3 MB on one line", std::string(3 << 20, 'x'), std::string(3 << 20, 'x') + "\n\n[Position]\nX=5\nY=6\n"},
    };
    for (const Case& c : cases) {
        std::string path = IniWith(c.before);
        // Both keys go out in one save. The results of the single writes are not checked because a
        // batch reports its failure when it ends.
        BeginProfileBatch(path.c_str());
        WritePrivateProfileString("Position", "X", "5", path.c_str());
        WritePrivateProfileString("Position", "Y", "6", path.c_str());
        ASSERT_TRUE(EndProfileBatch(path.c_str())) << c.name;
        std::string after = Read(path);
        // Compared by size and at the first difference, so a failure does not print megabytes.
        EXPECT_EQ(after.size(), c.after.size()) << c.name;
        // Both ends are given, so the search stops at the shorter text. If one is a prefix of the
        // other, the position found equals the shorter size, and the size check above tells them
        // apart.
        auto diff = std::mismatch(after.begin(), after.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(diff.first - after.begin(), static_cast<long>(std::min(after.size(), c.after.size()))) << c.name;
        EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, path.c_str()), 5) << c.name;
        EXPECT_EQ(GetPrivateProfileInt("Position", "Y", 0, path.c_str()), 6) << c.name;
    }
}

// The save puts a new file in the link's place, so the file the link pointed to keeps its content.
TEST(ProfileFile, ASymlinkIsReplacedNotWrittenThrough) {
    std::string target = test::WriteTemp("target.txt", test::Bytes{'k', 'e', 'e', 'p'});
    fs::path link = fs::path(target).parent_path() / "zoetrix.ini";
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_TRUE(WritePrivateProfileString("P", "X", "1", link.c_str()));
    EXPECT_EQ(Read(target), "keep");
    EXPECT_FALSE(fs::is_symlink(link));
}

// The writes of a batch are held, seen by reads, and reach the file together in one
// replacement when the outermost batch ends.
TEST(ProfileFile, ABatchReachesTheFileInOneReplacement) {
    std::string path = IniWith("[Position]\nX=1\nY=2\n[Recent]\nFile1=/a.flc\n");
    const std::string before = Read(path);
    // The inode number is noted now, to tell later whether the file was replaced.
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0);
    BeginProfileBatch(path.c_str());
    // Batches nest: each Begin needs its own End, and only the last End writes.
    BeginProfileBatch(path.c_str());
    EXPECT_TRUE(WritePrivateProfileString("Position", "X", "10", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("position", "x", "11", path.c_str()));  // the same key again
    // A null value deletes the key.
    EXPECT_TRUE(WritePrivateProfileString("Recent", "File1", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Attributes", "Once", "1", path.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, path.c_str()), 11);
    // Y is not among the held writes, so it comes from the file: reads look at the batch first and
    // then at the disk.
    EXPECT_EQ(GetPrivateProfileInt("Position", "Y", 0, path.c_str()), 2);
    char text[16];
    EXPECT_EQ(GetPrivateProfileString("Recent", "File1", "none", text, sizeof text, path.c_str()), 4);
    EXPECT_TRUE(EndProfileBatch(path.c_str()));  // the inner one: still held
    EXPECT_EQ(Read(path), before);
    EXPECT_TRUE(EndProfileBatch(path.c_str()));
    // X holds only the later of its two values, and [Recent] keeps its header though its one key
    // is gone.
    EXPECT_EQ(Read(path), "[Position]\nX=11\nY=2\n[Recent]\n\n[Attributes]\nOnce=1\n");
    struct stat second {};
    ASSERT_EQ(::stat(path.c_str(), &second), 0);
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(first.st_ino, second.st_ino);  // replaced, not written into
    EXPECT_FALSE(EndProfileBatch(path.c_str()));  // no batch open
    // A batch that fails to write says so, and holds nothing afterwards.
    BeginProfileBatch("/nonexistent/dir/zoetrix.ini");
    // A held write is accepted without touching the disk; the missing folder shows only when the
    // batch ends.
    EXPECT_TRUE(WritePrivateProfileString("P", "X", "1", "/nonexistent/dir/zoetrix.ini"));
    EXPECT_FALSE(EndProfileBatch("/nonexistent/dir/zoetrix.ini"));
    // The default comes back, so the failed batch did not keep X=1 in memory.
    EXPECT_EQ(GetPrivateProfileInt("P", "X", 7, "/nonexistent/dir/zoetrix.ini"), 7);
}

// A read-only settings file is not written, by any user (root included): the write fails.
TEST(ProfileFile, AReadOnlyFileIsNotWritten) {
    std::string path = IniWith("[Position]\nX=1\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(WritePrivateProfileString("Position", "X", "2", path.c_str()));
    // The same refusal through a batch, where it is reported by the End call.
    BeginProfileBatch(path.c_str());
    WritePrivateProfileString("Position", "Y", "3", path.c_str());
    EXPECT_FALSE(EndProfileBatch(path.c_str()));
    EXPECT_EQ(Read(path), "[Position]\nX=1\n");
    // The save must not get its way by changing the mode, so all four digits are compared.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0444));
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) files += e.is_regular_file();
    // A refused save leaves no temporary file either.
    EXPECT_EQ(files, 1);
}

// Temporary files that a killed save left are removed by the next save; one that a save in
// progress holds (locked), and anything else beside the file, stays.
TEST(ProfileFile, TemporaryFilesOfKilledSavesAreRemoved) {
    std::string path = IniWith("[Position]\nX=1\n");
    fs::path dir = fs::path(path).parent_path();
    for (const char* name : {".zoetrix-ini-abc123", ".zoetrix-ini-Zz9", ".zoetrix-ini-held", "other.txt"})
        std::ofstream(dir / name) << "stale";
    // The link has the name of a temporary file but is not a regular one. It must stay, and so
    // must the file it points to.
    fs::create_symlink(dir / "other.txt", dir / ".zoetrix-ini-link");
    int held = ::open((dir / ".zoetrix-ini-held").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock belongs to the open file, not the process, so a save in this same process, opening
    // the file again, still finds it locked.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "2", path.c_str()));
    ::close(held);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".zoetrix-ini-held", ".zoetrix-ini-link", "other.txt", "zoetrix.ini"}));
    EXPECT_EQ(Read((dir / "other.txt").string()), "stale");
}

// Saves killed at any moment leave the old file or the new one, never a mix; the next save
// leaves no temporary file behind.
TEST(ProfileFile, AKilledSaveLeavesTheOldFileOrTheNew) {
    // A megabyte to copy makes each save last longer, so that more of the kills land in the middle
    // of one.
    const std::string notes = "[Notes]\n" + std::string(1 << 20, 'n') + "\n";
    std::string path = IniWith(notes + "[Position]\nX=0\nY=0\n");
    fs::path dir = fs::path(path).parent_path();
    // The fixed seed gives the same series of delays each time, though where a kill lands still
    // depends on the machine.
    std::mt19937 random(22);
    for (int run = 0; run < 15; ++run) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop; it saves until it is killed. X and Y get the same
            // number in one batch, so a file with two different numbers would be a mix of two
            // saves.
            for (int i = 1;; ++i) {
                std::string v = std::to_string(i);
                BeginProfileBatch(path.c_str());
                WritePrivateProfileString("Position", "X", v.c_str(), path.c_str());
                WritePrivateProfileString("Position", "Y", v.c_str(), path.c_str());
                EndProfileBatch(path.c_str());
            }
        }
        ::usleep(1000 + random() % 30000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The defaults -1 and -2 differ, so a file that lost both keys cannot pass as a matching
        // pair.
        int x = static_cast<int>(GetPrivateProfileInt("Position", "X", -1, path.c_str()));
        EXPECT_EQ(x, static_cast<int>(GetPrivateProfileInt("Position", "Y", -2, path.c_str()))) << run;
        // The section that no save changes must be complete as well, which would expose a file cut
        // short.
        EXPECT_EQ(Read(path).compare(0, notes.size(), notes), 0) << run;
    }
    // One undisturbed save, to remove whatever the killed ones left.
    ASSERT_TRUE(WritePrivateProfileString("Position", "X", "0", path.c_str()));
    auto entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(entries, 1);  // the settings file alone
}

}  // namespace
