// The mouse beside drag and double-click: wheel steps, the middle button's pause, the right
// button's context menu and the back and forward buttons.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

class MouseTest : public ShellTest {
protected:
    void WheelAt(DWORD tick, int delta) {
        backend().At(tick, [delta] { platform::input::WheelTurned(g_hwndMain, delta, 5, 5); });
    }
};

TEST_F(MouseTest, TheWheelStepsAFrameANotch) {
    WriteAnimation("a.flc", 5, 100);
    backend().At(1050, [] { platform::input::MiddleButtonDown(g_hwndMain, 3, 3); });  // pauses
    CaptionAt(1060);
    WheelAt(1100, -WHEEL_DELTA);  // towards the user: the next frame
    CaptionAt(1150);
    WheelAt(1200, -2 * WHEEL_DELTA);  // two notches at once
    CaptionAt(1250);
    WheelAt(1300, WHEEL_DELTA);  // away: the previous one
    CaptionAt(1350);
    WheelAt(1400, 60);  // half a notch does nothing yet ...
    CaptionAt(1450);
    WheelAt(1500, 60);  // ... the other half steps
    CaptionAt(1550);
    backend().At(1600, [] { platform::input::MiddleButtonDown(g_hwndMain, 3, 3); });  // plays on
    CaptionAt(1650);
    CloseAt(1700);
    RunWinMain("a.flc");
    const std::vector<std::string> want{"Zoetrix - a.flc - 1/5", "Zoetrix - a.flc - 2/5", "Zoetrix - a.flc - 4/5",
                                        "Zoetrix - a.flc - 3/5", "Zoetrix - a.flc - 3/5", "Zoetrix - a.flc - 2/5",
                                        "Zoetrix - a.flc"};
    EXPECT_EQ(captions, want);
}

TEST_F(MouseTest, ARightClickShowsTheMenuBarsMenusThere) {
    WriteAnimation("a.flc", 3, 100);
    HMENU bar = 0;
    RECT normal{}, captionless{};
    backend().At(1050, [&] {
        bar = GetMenu(g_hwndMain);
        GetWindowRect(g_hwndMain, &normal);
    });
    backend().At(1100, [] {
        platform::input::RightButtonDown(g_hwndMain, 40, 30);
        platform::input::RightButtonUp(g_hwndMain, 40, 30);
    });
    DoubleClickAt(1200);  // caption-less: no menu bar, the context menu still
    backend().At(1300, [&] {
        GetWindowRect(g_hwndMain, &captionless);
        platform::input::RightButtonUp(g_hwndMain, 7, 9);
    });
    CloseAt(1400);
    RunWinMain("a.flc");
    ASSERT_EQ(backend().popups.size(), 2u);
    EXPECT_EQ(backend().popups[0].menu, bar);
    EXPECT_EQ(backend().popups[1].menu, bar);
    // At the pointer in screen coordinates: the window's corner, its frame, the point.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(backend().popups[0].at.x, normal.left - frame.left + 40);
    EXPECT_EQ(backend().popups[0].at.y, normal.top - frame.top + 30);
    RECT border{0, 0, 0, 0};
    AdjustWindowRect(&border, WS_BORDER, FALSE);
    EXPECT_EQ(backend().popups[1].at.x, captionless.left - border.left + 7);
    EXPECT_EQ(backend().popups[1].at.y, captionless.top - border.top + 9);
}

TEST_F(MouseTest, BackAndForwardGoThroughTheFolder) {
    WriteAnimation("a.flc", 2, 100);
    WriteAnimation("b.flc", 2, 100);
    WriteAnimation("c.flc", 2, 100);
    backend().At(1100, [] { platform::input::SideButtonDown(g_hwndMain, true, 1, 1); });
    backend().At(1300, [] { platform::input::SideButtonDown(g_hwndMain, true, 1, 1); });
    backend().At(1500, [] { platform::input::SideButtonDown(g_hwndMain, false, 1, 1); });
    std::vector<std::string> played;
    for (DWORD t : {1250u, 1450u, 1650u}) backend().At(t, [&played] { played.push_back(g_flicPath); });
    CloseAt(1700);
    RunWinMain("a.flc");
    ASSERT_EQ(played.size(), 3u);
    EXPECT_NE(played[0].find("b.flc"), std::string::npos);
    EXPECT_NE(played[1].find("c.flc"), std::string::npos);
    EXPECT_NE(played[2].find("b.flc"), std::string::npos);
}

}  // namespace
