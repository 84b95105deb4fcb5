// The View menu in the running program: window sizes, Correct Aspect, Integer Fit, the first
// start's window and what [View] keeps.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::WindowState;

// Plays animations of known size through WinMain, gives View commands by key or posted message,
// and compares the client area, the frame buffer and the [View] keys with computed sizes. The
// callbacks store into locals of the test by reference, so those locals have to live until
// RunWinMain returns. Sizes in [Position] are those of the whole window, while the picture is
// fitted to the client area, so the tests convert between the two where it matters.
class ViewMenuTest : public ShellTest {
protected:
    void KeyAt(DWORD tick, int key, bool alt = false) {
        backend().At(tick, [key, alt] {
            // The third flag is Alt; press and release carry the same modifiers.
            platform::input::KeyDown(g_hwndMain, key, {false, false, alt});
            platform::input::KeyUp(g_hwndMain, key, {false, false, alt});
        });
    }
    // The frame buffer's size and place when `tick` comes.
    struct Picture {
        int width = 0, height = 0, left = 0, top = 0;
    };
    void PictureAt(DWORD tick, Picture& into) {
        backend().At(tick, [&into] {
            into = {g_player.bufWidth, g_player.bufHeight, g_player.destRect.left, g_player.destRect.top};
        });
    }
};

// Alt+2 doubles 320 x 200 to 640 x 400. With Correct Aspect the height grows by 6/5, so 200 counts
// as 240 and twice that is 480. Each snapshot comes 50 ms after the key it checks, so that the
// resize is done by then.
TEST_F(ViewMenuTest, WindowSizesAndCorrectAspectWhilePlaying) {
    WriteIni("[Position]\nX=10\nY=10\nSizeX=500\nSizeY=400\n");
    WriteAnimation("a.flc", 4, 100, 320, 200);
    WindowState twice, tall, back;
    Picture p2, pAspect;
    KeyAt(1100, '2', true);  // Alt+2
    SnapshotAt(1150, twice);
    PictureAt(1150, p2);
    KeyAt(1200, 'A');
    KeyAt(1250, '2', true);
    SnapshotAt(1300, tall);
    PictureAt(1300, pAspect);
    KeyAt(1350, 'A');  // with the size in effect the window follows the picture back
    SnapshotAt(1400, back);
    CloseAt(1500);
    RunWinMain("a.flc");
    EXPECT_EQ(std::tie(twice.clientWidth, twice.clientHeight), std::make_tuple(640, 400));
    EXPECT_EQ(std::tie(p2.width, p2.height, p2.left, p2.top), std::make_tuple(640, 400, 0, 0));
    EXPECT_EQ(std::tie(tall.clientWidth, tall.clientHeight), std::make_tuple(640, 480));
    EXPECT_EQ(std::tie(pAspect.width, pAspect.height, pAspect.left, pAspect.top), std::make_tuple(640, 480, 0, 0));
    EXPECT_EQ(std::tie(back.clientWidth, back.clientHeight), std::make_tuple(640, 400));
    // The scale is stored in per cent, so twice the size is 200. Aspect was switched on and off
    // again, and is saved as 0.
    EXPECT_EQ(GetPrivateProfileInt("View", "WindowScale", -1, g_iniPath), 200u);
    EXPECT_EQ(GetPrivateProfileInt("View", "Aspect", -1, g_iniPath), 0u);
}

