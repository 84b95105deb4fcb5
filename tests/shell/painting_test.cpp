// What the window shows when it repaints, and the palette messages.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

constexpr std::uint32_t kWhite = 0xFFFFFF;  // the class background, COLOR_WINDOW + 1

// How many pixels of the client area are not `colour`, or -1 without a window.
int PixelsOtherThan(std::uint32_t colour) {
    const platform::Window* window = platform::FindWindow(g_hwndMain);
    if (window == nullptr || window->surface.pixels.empty()) return -1;
    int other = 0;
    for (std::uint32_t p : window->surface.pixels) other += (p & 0xFFFFFF) != colour;
    return other;
}

// Erases the whole client area and has the window paint it again.
void Repaint() {
    InvalidateRect(g_hwndMain, nullptr, TRUE);
    UpdateWindow(g_hwndMain);
}

bool UpdatePending() {
    const platform::Window* window = platform::FindWindow(g_hwndMain);
    return window != nullptr && !window->update.empty;
}

class PaintTest : public ShellTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        backend().paletteDevice = GetParam();
    }
};

TEST_P(PaintTest, BeforePlaybackOnlyTheBackground) {
    int other = -1;
    backend().At(1100, [&other] {
        Repaint();
        other = PixelsOtherThan(kWhite);
    });
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(other, 0);
}

TEST_P(PaintTest, DuringAndAfterPlaybackTheFrameShownInItsColours) {
    WriteAnimation("anim.flc", 3, 100, 320, 200);  // unscaled, so the picture fills the window
    // Frame 1 (blue) is on screen while paused; Stop then lets frame 2 (green) show last.
    MenuAt(1150, IDM_PAUSE);
    int whilePaused = -1, afterPlayback = -1;
    backend().At(1200, [&whilePaused] {
        Repaint();
        whilePaused = PixelsOtherThan(shelltest::kBlue);
    });
    MenuAt(1250, IDM_STOP);
    backend().At(1500, [&afterPlayback] {
        Repaint();
        afterPlayback = PixelsOtherThan(shelltest::kGreen);
    });
    CloseAt(1600);
    RunWinMain("anim.flc");
    EXPECT_EQ(whilePaused, 0);
    EXPECT_EQ(afterPlayback, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, PaintTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "palette" : "rgb"); });

struct PaletteAnswers {
    LRESULT queryNew = -1, changedByOther = -1, changedBySelf = -1;
    bool invalidated = false;
};

// The three palette messages, sent at `tick`, with the update region cleared first.
void AskPaletteAt(shelltest::RecordingBackend& backend, DWORD tick, PaletteAnswers& into) {
    backend.At(tick, [&backend, &into] {
        UpdateWindow(g_hwndMain);
        into.queryNew = SendMessage(g_hwndMain, WM_QUERYNEWPALETTE, 0, 0);
        into.invalidated = UpdatePending();
        UpdateWindow(g_hwndMain);
        into.changedByOther = SendMessage(g_hwndMain, WM_PALETTECHANGED, backend.OtherProgramWindow(), 0);
        into.invalidated = into.invalidated || UpdatePending();
        into.changedBySelf = SendMessage(g_hwndMain, WM_PALETTECHANGED, g_hwndMain, 0);
    });
}

TEST_F(ShellTest, PaletteMessagesWithoutAPaletteDoNothing) {
    WriteAnimation("anim.flc", 3, 100);
    for (bool paletteDevice : {true, false}) {
        backend().paletteDevice = paletteDevice;
        PaletteAnswers before, after;
        // An RGB device never makes a palette, even after playback.
        AskPaletteAt(backend(), GetTickCount() + 50, before);
        if (!paletteDevice) {
            MenuAt(GetTickCount() + 100, IDM_RUN);
            MenuAt(GetTickCount() + 250, IDM_STOP);
        }
        AskPaletteAt(backend(), GetTickCount() + 500, after);
        CloseAt(GetTickCount() + 600);
        RunWinMain("");
        for (const PaletteAnswers& a : {before, after}) {
            EXPECT_EQ(a.queryNew, 0) << paletteDevice;
            EXPECT_EQ(a.changedByOther, 0) << paletteDevice;
            EXPECT_EQ(a.changedBySelf, 0) << paletteDevice;
            EXPECT_FALSE(a.invalidated) << paletteDevice;
        }
        ForgetRun();
    }
}

TEST_F(ShellTest, AnotherProgramsPaletteIsTakenBackAndTheFrameRedrawn) {
    backend().paletteDevice = true;
    WriteAnimation("anim.flc", 3, 100);
    MenuAt(1150, IDM_STOP);
    std::array<PALETTEENTRY, 256> grey{};
    for (auto& e : grey) e = PALETTEENTRY{128, 128, 128, 0};
    backend().OtherPaletteAfter(400, grey);  // at 1400, after playback
    bool redraw = false;
    std::array<PALETTEENTRY, 256> system{};
    backend().At(1400, [&] {
        system = platform::FindWindow(g_hwndMain)->surface.systemPalette;
        redraw = UpdatePending();
    });
    PaletteAnswers again;
    AskPaletteAt(backend(), 1450, again);
    // The news of the window's own realisation must not make it realise again.
    std::array<PALETTEENTRY, 256> afterOwn{};
    bool redrawOwn = true;
    backend().At(1480, [&] {
        platform::input::PaletteRealized(g_hwndMain, grey.data());
        afterOwn = platform::FindWindow(g_hwndMain)->surface.systemPalette;
        redrawOwn = UpdatePending();
    });
    CloseAt(1500);
    RunWinMain("anim.flc");
    // Our colours are back in the system palette, and the window will draw in them.
    EXPECT_EQ((std::array<BYTE, 3>{system[3].peRed, system[3].peGreen, system[3].peBlue}),
              (std::array<BYTE, 3>{0x1E, 0xB4, 0x3C}));
    EXPECT_TRUE(redraw);
    // Nothing left to change: nothing realised, nothing redrawn.
    EXPECT_EQ(again.queryNew, 0);
    EXPECT_EQ(again.changedByOther, 0);
    EXPECT_EQ(again.changedBySelf, 0);
    EXPECT_FALSE(again.invalidated);
    EXPECT_EQ(afterOwn[3].peRed, 128);
    EXPECT_FALSE(redrawOwn);
}

}  // namespace
