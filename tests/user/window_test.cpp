/*
 * Drives windows through the Win16-style calls (create, restyle, move, paint, close) and checks
 * the outcome in four places: the rectangles the calls report, the message log, the pixels of the
 * backend's surface and the platform's own window and menu records. User actions and other
 * programs are scripted on the backend first, with a delay or as a queued drag, and take effect
 * once the test pumps messages or sends the command that starts them. Each test builds its own
 * window, so the order inside a test matters but the order of the tests does not.
 */
#include <tuple>

#include "platform/user/menu_record.h"
#include "platform/user/window_record.h"
#include "tests/user/user_test_support.h"

namespace {

using usertest::Backend;
using usertest::Log;
using usertest::MakeWindow;
using usertest::MessagesOf;

class Windows : public usertest::UserTest {};

// RECT has no equality operator of its own, so rectangles are compared as tuples of their four
// edges.
auto Tie(const RECT& r) { return std::make_tuple(r.left, r.top, r.right, r.bottom); }

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The client area placed where the window puts it, grown by AdjustWindowRect.
RECT AdjustedClient(HWND hwnd) {
    RECT window = WindowRect(hwnd);
    RECT client = ClientRect(hwnd);
    // AdjustWindowRect grows this rectangle outwards from the origin, so probe.left and probe.top
    // become minus the frame's left and top thickness.
    RECT probe{0, 0, client.right, client.bottom};
    AdjustWindowRect(&probe, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), GetMenu(hwnd) != 0);
    // Shifts the grown rectangle onto the window's corner. With a left frame of 4 and the window
    // at 100, probe.left is -4, dx is 104 and the result's left is 100. Left and top therefore
    // agree with the window by construction; a wrong client size shows only in right and bottom.
    std::int16_t dx = window.left - probe.left, dy = window.top - probe.top;
    return {static_cast<std::int16_t>(probe.left + dx), static_cast<std::int16_t>(probe.top + dy),
            static_cast<std::int16_t>(probe.right + dx), static_cast<std::int16_t>(probe.bottom + dy)};
}

TEST_F(Windows, CreateWindowGivesTheClientAreaAdjustWindowRectAskedFor) {
    RECT seenAtCreate{};
    // Set before MakeWindow because WM_CREATE arrives while CreateWindow is still running.
    usertest::SetHandler([&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE) GetWindowRect(h, &seenAtCreate);
        return std::nullopt;
    });
    HWND hwnd = MakeWindow(320, 200);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(Tie(ClientRect(hwnd)), Tie(RECT{0, 0, 320, 200}));
    // The window must have its final rectangle by the time WM_CREATE is handled, not only after
    // creation returns.
    EXPECT_EQ(Tie(seenAtCreate), Tie(WindowRect(hwnd)));
    EXPECT_EQ(WindowRect(hwnd).left, 100);
    EXPECT_EQ(WindowRect(hwnd).top, 50);
    EXPECT_NE(GetMenu(hwnd), 0);  // the class menu
    EXPECT_EQ(MessagesOf(hwnd).front(), WM_CREATE);
}