TEST_F(ViewMenuTest, IntegerFitCentresTwiceThePictureIn700By500) {
    RECT window{0, 0, 700, 500};
    // Enlarges the wanted client area by frame, caption and menu, as the settings and MoveWindow
    // take the outer size.
    AdjustWindowRect(&window, WS_OVERLAPPEDWINDOW, TRUE);
    WriteIni("[Position]\nX=0\nY=0\nSizeX=" + std::to_string(window.right - window.left) +
             "\nSizeY=" + std::to_string(window.bottom - window.top) + "\n[Attributes]\n");
    WriteAnimation("a.flc", 4, 100, 320, 200);
    Picture fit, integer;
    // Playback makes the window as tall as the picture at its width first; then back to 700 x 500.
    backend().At(1050, [window] {
        MoveWindow(g_hwndMain, 0, 0, window.right - window.left, window.bottom - window.top, TRUE);
    });
    PictureAt(1100, fit);
    KeyAt(1150, 'I');
    PictureAt(1200, integer);
    CloseAt(1300);
    RunWinMain("a.flc");
    // The width limits the fit: 700 * 200 / 320 is 437.5, cut to 437, and (500 - 437) / 2 is 31.5,
    // cut to 31.
    EXPECT_EQ(std::tie(fit.width, fit.height, fit.left, fit.top), std::make_tuple(700, 437, 0, 31));
    // The largest whole factor is 2, from both 700 / 320 and 500 / 200. That leaves 60 and 100
    // pixels, halved to the margins 30 and 50.
    EXPECT_EQ(std::tie(integer.width, integer.height, integer.left, integer.top), std::make_tuple(640, 400, 30, 50));
    EXPECT_EQ(GetPrivateProfileInt("View", "Integer", -1, g_iniPath), 1u);
}

TEST_F(ViewMenuTest, AFirstStartOpensAtTheFilesOwnSize) {
    WriteAnimation("big.flc", 2, 100, 640, 480);
    WriteAnimation("small.flc", 2, 100, 100, 50);
    WindowState first, second;
    SnapshotAt(1100, first);
    backend().At(1150, [] { PostMessage(g_hwndMain, WM_COMMAND, IDM_NEXTFILE, 0); });
    SnapshotAt(1400, second);
    CloseAt(1500);
    // The absence of a settings file is what makes this a first start; with one that has a
    // [Position], the saved width would be kept, as the next test shows.
    ASSERT_FALSE(IniExists());
    RunWinMain("big.flc");
    EXPECT_EQ(std::tie(first.clientWidth, first.clientHeight), std::make_tuple(640, 480));
    EXPECT_EQ(std::tie(second.clientWidth, second.clientHeight), std::make_tuple(100, 50));
    EXPECT_EQ(GetPrivateProfileInt("View", "WindowScale", -1, g_iniPath), 100u);
}

// The picture is wider than the saved window, so a window sized by the file could not keep the
// outer width of 500.
TEST_F(ViewMenuTest, OldSettingsKeepTheWindowWidthAndWriteNoView) {
    WriteIni("[Position]\nX=10\nY=10\nSizeX=500\nSizeY=400\n");
    WriteAnimation("big.flc", 2, 100, 640, 480);
    WindowState seen;
    SnapshotAt(1100, seen);
    CloseAt(1200);
    RunWinMain("big.flc");
    EXPECT_EQ(seen.rect.right - seen.rect.left, 500);
    EXPECT_EQ(ReadIni().find("[View]"), std::string::npos);
}

struct ViewKeysCase {
    const char* ini;
    int integer, aspect, windowHalves;
};

// WindowScale is divided by 50 to give halves: 300 gives 6 and 50 gives 1. A value of 150 is not
// among the accepted ones and gives 0, as do an overflowing number, a text, and flags other than 0
// and 1. The first row sets all three globals, so the zeros of the second show that a missing key
// resets its setting.
TEST_F(ViewMenuTest, ViewKeysAreReadWithinTheirValues) {
    const ViewKeysCase cases[] = {
        {"[View]\nInteger=1\nAspect=1\nWindowScale=300\n", 1, 1, 6},
        {"[View]\nWindowScale=50\n", 0, 0, 1},
        {"[View]\nInteger=2\nAspect=-1\nWindowScale=150\n", 0, 0, 0},
        {"[View]\nInteger=x\nWindowScale=99999999999\n", 0, 0, 0},
    };
    for (const ViewKeysCase& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(std::string("[Position]\nX=10\n") + c.ini);
        RECT place;
        LoadSettings(&place);
        EXPECT_EQ(g_integerFit, c.integer);
        EXPECT_EQ(g_correctAspect, c.aspect);
        EXPECT_EQ(g_windowHalves, c.windowHalves);
    }
}

}  // namespace
