// Next File and Previous File: from the file on show to its neighbours in the folder.
#include <algorithm>
#include <fstream>

#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::Shown;

class BrowseTest : public ShellTest {
protected:
    void TearDown() override {
        g_playOnce = g_rateShift = g_playOnceChosen = 0;
        ShellTest::TearDown();
    }
    // a.flc, b.flc, c9.flc, c10.flc and a text file notes.fli, each animation 3 frames 100 ms
    // apart; c9 is 24 pixels wide, the others 16.
    void WriteFolder() {
        WriteAnimation("a.flc", 3, 100);
        WriteAnimation("b.flc", 3, 100);
        WriteAnimation("c10.flc", 3, 100);
        WriteAnimation("c9.flc", 3, 100, 24, 12);
        std::ofstream(WorkDir() / "notes.fli") << "a text file with a name like an animation's" << std::string(200, '.');
    }
    void KeyAt(DWORD tick, int key) {
        backend().At(tick, [key] {
            platform::input::KeyDown(g_hwndMain, key, {});
            platform::input::KeyUp(g_hwndMain, key, {});
        });
    }
    // The file Run plays and whether it plays, noted at `tick`.
    void NoteAt(DWORD tick) {
        backend().At(tick, [this] { noted.push_back(std::string(g_flicPath) + (g_playing ? " playing" : " idle")); });
    }
    std::vector<std::string> noted;
};

// Frames 0 shown, one for each file started.
int Starts(const std::vector<Shown>& timeline) {
    return static_cast<int>(std::count_if(timeline.begin(), timeline.end(), [](const Shown& s) { return s.frame == 0; }));
}

// Playback ends at its next frame time or two, so each step is looked at a while after it.
TEST_F(BrowseTest, PageKeysAndTheMenuStepThroughTheFolderWhilePlaying) {
    WriteFolder();
    KeyAt(1150, VK_NEXT);
    NoteAt(1400);
    KeyAt(1450, VK_NEXT);
    NoteAt(1700);
    MenuAt(1750, IDM_NEXTFILE);  // wraps, past the text file
    NoteAt(2000);
    KeyAt(2050, VK_PRIOR);
    NoteAt(2300);
    MenuAt(2350, IDM_PREVFILE);
    NoteAt(2600);
    CloseAt(2650);
    EXPECT_EQ(RunWinMain("b.flc"), 0);
    EXPECT_EQ(noted, (std::vector<std::string>{"c9.flc playing", "c10.flc playing", "a.flc playing",
                                               "c10.flc playing", "c9.flc playing"}));
    EXPECT_EQ(Starts(Timeline()), 6);
    EXPECT_TRUE(backend().messageBoxes.empty());
    EXPECT_EQ(g_player.flicWidth, 24);
}

TEST_F(BrowseTest, FromAStoppedOrPausedFileTheNextPlays) {
    WriteFolder();
    MenuAt(1150, IDM_STOP);
    NoteAt(1450);
    KeyAt(1500, VK_NEXT);
    NoteAt(1510);
    MenuAt(1550, IDM_PAUSE);
    KeyAt(1700, VK_NEXT);
    NoteAt(2000);
    CloseAt(2050);
    RunWinMain("b.flc");
    EXPECT_EQ(noted, (std::vector<std::string>{"b.flc idle", "c9.flc playing", "c10.flc playing"}));
    EXPECT_EQ(Starts(Timeline()), 3);
}

TEST_F(BrowseTest, StepsTakenWhilePlaybackEndsGoOnFromTheFileChosen) {
    WriteFolder();
    backend().At(1150, [] {
        for (int i = 0; i < 3; ++i) platform::input::MenuCommand(g_hwndMain, IDM_NEXTFILE);
        platform::input::MenuCommand(g_hwndMain, IDM_PREVFILE);
    });
    NoteAt(1500);
    CloseAt(1550);
    RunWinMain("b.flc");
    EXPECT_EQ(noted, (std::vector<std::string>{"c10.flc playing"}));
    EXPECT_EQ(Starts(Timeline()), 2);
}

// The next file plays as the one before did: twice as fast and once; paused, the caption
// names it.
TEST_F(BrowseTest, SpeedAndPlayOnceCarryOverAndThePausedCaptionNamesTheNewFile) {
    WriteFolder();
    MenuAt(1050, IDM_FASTER);
    MenuAt(1050, IDM_PLAYONCE);
    KeyAt(1120, VK_NEXT);
    NoteAt(1600);
    KeyAt(1700, VK_NEXT);
    MenuAt(1710, IDM_PAUSE);
    std::string caption;
    backend().At(1750, [&caption] {
        char text[256];
        GetWindowText(g_hwndMain, text, sizeof text);
        caption = text;
    });
    NoteAt(1750);
    CloseAt(1800);
    RunWinMain("b.flc");
    EXPECT_EQ(noted, (std::vector<std::string>{"c9.flc idle", "c10.flc playing"}));
    EXPECT_EQ(caption, "Zoetrix - c10.flc - 1/3");
    std::vector<Shown> timeline = Timeline();
    auto c9 = std::find_if(timeline.begin() + 1, timeline.end(), [](const Shown& s) { return s.frame == 0; });
    ASSERT_GE(timeline.end() - c9, 4);
    EXPECT_EQ((std::vector<int>{c9[1].frame, c9[2].frame, c9[3].frame}), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(c9[1].tick - c9[0].tick, 50u);
    EXPECT_EQ(c9[2].tick - c9[1].tick, 50u);
    EXPECT_GE(c9[3].tick, 1700u);  // c9 ended on its last frame; c10 came with the key
}

TEST_F(BrowseTest, WithoutAFileOnShowNothingHappens) {
    WriteFolder();
    WriteAnimation("clown.fli", 3, 100);  // the default name, never chosen
    KeyAt(1100, VK_NEXT);
    MenuAt(1200, IDM_PREVFILE);
    NoteAt(1300);
    CloseAt(1400);
    RunWinMain("");
    EXPECT_EQ(noted, (std::vector<std::string>{"clown.fli idle"}));
    EXPECT_TRUE(Timeline().empty());
}

TEST_F(BrowseTest, AfterARefusedFileNothingHappens) {
    WriteFolder();
    KeyAt(1100, VK_NEXT);
    NoteAt(1200);
    CloseAt(1300);
    RunWinMain("notes.fli");
    EXPECT_EQ(noted, (std::vector<std::string>{"notes.fli idle"}));
    EXPECT_TRUE(Timeline().empty());
    EXPECT_EQ(backend().messageBoxes.size(), 1u);  // the refusal, not a second one
}

TEST_F(BrowseTest, ACloseAskedForWithANextFileClosesWithoutPlayingIt) {
    WriteFolder();
    backend().At(1150, [] {
        platform::input::MenuCommand(g_hwndMain, IDM_NEXTFILE);
        platform::input::CloseRequested(g_hwndMain);
    });
    RunWinMain("b.flc");
    EXPECT_EQ(Starts(Timeline()), 1);
    EXPECT_EQ(platform::FindWindow(g_hwndMain), nullptr);
}

}  // namespace
