// The menu commands of the main window, and closing it, against the frames playback shows.
#include <filesystem>

#include "platform/kernel/kernel_testing.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::Effect;
using shelltest::ShellTest;
using shelltest::Shown;
using shelltest::WindowState;

// Each test queues its input on the backend's clock first, ending with a close or an exit, and
// only then calls RunWinMain, which works through the queue and returns. Checks made after that
// see recorded state, so anything that changes along the way is copied into locals by a callback
// at a chosen tick.
class CommandsTest : public ShellTest {
protected:
    // When the window went away, and whether playback was still running then.
    std::optional<Effect> Destroyed() {
        // Takes the first match, so a second destruction would go unnoticed here. Callers assert
        // that there is a value before they read the tick.
        for (const Effect& e : backend().effects) {
            if (e.kind == Effect::Destroyed) return e;
        }
        return std::nullopt;
    }
};

TEST_F(CommandsTest, OpenDuringPlaybackIsRefusedWithABox) {
    WriteAnimation("anim.flc", 3, 100);
    LRESULT result = 0;
    // Sent directly rather than through MenuAt because the test needs the window procedure's
    // return value: 1 for a refused Open, 0 for one that ran. The start value is the opposite of
    // the expected one, so a callback that never ran fails the test.
    backend().At(1150, [&result] { result = SendMessage(g_hwndMain, WM_COMMAND, IDM_OPEN, 0); });
    CloseAt(1250);
    RunWinMain("anim.flc");
    EXPECT_EQ(result, 1);
    ASSERT_EQ(backend().messageBoxes.size(), 1u);
    const auto& box = backend().messageBoxes[0];
    EXPECT_NE(box.owner, 0);
    EXPECT_EQ(box.text, "Must STOP Flic before loading");
    EXPECT_EQ(box.caption, "** Error **");
    EXPECT_EQ(box.flags, MB_ICONSTOP);
    // The refusal has to come before the file dialog, not after a file has been picked.
    EXPECT_TRUE(backend().fileDialogs.empty());
    EXPECT_STREQ(g_flicPath, "anim.flc");
}

TEST_F(CommandsTest, OpenWhenIdleTakesTheChosenFileWithoutPlayingIt) {
    // The folder must exist before the animation can be written into it.
    std::filesystem::create_directory(WorkDir() / "sub");
    std::string chosen = WriteAnimation("sub/chosen.flc", 3, 100);
    backend().fileAnswers.push_back({chosen, 0});
    LRESULT result = -1;
    backend().At(1100, [&result] { result = SendMessage(g_hwndMain, WM_COMMAND, IDM_OPEN, 0); });
    MenuAt(1200, IDM_OPEN);  // no answer left: Cancel
    std::string afterCancel;
    backend().At(1300, [&afterCancel] { afterCancel = g_flicPath; });
    CloseAt(1400);
    RunWinMain("");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(backend().fileDialogs.size(), 2u);
    const auto& request = backend().fileDialogs[0];
    EXPECT_NE(request.owner, 0);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.filters, (Filters{{"Flic Files (*.fl*)", "*.fl*"}}));
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.initialName, "clown.fli");
    EXPECT_EQ(request.initialDir, WorkDir().string());
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // The second dialog offers the whole path picked in the first one, and cancelling it must
    // leave that path in place.
    EXPECT_EQ(backend().fileDialogs[1].initialName, chosen);
    // Once a file is chosen the dialog starts in its folder.
    EXPECT_EQ(backend().fileDialogs[1].initialDir, std::filesystem::path(chosen).parent_path().string());
    EXPECT_EQ(afterCancel, chosen);
    // Its first frame shows at once, and nothing plays.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1100}}));
    EXPECT_TRUE(backend().messageBoxes.empty());
}

TEST_F(CommandsTest, PauseAndStopBeforePlaybackLeaveTheNextRunAlone) {
    WriteAnimation("anim.flc", 3, 100);
    WriteAnimation("clown.fli", 3, 100);
    MenuAt(1100, IDM_PAUSE);
    MenuAt(1100, IDM_STOP);
    // Both start at -1, so a callback that never ran cannot pass for a cleared flag. A stop
    // request left at 1 here could end the run started at 1200.
    int paused = -1, stop = -1;
    backend().At(1150, [&] {
        paused = g_paused;
        stop = g_stopRequest;
    });
    MenuAt(1200, IDM_RUN);
    CloseAt(1450);
    RunWinMain("");
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(stop, 0);
    // With three frames, number 3 is the ring frame, read at the same tick as frame 2. The close
    // at 1450 falls in the wait after it, so no frame 1 follows at 1500.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1200}, {1, 1300}, {2, 1400}, {3, 1400}}));
}

TEST_F(CommandsTest, RunDuringPlaybackResumesWithoutStartingAgain) {
    WriteAnimation("anim.flc", 3, 100);
    MenuAt(1150, IDM_PAUSE);
    MenuAt(1500, IDM_RUN);
    // Falls between frame 1 at 1600 and frame 2 due at 1700. That wait still runs out, which is
    // why frame 2 ends the expected list.
    CloseAt(1650);
    RunWinMain("anim.flc");
    // Frame 2 was due at 1200 and shows at once on resuming; frame 0 only ever from the start.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1500}, {3, 1500}, {1, 1600}, {2, 1700}}));
}

TEST_F(CommandsTest, PauseTwiceResumes) {
    WriteAnimation("anim.flc", 3, 100);
    MenuAt(1150, IDM_PAUSE);
    MenuAt(1500, IDM_PAUSE);
    CloseAt(1550);
    RunWinMain("anim.flc");
    // The second Pause acts as Run does: frame 2, overdue since 1200, shows at 1500. The close at
    // 1550 then ends playback before frame 1 of the next pass.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1500}, {3, 1500}}));
}