TEST_F(Windows, DefaultPlaceAndSizeComeFromTheSystem) {
    usertest::RegisterClasses();
    HWND hwnd = CreateWindow(usertest::kClass, "T", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, 0, 0, 0, nullptr);
    RECT r = WindowRect(hwnd);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    // Only lower bounds are checked, since the system picks the numbers.
    EXPECT_GT(r.right - r.left, 320);
    EXPECT_GT(r.bottom - r.top, 200);
    // An unregistered class makes creation fail with a zero handle.
    EXPECT_EQ(CreateWindow("NoSuchClass", "T", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, CaptionToggleKeepsRectanglesConsistent) {
    HWND hwnd = MakeWindow(320, 200);
    RECT normal = WindowRect(hwnd);
    RECT client = ClientRect(hwnd);
    // The XOR below takes out 0x00CF0000, the WS_OVERLAPPEDWINDOW bits, and would switch on any of
    // them that was not set before. WS_BORDER is one of those bits, so it is put back with the OR.
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    // Kept because SetMenu with 0 only detaches the menu; the same handle is attached again
    // further down.
    HMENU menu = GetMenu(hwnd);

    // Caption-less: a new style and no menu keep the window rectangle; the client area grows.
    SetWindowLong(hwnd, GWL_STYLE, (style ^ 0x00CF0000) | 0x00800000);
    SetMenu(hwnd, 0);
    EXPECT_EQ(GetMenu(hwnd), 0);
    EXPECT_EQ(Tie(WindowRect(hwnd)), Tie(normal));
    EXPECT_GT(ClientRect(hwnd).bottom, client.bottom);
    EXPECT_EQ(Tie(AdjustedClient(hwnd)), Tie(WindowRect(hwnd)));
    // Uses the old client size as the new outer size, so the window becomes 320 x 200 and the
    // client area loses one border on each side: a border of 1 would leave 318 x 198.
    MoveWindow(hwnd, normal.left, normal.top, client.right, client.bottom, TRUE);
    const int border = Backend().metrics.border;
    EXPECT_EQ(Tie(ClientRect(hwnd)), Tie(RECT{0, 0, static_cast<std::int16_t>(320 - 2 * border),
                                              static_cast<std::int16_t>(200 - 2 * border)}));
    EXPECT_EQ(Tie(AdjustedClient(hwnd)), Tie(WindowRect(hwnd)));

    // And back: the former window and client area.
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | 0x00CF0000);
    SetMenu(hwnd, menu);
    // The outer size comes back last, when style and menu are the former ones, so the client area
    // can be compared with the one first measured.
    MoveWindow(hwnd, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top, TRUE);
    EXPECT_EQ(Tie(WindowRect(hwnd)), Tie(normal));
    EXPECT_EQ(Tie(ClientRect(hwnd)), Tie(client));
    EXPECT_EQ(platform::FindMenu(menu)->items.size(), 5u);  // the menu survived its removal
}

TEST_F(Windows, TopmostFollowsSetWindowPos) {
    HWND hwnd = MakeWindow();
    RECT r = WindowRect(hwnd);
    // Passes the present rectangle, so that only the topmost state and the visibility can change.
    SetWindowPos(hwnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    EXPECT_TRUE(platform::FindWindow(hwnd)->topmost);
    EXPECT_TRUE(platform::FindWindow(hwnd)->visible);
    SetWindowPos(hwnd, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    EXPECT_FALSE(platform::FindWindow(hwnd)->topmost);
    EXPECT_EQ(Tie(WindowRect(hwnd)), Tie(r));
}

TEST_F(Windows, BeginPaintErasesOnlyTheInvalidPartWithTheClassBackground) {
    HWND hwnd = MakeWindow(16, 8);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Finishes the first paint, so the whole client area is white before the test draws on it.
    UpdateWindow(hwnd);
    const gdi::DeviceSurface* surface = Backend().SurfaceOf(hwnd);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->At(15, 7), 0xFFFFFFu);

    // Paint the client area black through a device context, as a frame would be drawn.
    std::vector<BYTE> black(16 * 8, 0);
    HDC dc = GetDC(hwnd);
    // One byte per pixel, all index 0, with black as the only colour. A width of 16 is a multiple
    // of 4, so the rows need no padding.
    usertest::DrawDib(dc, 0, 0, 16, 8, black.data(), usertest::MakeDib(16, 8, {{0, 0, 0, 0}}));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_EQ(surface->At(3, 3), 0u);

    // Right and bottom are exclusive: columns 2 to 4 and rows 2 to 3 are invalid. That makes (4,
    // 3) the last erased pixel, while (5, 3) and (1, 2) must stay black.
    RECT corner{2, 2, 5, 4};
    InvalidateRect(hwnd, &corner, TRUE);
    PAINTSTRUCT paint{};
    BeginPaint(hwnd, &paint);
    EXPECT_EQ(Tie(paint.rcPaint), Tie(corner));
    EXPECT_FALSE(paint.fErase);  // DefWindowProc erased it
    EndPaint(hwnd, &paint);
    EXPECT_EQ(surface->At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(surface->At(4, 3), 0xFFFFFFu);
    EXPECT_EQ(surface->At(5, 3), 0u);
    EXPECT_EQ(surface->At(1, 2), 0u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));  // validated
}

TEST_F(Windows, DeviceContextsDieWithTheirWindow) {
    HWND hwnd = MakeWindow();
    // Left unreleased on purpose: destroying the window has to end it, after which ReleaseDC
    // reports 0.
    HDC dc = GetDC(hwnd);
    ASSERT_NE(gdi::SurfaceOf(dc), nullptr);
    DestroyWindow(hwnd);
    EXPECT_EQ(gdi::SurfaceOf(dc), nullptr);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 0);
}

TEST_F(Windows, CloseDestroysTheWindowThroughDefWindowProc) {
    HWND hwnd = MakeWindow();
    Backend().CloseAfter(5, hwnd);
    MSG msg{};
    ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_CLOSE);
    DispatchMessage(&msg);
    EXPECT_EQ(platform::FindWindow(hwnd), nullptr);
    // The log is still readable by handle after the window record is gone.
    EXPECT_EQ(MessagesOf(hwnd).back(), WM_DESTROY);
}

