// Steps, seeks, rates and Play Once inside the playback loop, on the virtual clock.
#include <gtest/gtest.h>

#include "flic/diagnostics.h"
#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tests/support/shown_frame.h"
#include "tests/support/test_window.h"

namespace {

using test::Chunk;
using test::FlicBuilder;
using test::Frame;

using test::Shown;

LRESULT CALLBACK NavWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend().Reset();
        backend().SetTickCount(1000);
        hwnd = test::MakeTestWindow("NavigationTest", NavWndProc, 400, 300);
        ASSERT_NE(hwnd, 0);
        SetWindowText(hwnd, "Zoetrix");
        g_stopRequest = g_paused = g_playOnce = g_rateShift = 0;
        g_seekTo = -1;
        SetFrameTap([](void* self, std::int16_t frame) { static_cast<NavigationTest*>(self)->Note(frame); }, this);
    }
    void TearDown() override {
        SetFrameTap(nullptr, nullptr);
        DestroyWindow(hwnd);
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        g_playOnce = g_rateShift = 0;
        backend().Reset();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }
    void Note(int frame) { shown.push_back({frame, GetTickCount()}); }
    // Seeks are shown without the frame tap: they note their frame here.
    void Seek(DWORD tick, int frame, bool pause) {
        backend().At(tick, [frame, pause] {
            if (pause) g_paused = 1;
            g_seekTo = static_cast<std::int16_t>(frame);
        });
    }
    void At(DWORD tick, std::function<void()> f) { backend().At(tick, std::move(f)); }
    std::string Caption() {
        char text[256];
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }
    // frames + the ring frame, each one BLACK chunk, 100 ms apart.
    std::string File(int frames) {
        FlicBuilder b(0xAF12, 16, 10, 100);
        for (int i = 0; i <= frames; ++i) b.Add(Frame{{Chunk{13, {}}}});
        b.Frames(frames);
        return b.Write("nav.flc");
    }

    HWND hwnd = 0;
    std::vector<Shown> shown;
};

TEST_F(NavigationTest, ASeekWhilePausedHoldsItsFrameAndPlayingGoesOnFromIt) {
    std::string path = File(5);
    std::vector<std::string> captions;
    Seek(1150, 3, true);  // after frame 1: pause and go to frame 3
    At(1160, [&] { captions.push_back(Caption()); });
    Seek(1300, 4, false);  // End, still paused
    At(1310, [&] { captions.push_back(Caption()); });
    At(1500, [] { g_paused = 0; });  // the deadline passed while paused: the ring frame comes at once
    At(1510, [&] { captions.push_back(Caption()); });
    At(1750, [] { g_stopRequest = 1; });
    PlayFlic(hwnd, path.c_str());
    // The seeks themselves read no frame through NextFrame. After the last frame the pass goes on
    // as later passes do: the ring frame, the quiet read past it, a period, frame 1 again.
    std::vector<Shown> expected = {{0, 1000}, {1, 1100}, {5, 1500}, {6, 1500}, {1, 1600}, {2, 1700}, {3, 1800}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(captions, (std::vector<std::string>{"Zoetrix - nav.flc - 4/5", "Zoetrix - nav.flc - 5/5", "Zoetrix - nav.flc"}));
    // Stopped after frame 3: the frame kept on screen.
    EXPECT_EQ(Caption(), "Zoetrix - nav.flc - 4/5");
    EXPECT_EQ(g_seekTo, -1);
}

TEST_F(NavigationTest, ASeekWhilePlayingRestartsTheWaitFromTheFrameShown) {
    std::string path = File(5);
    Seek(1250, 0, false);  // Home while the wait before frame 3 runs
    At(1560, [] { g_stopRequest = 1; });
    PlayFlic(hwnd, path.c_str());
    std::vector<Shown> expected = {{0, 1000}, {1, 1100}, {2, 1200}, {1, 1350}, {2, 1450}, {3, 1550}, {4, 1650}};
    EXPECT_EQ(shown, expected);
}

TEST_F(NavigationTest, PlayOnceEndsAfterTheLastFrameKeepingItInAnyPass) {
    std::string path = File(3);
    g_playOnce = 1;
    PlayFlic(hwnd, path.c_str());
    // The last frame gets its period, then playback ends without the ring frame.
    EXPECT_EQ(shown, (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}}));
    EXPECT_EQ(GetTickCount(), 1300u);
    EXPECT_NE(g_hFrameDib, 0);

    // Switched on in a later pass, it ends that pass at its last frame.
    shown.clear();
    g_playOnce = 0;
    At(1650, [] { g_playOnce = 1; });
    PlayFlic(hwnd, path.c_str());
    std::vector<Shown> expected = {{0, 1300}, {1, 1400}, {2, 1500}, {3, 1500}, {1, 1600}, {2, 1700}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(GetTickCount(), 1800u);
}

TEST_F(NavigationTest, TheRateHoldsFromTheNextFrame) {
    std::string path = File(10);
    At(1150, [] { g_rateShift = 1; });  // 2x: the wait in progress still ends at 1200
    At(1310, [] { g_rateShift = -3; });  // 1/8x from the frame after the one waited for
    At(2200, [] { g_stopRequest = 1; });
    PlayFlic(hwnd, path.c_str());
    std::vector<Shown> expected = {{0, 1000}, {1, 1100}, {2, 1200}, {3, 1250}, {4, 1300}, {5, 1350}, {6, 2150}, {7, 2950}};
    EXPECT_EQ(shown, expected);
}

TEST(FramePeriod, RatesDivideOrMultiplyThePeriodWithoutOverflow) {
    EXPECT_EQ(FramePeriod(71, 0), 71u);
    EXPECT_EQ(FramePeriod(71, 1), 35u);
    EXPECT_EQ(FramePeriod(71, 3), 8u);
    EXPECT_EQ(FramePeriod(71, -3), 568u);
    EXPECT_EQ(FramePeriod(0xF0000000u, -3), 0x7FFFFFFFu);  // below 2^31, so deadlines compare
    EXPECT_EQ(FramePeriod(0xFFFFFFFFu, 0), 0x7FFFFFFFu);
    EXPECT_EQ(FramePeriod(100, 9), 12u);  // clamped to 8x
}

}  // namespace