TEST_F(CommandsTest, StopWhilePausedEndsPlaybackAndTheWindowStays) {
    WriteAnimation("anim.flc", 3, 100);
    MenuAt(1150, IDM_PAUSE);
    MenuAt(1500, IDM_STOP);
    int playing = -1;
    backend().At(1700, [&playing] { playing = g_playing; });
    CloseAt(1800);
    RunWinMain("anim.flc");
    // Stop also releases the pause, so the overdue frame 2 still shows at 1500, but the ring frame
    // that would share its tick is not read.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1500}}));
    EXPECT_EQ(playing, 0);
    auto destroyed = Destroyed();
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(destroyed->tick, 1800u);  // by the close, not by the stop
}

// One way of asking the window to close during playback. All the ways must give the same frames
// and the same destruction tick.
struct CloseCase {
    const char* name;
    std::vector<DWORD> closes;  // ticks of the close button
    DWORD exitAt;  // File > Exit, 0 for none
};

// Lets GoogleTest print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const CloseCase& c) { return out << c.name; }

class CloseDuringPlaybackTest : public CommandsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringPlaybackTest, EndsPlaybackThenSavesAndDestroys) {
    WriteAnimation("anim.flc", 3, 100);
    for (DWORD tick : GetParam().closes) CloseAt(tick);
    if (GetParam().exitAt != 0) MenuAt(GetParam().exitAt, IDM_EXIT);
    bool savedFirst = false, detached = false;
    int blocksLeft = -1;
    // Looks at the state at the moment of destruction, since after RunWinMain returns it would be
    // too late to tell whether the settings were saved and the file detached before the window
    // went.
    backend().onDestroy = [&](HWND) {
        savedFirst = IniExists();
        detached = g_player.hFile == 0 && g_player.lpbmi == nullptr;
        // Only the player's chunk buffer outlives the window; the frame buffer went with it.
        blocksLeft = kernel_testing::LiveGlobalBlocks() - (g_player.frame.hData != 0 ? 1 : 0);
    };
    EXPECT_EQ(RunWinMain("anim.flc"), 0);
    // The request at 1150 lets the wait for frame 2 run out; the wait after it ends playback.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}}));
    auto destroyed = Destroyed();
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(destroyed->tick, 1300u);
    EXPECT_FALSE(destroyed->playing);
    EXPECT_TRUE(savedFirst);
    EXPECT_TRUE(detached);
    EXPECT_EQ(g_hFrameDib, 0);
    EXPECT_EQ(blocksLeft, 0);
    // The fallback of 0 differs from the expected value, so a missing key fails too.
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, g_iniPath), 64u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringPlaybackTest,
                         ::testing::Values(CloseCase{"button", {1150}, 0}, CloseCase{"button_twice", {1150, 1160}, 0},
                                           CloseCase{"exit", {}, 1150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, TopMostTwiceLeavesTheWindowWhereItWasAndNotTopmost) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WindowState once, twice;
    MenuAt(1100, IDM_TOPMOST);
    SnapshotAt(1150, once);
    MenuAt(1200, IDM_TOPMOST);
    SnapshotAt(1250, twice);
    int flag = -1;
    // 9 is neither MF_CHECKED (8) nor 0, so an entry that was never filled in fails either check.
    UINT checks[2] = {9, 9};
    backend().At(1150, [&checks] { checks[0] = GetMenuState(GetMenu(g_hwndMain), IDM_TOPMOST, MF_BYCOMMAND); });
    backend().At(1250, [&flag, &checks] {
        flag = g_topMost;
        checks[1] = GetMenuState(GetMenu(g_hwndMain), IDM_TOPMOST, MF_BYCOMMAND);
    });
    CloseAt(1300);
    RunWinMain("");
    EXPECT_TRUE(once.topmost);
    EXPECT_FALSE(twice.topmost);
    EXPECT_EQ(checks[0], MF_CHECKED);  // the menu item shows the mode
    EXPECT_EQ(checks[1], 0u);
    EXPECT_EQ(flag, 0);
    for (const WindowState& s : {once, twice}) {
        EXPECT_EQ(s.rect.left, 100);
        EXPECT_EQ(s.rect.top, 80);
        // Left plus width, 100 + 328, and below it top plus height, 80 + 244: switching the mode
        // must neither move nor resize the window.
        EXPECT_EQ(s.rect.right, 428);
        EXPECT_EQ(s.rect.bottom, 324);
    }
    // Read with a fallback of 9, so the 0 must really have been written.
    EXPECT_EQ(GetPrivateProfileInt("Attributes", "Top", 9, g_iniPath), 0u);
}

// Made topmost while caption-less, the window's menu comes back with the check mark.
TEST_F(CommandsTest, TopMostCheckMarkSurvivesTheCaptionlessMode) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    DoubleClickAt(1100);
    MenuAt(1150, IDM_TOPMOST);
    DoubleClickAt(1200);
    UINT shown = 9, unknown = 9;
    // The state is read only after the second double click, once the window has its menu again.
    backend().At(1250, [&shown, &unknown] {
        shown = GetMenuState(GetMenu(g_hwndMain), IDM_TOPMOST, MF_BYCOMMAND);
        // CheckMenuItem returns the item's previous state, or -1 when the menu has no item with
        // that id, as here with id 1.
        unknown = CheckMenuItem(GetMenu(g_hwndMain), 1, MF_BYCOMMAND | MF_CHECKED);
    });
    CloseAt(1300);
    RunWinMain("");
    EXPECT_EQ(shown, MF_CHECKED);
    EXPECT_EQ(unknown, static_cast<UINT>(-1));
}

}  // namespace
