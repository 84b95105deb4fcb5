// Files that cannot be played, named on the command line or picked with Open: a box says so,
// the window stays usable, and nothing reports the file as loaded until one really opens.
#include <cstdio>
#include <fstream>
#include <random>

#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::Shown;

struct Size {
    WORD width, height;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << " x " << s.height; }

// What a peer is told of the animation's size.
Size AskedSize() {
    WORD words[2] = {0xDEAD, 0xBEEF};
    SendMessage(g_hwndMain, WMU_GETFRAMESIZE, 0, reinterpret_cast<LPARAM>(words));
    return {words[0], words[1]};
}

class BadFileTest : public ShellTest {
protected:
    // Each kind of file that is no animation, by name, written to the working directory.
    std::string Write(const std::string& kind) {
        std::filesystem::path path = WorkDir() / (kind + ".flc");
        if (kind == "folder") {
            std::filesystem::create_directory(path);
            return path.string();
        }
        std::ofstream out(path, std::ios::binary);
        if (kind == "text") out << "not an animation at all\n";
        if (kind == "random") {
            // A header whose size fields read as nonsense: what a failed open must not leave behind.
            std::mt19937 bytes(5000);
            for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(bytes() & 0xFF));
        }
        if (kind == "missing") std::filesystem::remove(path);
        return path.string();
    }
    // The reason the box gives after its first line, worked out by hand from each kind's bytes.
    static std::string Reason(const std::string& kind, const std::string& path) {
        if (kind == "missing") return path + ": No such file";
        if (kind == "folder") return path + ": a folder, not a Flic file";
        if (kind == "text") return path + " is not a Flic file: 24 bytes, shorter than the 128-byte header";
        if (kind == "empty") return path + " is not a Flic file: 0 bytes, shorter than the 128-byte header";
        std::ifstream in(path, std::ios::binary);
        char head[6] = {};
        in.read(head, sizeof head);
        char magic[8];
        std::snprintf(magic, sizeof magic, "0x%04X", static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8);
        return path + " is not a Flic file: its magic is " + magic + ", not 0xAF11 (FLI) or 0xAF12 (FLC)";
    }
    void ExpectOneBox(const std::string& reason) {
        ASSERT_EQ(backend().messageBoxes.size(), 1u);
        const auto& box = backend().messageBoxes[0];
        EXPECT_EQ(box.text, "Not a Flic file\n" + reason);
        EXPECT_EQ(box.caption, "** Error **");
        EXPECT_EQ(box.flags, MB_ICONSTOP);
        EXPECT_EQ(box.owner, g_hwndMain);
    }
};

class BadFileKinds : public BadFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadFileKinds, OnTheCommandLineGetsTheBoxAndNoSize) {
    std::string path = Write(GetParam());
    Size asked{1, 1};
    bool loaded = true;
    backend().At(1100, [&] {
        asked = AskedSize();
        loaded = g_flicLoaded != 0;
    });
    CloseAt(1200);
    RunWinMain(path.c_str());
    ExpectOneBox(Reason(GetParam(), path));
    EXPECT_EQ(asked, (Size{0, 0}));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Timeline().empty());
}

// "missing": gone between the pick and the look at it.
TEST_P(BadFileKinds, PickedWithOpenGetsTheBoxAndLeavesTheFileBefore) {
    std::string path = Write(GetParam());
    backend().fileAnswers.push_back({path, 0});
    MenuAt(1100, IDM_OPEN);
    CloseAt(1200);
    RunWinMain("");
    ExpectOneBox(Reason(GetParam(), path));
    EXPECT_STREQ(g_flicPath, "clown.fli");
    EXPECT_EQ(g_flicLoaded, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileKinds, ::testing::Values("missing", "text", "random", "empty", "folder"),
                         [](const auto& info) { return std::string(info.param); });

// After a refusal the window still answers: Open takes a real file, Run plays it, and its size is
// reported from then on.
TEST_F(BadFileTest, TheWindowStaysUsableAndARealFileLoadsAfterwards) {
    std::string bad = Write("random");
    std::string good = WriteAnimation("good.flc", 3, 100, 24, 12);
    backend().fileAnswers.push_back({good, 0});
    MenuAt(1100, IDM_OPEN);
    Size beforeRun{}, afterRun{};
    bool loadedAfterOpen = false;
    backend().At(1150, [&] {
        loadedAfterOpen = g_flicLoaded != 0;
        beforeRun = AskedSize();
    });
    MenuAt(1200, IDM_RUN);
    MenuAt(1350, IDM_STOP);
    backend().At(1400, [&] { afterRun = AskedSize(); });
    CloseAt(1450);
    RunWinMain(bad.c_str());
    ExpectOneBox(Reason("random", bad));
    EXPECT_TRUE(loadedAfterOpen);
    // Open shows the file's first frame at once, with its size.
    EXPECT_EQ(beforeRun, (Size{24, 12}));
    EXPECT_EQ(afterRun, (Size{24, 12}));
    ASSERT_GE(Timeline().size(), 2u);
    EXPECT_EQ(Timeline()[0], (Shown{0, 1100}));
    EXPECT_EQ(Timeline()[1], (Shown{0, 1200}));
}

// A file that played once and then went away: Run says so and the old sizes are not reported.
TEST_F(BadFileTest, AFileGoneSincePlayingIsRefusedAndItsSizeForgotten) {
    std::string path = WriteAnimation("anim.flc", 3, 100, 24, 12);
    Size during{}, after{};
    bool loaded = true;
    MenuAt(1150, IDM_STOP);
    // Playback has ended by 1400 (after the ring frame's wait).
    backend().At(1400, [&] {
        during = AskedSize();
        std::filesystem::remove(path);
    });
    MenuAt(1450, IDM_RUN);
    backend().At(1500, [&] {
        after = AskedSize();
        loaded = g_flicLoaded != 0;
    });
    CloseAt(1550);
    RunWinMain("anim.flc");
    ExpectOneBox("anim.flc: No such file");
    EXPECT_EQ(during, (Size{24, 12}));
    EXPECT_EQ(after, (Size{0, 0}));
    EXPECT_FALSE(loaded);
}

}  // namespace
