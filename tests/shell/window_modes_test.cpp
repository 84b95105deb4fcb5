// The caption toggle on a double-click and dragging the window by its client area.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;
using shelltest::WindowState;

constexpr DWORD kFrameBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

struct DragCase {
    const char* name;
    int dx, dy;  // of a drag between the two double-clicks; 0, 0 for none
};

std::ostream& operator<<(std::ostream& out, const DragCase& c) { return out << c.name; }

class CaptionToggleTest : public ShellTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CaptionToggleTest, TwiceRestoresTheNormalWindowAtTheDraggedPlace) {
    const DragCase& c = GetParam();
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WindowState before, captionless, dragged, restored;
    SnapshotAt(1050, before);
    DoubleClickAt(1100);
    SnapshotAt(1150, captionless);
    // After the double-click's own press, so that only this click's move drags.
    backend().At(1190, [this, c] {
        if (c.dx != 0 || c.dy != 0) backend().drags.push_back({c.dx, c.dy, 20});
    });
    ClickAt(1200);
    SnapshotAt(1250, dragged);
    DoubleClickAt(1300);
    SnapshotAt(1350, restored);
    CloseAt(1400);
    RunWinMain("");

    EXPECT_EQ(before.style & kFrameBits, kFrameBits);
    // Caption-less: a thin border, no caption, frame, boxes or menu; the old client size as
    // the window size, at the same top-left corner.
    EXPECT_EQ(captionless.style & (kFrameBits | WS_BORDER), WS_BORDER);
    EXPECT_FALSE(captionless.hasMenu);
    EXPECT_EQ(captionless.rect.left, 100);
    EXPECT_EQ(captionless.rect.top, 80);
    EXPECT_EQ(captionless.rect.right - captionless.rect.left, before.clientWidth);
    EXPECT_EQ(captionless.rect.bottom - captionless.rect.top, before.clientHeight);

    EXPECT_EQ(dragged.rect.left, 100 + c.dx);
    EXPECT_EQ(dragged.rect.top, 80 + c.dy);

    EXPECT_EQ(restored.style & kFrameBits, kFrameBits);
    EXPECT_TRUE(restored.hasMenu);
    EXPECT_EQ(restored.rect.left, 100 + c.dx);
    EXPECT_EQ(restored.rect.top, 80 + c.dy);
    EXPECT_EQ(restored.rect.right - restored.rect.left, 328);
    EXPECT_EQ(restored.rect.bottom - restored.rect.top, 244);
    EXPECT_EQ(restored.clientWidth, before.clientWidth);
    EXPECT_EQ(restored.clientHeight, before.clientHeight);
    EXPECT_EQ(g_showTitle, 1);
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Position", "X", 0, g_iniPath)), 100 + c.dx);
    EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Position", "Y", 0, g_iniPath)), 80 + c.dy);
}

INSTANTIATE_TEST_SUITE_P(Drags, CaptionToggleTest,
                         ::testing::Values(DragCase{"no_drag", 0, 0}, DragCase{"dragged", 30, -20}),
                         [](const auto& info) { return std::string(info.param.name); });

// Maximised, then caption-less and back: maximised again, not a normal window of that size.
class CaptionZoomTest : public ShellTest {};

TEST_F(CaptionZoomTest, AMaximisedWindowComesBackMaximised) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    int zoomedBack = -1, zoomedAgain = -1;
    backend().At(1050, [] {
        platform::input::ZoomChanged(g_hwndMain, true);  // as the window manager tells it
        platform::input::GeometryChanged(g_hwndMain, RECT{0, 0, 1024, 768});
    });
    DoubleClickAt(1100);
    // A window without frame is no longer maximised, as the manager reports it.
    backend().At(1150, [] { platform::input::ZoomChanged(g_hwndMain, false); });
    DoubleClickAt(1300);
    backend().At(1350, [&] { zoomedBack = g_showTitle == 1 ? IsZoomed(g_hwndMain) : -1; });
    // Restored by the manager, the caption toggles leave it a normal window.
    backend().At(1400, [] { platform::input::ZoomChanged(g_hwndMain, false); });
    DoubleClickAt(1500);
    DoubleClickAt(1700);
    backend().At(1750, [&] { zoomedAgain = g_showTitle == 1 ? IsZoomed(g_hwndMain) : -1; });
    CloseAt(1800);
    RunWinMain("");
    EXPECT_EQ(zoomedBack, TRUE);
    EXPECT_EQ(zoomedAgain, FALSE);
}

}  // namespace
