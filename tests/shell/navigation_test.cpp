// The step, speed and Play Once commands from the keyboard, the caption while paused, and the
// Play Once setting.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::Shown;

class NavigationTest : public ShellTest {
protected:
    void TearDown() override {
        g_playOnce = g_rateShift = g_playOnceChosen = 0;
        ShellTest::TearDown();
    }
    void KeyAt(DWORD tick, int key) {
        backend().At(tick, [key] {
            platform::input::KeyDown(g_hwndMain, key, {});
            platform::input::KeyUp(g_hwndMain, key, {});
        });
    }
};

TEST_F(NavigationTest, AStepWithNothingPlayingOpensTheFilePausedAtItsFirstFrame) {
    WriteAnimation("clown.fli", 3, 100);  // the file Run plays before any is chosen
    CaptionAt(1050);
    KeyAt(1100, VK_LEFT);
    CaptionAt(1150);
    KeyAt(1200, VK_LEFT);  // from frame 0 to the last frame
    CaptionAt(1250);
    KeyAt(1300, VK_RIGHT);  // and round to frame 0
    KeyAt(1300, VK_RIGHT);
    KeyAt(1300, VK_END);
    KeyAt(1300, VK_HOME);
    KeyAt(1300, VK_RIGHT);
    CaptionAt(1350);
    KeyAt(1400, VK_SPACE);  // Pause again resumes
    CaptionAt(1450);
    CloseAt(1460);
    RunWinMain("");
    EXPECT_EQ(captions, (std::vector<std::string>{"Zoetrix", "Zoetrix - clown.fli - 1/3", "Zoetrix - clown.fli - 3/3",
                                                  "Zoetrix - clown.fli - 2/3", "Zoetrix - clown.fli"}));
    // Attach's frame 0; going to the last frame decodes frames 1 and 2 once, and the later steps
    // put back the copies kept of them (a pass this short asks for a copy of every frame);
    // resumed, playing goes on from frame 1.
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1100}, {1, 1200}, {2, 1200}, {2, 1400}, {3, 1500}}));
}

TEST_F(NavigationTest, SpeedKeysStepThroughTheRatesWithinTheirBounds) {
    std::vector<int> rates;
    auto note = [&](DWORD tick) { backend().At(tick, [&] { rates.push_back(g_rateShift); }); };
    for (int i = 0; i < 4; ++i) KeyAt(1100, VK_OEM_6);  // ] four times: 8x at most
    note(1110);
    KeyAt(1120, VK_BACK);
    note(1130);
    for (int i = 0; i < 2; ++i) KeyAt(1140, VK_OEM_4);
    note(1150);
    MenuAt(1160, IDM_RATE_1_8);
    note(1170);
    // The Speed submenu checks the rate in effect, and only that one.
    std::vector<WPARAM> checked;
    backend().At(1180, [&] {
        for (WPARAM id = IDM_RATE_1_8; id <= IDM_RATE_8; ++id)
            if (GetMenuState(GetMenu(g_hwndMain), id, MF_BYCOMMAND) == MF_CHECKED) checked.push_back(id);
    });
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(rates, (std::vector<int>{3, 0, -2, -3}));
    EXPECT_EQ(checked, (std::vector<WPARAM>{IDM_RATE_1_8}));
    EXPECT_EQ(ReadIni().find("Once"), std::string::npos) << ReadIni();  // neither is saved unasked
    EXPECT_EQ(ReadIni().find("Rate"), std::string::npos) << ReadIni();
}

TEST_F(NavigationTest, PlayOnceIsSavedOnlyOnceTheUserSwitchedIt) {
    WriteIni("[Position]\nX=10\n[Attributes]\nTop=0\nOnce=1\n");
    int once = -1;
    UINT mark = 0, markAfter = 0;
    backend().At(1100, [&] {
        once = g_playOnce;
        mark = GetMenuState(GetMenu(g_hwndMain), IDM_PLAYONCE, MF_BYCOMMAND);
    });
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(once, 1);
    EXPECT_EQ(mark, MF_CHECKED);
    EXPECT_NE(ReadIni().find("Once=1\n"), std::string::npos) << ReadIni();

    ForgetRun();
    backend().SetTickCount(1000);
    WriteIni("; mine\n[Attributes]\nTop=0\n");
    MenuAt(1100, IDM_PLAYONCE);
    backend().At(1150, [&] { markAfter = GetMenuState(GetMenu(g_hwndMain), IDM_PLAYONCE, MF_BYCOMMAND); });
    CloseAt(1200);
    RunWinMain("");
    EXPECT_NE(ReadIni().find("Once=1\n"), std::string::npos) << ReadIni();
    EXPECT_EQ(markAfter, MF_CHECKED);
    EXPECT_NE(ReadIni().find("; mine\n"), std::string::npos);
}

TEST_F(NavigationTest, PlayOnceStopsAfterTheLastFrameAndKeepsIt) {
    WriteAnimation("anim.flc", 3, 100);
    MenuAt(1050, IDM_PLAYONCE);
    int playing = -1;
    HGLOBAL kept = 0;
    backend().At(1400, [&] {
        playing = g_playing;
        kept = g_hFrameDib;
    });
    CloseAt(1500);
    RunWinMain("anim.flc");
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}}));
    EXPECT_EQ(playing, 0);
    EXPECT_NE(kept, 0);
}

}  // namespace
