// F11: the window covers the screen without frame or menu, and comes back exactly as it was.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::kGreen;
using shelltest::WindowState;

constexpr DWORD kFrameBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER;

struct FullScreenCase {
    const char* name;
    const char* options;  // command-line letters after the file name
    bool leaveByDoubleClick;
    bool topMostInside;  // Top Most chosen while the screen is covered
};

std::ostream& operator<<(std::ostream& out, const FullScreenCase& c) { return out << c.name; }

class FullScreenTest : public ShellTest, public ::testing::WithParamInterface<FullScreenCase> {
protected:
    void F11At(DWORD tick) {
        backend().At(tick, [] {
            platform::input::KeyDown(g_hwndMain, VK_F1 + 10, {});
            platform::input::KeyUp(g_hwndMain, VK_F1 + 10, {});
        });
    }
};

TEST_P(FullScreenTest, CoversTheScreenAndRestoresTheFormerWindow) {
    const FullScreenCase& c = GetParam();
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WriteAnimation("anim.flc", 3, 100, 16, 10);
    WindowState before, full, restored;
    UINT checkedInside = 9, checkedAfter = 9;
    int showTitle = -1, fullFlag = -1;
    SnapshotAt(1150, before);
    F11At(1200);
    SnapshotAt(1250, full);
    backend().At(1260, [&] {
        checkedInside = GetMenuState(MainMenu(g_hwndMain), IDM_FULLSCREEN, MF_BYCOMMAND);
        fullFlag = g_fullScreen;
    });
    if (c.topMostInside) MenuAt(1270, IDM_TOPMOST);
    if (c.leaveByDoubleClick) {
        DoubleClickAt(1300);
    } else {
        F11At(1300);
    }
    SnapshotAt(1350, restored);
    backend().At(1360, [&] {
        checkedAfter = GetMenuState(MainMenu(g_hwndMain), IDM_FULLSCREEN, MF_BYCOMMAND);
        showTitle = g_showTitle;
    });
    CloseAt(1400);
    RunWinMain((std::string("anim.flc ") + c.options).c_str());

    EXPECT_EQ(fullFlag, 1);
    EXPECT_EQ(full.style & kFrameBits, 0u);
    EXPECT_FALSE(full.hasMenu);
    EXPECT_EQ(std::tie(full.rect.left, full.rect.top, full.rect.right, full.rect.bottom),
              std::make_tuple(0, 0, 1024, 768));
    EXPECT_EQ(checkedInside, MF_CHECKED);

    EXPECT_EQ(std::tie(restored.rect.left, restored.rect.top, restored.rect.right, restored.rect.bottom),
              std::tie(before.rect.left, before.rect.top, before.rect.right, before.rect.bottom));
    EXPECT_EQ(restored.style, before.style);
    EXPECT_EQ(restored.hasMenu, before.hasMenu);
    EXPECT_EQ(restored.topmost, before.topmost);
    EXPECT_EQ(showTitle, before.hasMenu ? 1 : 0);
    EXPECT_EQ(checkedAfter, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    From, FullScreenTest,
    ::testing::Values(FullScreenCase{"normal", "", false, false}, FullScreenCase{"captionless", "M", false, false},
                      FullScreenCase{"topmost", "-T", false, false},
                      FullScreenCase{"left_by_double_click", "", true, false},
                      FullScreenCase{"top_most_changed_inside", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture is fitted to the screen and centred on black; leaving, it fits the window again.
TEST_F(FullScreenTest, ThePictureFitsTheScreenOnBlack) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WriteAnimation("anim.flc", 3, 100, 16, 10);
    RECT inside{}, after{};
    gdi::DeviceSurface screen;
    F11At(1200);
    backend().At(1300, [&] {
        inside = g_player.destRect;
        screen = *backend().SurfaceOf(g_hwndMain);
    });
    F11At(1350);
    backend().At(1400, [&] { after = g_player.destRect; });
    CloseAt(1450);
    RunWinMain("anim.flc");
    // 16 x 10 on 1024 x 768: 1024 x 640, 64 rows of black above and below.
    EXPECT_EQ(std::tie(inside.left, inside.top, inside.right, inside.bottom), std::make_tuple(0, 64, 1024, 704));
    // Every frame is one colour: the screen shows it exactly there, and black everywhere else.
    ASSERT_EQ(std::tie(screen.width, screen.height), std::make_tuple(1024, 768));
    std::uint32_t shown = screen.At(512, 384);
    EXPECT_TRUE(shown == shelltest::kRed || shown == shelltest::kBlue || shown == kGreen) << std::hex << shown;
    int wrong = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) wrong += screen.At(x, y) != (y >= 64 && y < 704 ? shown : 0x000000u);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(after.top, 0);
    EXPECT_EQ(after.right - after.left, 320);
    // Not saved: the settings keep the window.
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, g_iniPath), 100u);
}