TEST_F(Windows, ADoubleClickIsReportedOnlyToClassesThatAskForIt) {
    // Both classes get the same scripted double click; only the third message may differ.
    const std::pair<const char*, std::vector<UINT>> cases[] = {
        {usertest::kClass, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {usertest::kClassWithoutDoubleClicks, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const auto& [className, expected] : cases) {
        HWND hwnd = MakeWindow(320, 200, className);
        Backend().DoubleClickAfter(10, hwnd, 30, 40);
        std::vector<UINT> seen;
        MSG msg{};
        // The filter spans down, up and double click and leaves out mouse moves. The count stops
        // the loop before a fifth GetMessage, which would have nothing to wait for.
        while (seen.size() < 4 && GetMessage(&msg, hwnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK) > 0) {
            seen.push_back(msg.message);
            if (msg.message != WM_LBUTTONUP) {
                EXPECT_EQ(msg.lParam, MAKELPARAM(30, 40));
            }
        }
        EXPECT_EQ(seen, expected) << className;
        DestroyWindow(hwnd);
    }
}

TEST_F(Windows, SystemMoveDragsTheWindowAndReturnsWhenTheDragEnds) {
    HWND hwnd = MakeWindow();
    RECT before = WindowRect(hwnd);
    // The low four bits of a system command are the system's own, so SC_MOVE + 2 still means move.
    // No drag is queued yet, so the window must stay put.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + 2, 0);  // a press without motion
    EXPECT_EQ(Tie(WindowRect(hwnd)), Tie(before));

    Backend().drags.push_back({40, -20, 300});
    DWORD start = GetTickCount();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + 2, 0);
    // SendMessage must not return before the drag is over, so the clock has moved by the drag's
    // full 300.
    EXPECT_EQ(GetTickCount() - start, 300u);
    RECT after = WindowRect(hwnd);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top - 20);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(Tie(ClientRect(hwnd)), Tie(RECT{0, 0, 320, 200}));
}

TEST_F(Windows, PaletteDeviceSendsThePaletteMessages) {
    Backend().paletteDevice = true;
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);  // becomes the active window
    std::array<PALETTEENTRY, 256> other{};
    other[0] = {10, 20, 30, 0};
    Backend().OtherPaletteAfter(5, other);
    MSG msg;
    // Runs one tick past the palette change scripted at 5. The loop ends only when the clock
    // equals until, so it counts on the clock not jumping over that value.
    for (DWORD until = GetTickCount() + 6; GetTickCount() != until;) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }

    std::vector<std::pair<UINT, WPARAM>> palette;
    for (const auto& m : Log()) {
        if (m.message == WM_QUERYNEWPALETTE || m.message == WM_PALETTECHANGED) palette.emplace_back(m.message, m.wParam);
    }
    // Activation asks for the window's palette first; the later change names the other program's
    // window in wParam.
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_QUERYNEWPALETTE, 0},
                                                  {WM_PALETTECHANGED, Backend().OtherProgramWindow()}};
    EXPECT_EQ(palette, expected);
    EXPECT_EQ(Backend().SurfaceOf(hwnd)->systemPalette[0].peBlue, 30);
    // The other program's handle has no record among this program's windows.
    EXPECT_EQ(platform::FindWindow(Backend().OtherProgramWindow()), nullptr);
}

// Counterpart of the test above: paletteDevice is not switched on here, so activation must bring
// no palette query.
TEST_F(Windows, AnRgbDeviceAsksForNoPalette) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    for (UINT m : MessagesOf(hwnd)) EXPECT_NE(m, WM_QUERYNEWPALETTE);
    EXPECT_EQ(GetDeviceCaps(GetDC(hwnd), RASTERCAPS) & RC_PALETTE, 0);
}

}  // namespace