// Closed while full screen, the program saves the window it came from.
TEST_F(FullScreenTest, ClosedFullScreenSavesTheFormerWindow) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    F11At(1100);
    CloseAt(1200);
    RunWinMain("");
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 0, g_iniPath), 100u);
    EXPECT_EQ(GetPrivateProfileInt("Position", "SizeX", 0, g_iniPath), 328u);
    EXPECT_EQ(GetPrivateProfileInt("Position", "SizeY", 0, g_iniPath), 244u);
}

}  // namespace

// After playback the retained frame fits the screen, the window again and a resized window,
// each time centred on the background, as the live picture does.
TEST_F(FullScreenTest, TheRetainedFrameFollowsTheWindowAfterPlayback) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n[Attributes]\nOnce=1\n");
    WriteAnimation("anim.flc", 3, 10, 16, 10);
    struct Seen {
        RECT dest{};
        LONG blockWidth = 0;
        std::uint32_t band = 1, centre = 1, lastPixel = 1;
    };
    auto look = [&](DWORD tick, Seen& into, int bandX, int bandY) {
        backend().At(tick, [&into, bandX, bandY, this] {
            into.dest = g_player.destRect;
            auto* block = static_cast<const BITMAPINFO*>(GlobalLock(g_hFrameDib));
            into.blockWidth = block != nullptr ? block->bmiHeader.biWidth : 0;
            GlobalUnlock(g_hFrameDib);
            const gdi::DeviceSurface* s = backend().SurfaceOf(g_hwndMain);
            into.band = s->At(bandX, bandY);
            into.centre = s->At((into.dest.left + into.dest.right) / 2, (into.dest.top + into.dest.bottom) / 2);
            into.lastPixel = s->At(into.dest.right - 1, into.dest.bottom - 1);
        });
    };
    int playing = -1;
    Seen ended, full, back, wide;
    backend().At(1900, [&] { playing = g_playing; });
    look(1950, ended, 0, 0);
    F11At(2000);
    look(2100, full, 2, 2);
    F11At(2200);
    look(2300, back, 0, 0);
    backend().At(2400, [] {
        RECT r;
        GetWindowRect(g_hwndMain, &r);
        platform::input::GeometryChanged(g_hwndMain, RECT{r.left, r.top, static_cast<std::int16_t>(r.left + 908),
                                                          static_cast<std::int16_t>(r.bottom)});
    });
    look(2500, wide, 2, 2);
    CloseAt(2600);
    RunWinMain("anim.flc");

    ASSERT_EQ(playing, 0);
    EXPECT_EQ(std::tie(ended.dest.left, ended.dest.top, ended.dest.right, ended.dest.bottom),
              std::make_tuple(0, 0, 320, 200));
    // 16 x 10 on 1024 x 768: 1024 x 640 with 64 rows of black above and below.
    EXPECT_EQ(std::tie(full.dest.left, full.dest.top, full.dest.right, full.dest.bottom),
              std::make_tuple(0, 64, 1024, 704));
    EXPECT_EQ(full.blockWidth, 1024);
    EXPECT_EQ(full.band, 0x000000u);
    EXPECT_EQ(std::tie(back.dest.left, back.dest.top, back.dest.right, back.dest.bottom),
              std::make_tuple(0, 0, 320, 200));
    EXPECT_EQ(back.blockWidth, 320);
    // 900 x 200 holds a picture 321 wide (its height truncates to 200), centred on the class
    // background: a new block again.
    EXPECT_EQ(std::tie(wide.dest.left, wide.dest.top, wide.dest.right, wide.dest.bottom),
              std::make_tuple(289, 0, 610, 200));
    EXPECT_EQ(wide.band, 0xFFFFFFu);
    for (const Seen* s : {&ended, &full, &back, &wide}) {
        EXPECT_EQ(s->centre, kGreen);
        EXPECT_EQ(s->lastPixel, kGreen);  // the whole picture, to its last pixel
    }
}
