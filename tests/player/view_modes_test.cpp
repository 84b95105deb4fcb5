// The view modes: Integer Fit, the picture's size in full screen, and window sizes within the
// work area, with and without Correct Aspect.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tests/support/test_window.h"

namespace {

// RECT holds 16-bit fields here, and brace initialisation refuses to narrow an int, so each side
// is cast. Sides must stay within -32768 to 32767; the largest used in this file is 2000.
RECT Rect(int left, int top, int right, int bottom) {
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
            static_cast<std::int16_t>(bottom)};
}

// Worked apart from the code: the picture at k times, its height floor(fh k num / den).
int HeightAt(int k, int fh, PixelAspect a) { return static_cast<int>(std::int64_t{fh} * k * a.num / a.den); }

// The view modes are globals that PlacePicture reads, so each test sets the ones it needs and
// TearDown zeroes all four. Without that, a mode left on would change the placement in the next
// test.
class ViewModes : public ::testing::Test {
protected:
    void TearDown() override {
        g_integerFit = g_correctAspect = g_pictureHalves = g_windowHalves = 0;
    }
};

TEST_F(ViewModes, IntegerFitTakesTheLargestWholeMultipleCentred) {
    g_integerFit = 1;
    struct Case {
        const char* what;
        int fw, fh, cw, ch, num, den;
        RECT want;
    };
    // In the first case 700 / 320 and 500 / 200 both allow 2, giving 640 x 400 with margins of 60
    // / 2 = 30 and 100 / 2 = 50. An odd spare pixel goes to the right or bottom: 959 - 640 = 319
    // gives a left margin of 159. Below 1x the width is the widest whose truncated height fits:
    // 200 x 161 / 320 is 100, while 162 would give 101.
    const Case cases[] = {
        {"700 x 500: twice 320 x 200, centred", 320, 200, 700, 500, 1, 1, Rect(30, 50, 670, 450)},
        {"exactly three times", 320, 200, 960, 600, 1, 1, Rect(0, 0, 960, 600)},
        {"one pixel short of three times", 320, 200, 959, 600, 1, 1, Rect(159, 100, 799, 500)},
        {"the height decides", 320, 200, 2000, 401, 1, 1, Rect(680, 0, 1320, 400)},
        {"4:3 at twice: 640 x 480", 320, 200, 700, 500, 6, 5, Rect(30, 10, 670, 490)},
        {"4:3 three times needs 720 rows", 320, 200, 960, 719, 6, 5, Rect(160, 119, 800, 599)},
        {"below 1x it fits as Fit does: 161 wide", 320, 200, 200, 100, 1, 1, Rect(19, 0, 180, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT got = PlacePicture(Rect(0, 0, c.cw, c.ch), c.fw, c.fh, {c.num, c.den}, false);
        EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom),
                  std::tie(c.want.left, c.want.top, c.want.right, c.want.bottom));
    }
}

TEST_F(ViewModes, IntegerFitAtManyClientSizes) {
    g_integerFit = 1;
    for (PixelAspect a : {PixelAspect{1, 1}, PixelAspect{6, 5}, PixelAspect{3, 2}})
        for (int fw : {1, 7, 128, 320})
            for (int fh : {1, 5, 128, 200})
                for (int cw = 1; cw < 1400; cw += 37)
                    for (int ch = 1; ch < 1100; ch += 41) {
                        SCOPED_TRACE(testing::Message() << fw << "x" << fh << " " << a.num << ":" << a.den << " in "
                                                        << cw << "x" << ch);
                        // The width sets the first candidate and the height can only lower it. For
                        // 128 x 128 at 3:2 in 260 x 247, k starts at 2, but 384 rows are too many,
                        // so k = 1 with 192 rows, placed at left 66 and top 27. A k of 0 means not
                        // even 1x fits.
                        int k = cw / fw;
                        while (k >= 1 && HeightAt(k, fh, a) > ch) --k;
                        RECT client = Rect(0, 0, cw, ch);
                        RECT got = PlacePicture(client, fw, fh, a, false);
                        RECT fit = FitPicture(client, fw, fh, a);
                        if (k < 1) {
                            ASSERT_EQ(std::tie(got.left, got.top, got.right, got.bottom),
                                      std::tie(fit.left, fit.top, fit.right, fit.bottom));
                            continue;
                        }
                        // ASSERT leaves the test at the first mismatch; with some 49,000
                        // combinations, EXPECT could flood the log.
                        ASSERT_EQ(got.right - got.left, k * fw);
                        ASSERT_EQ(got.bottom - got.top, HeightAt(k, fh, a));
                        ASSERT_EQ(got.left, (cw - k * fw) / 2);
                        ASSERT_EQ(got.top, (ch - HeightAt(k, fh, a)) / 2);
                    }
}

TEST_F(ViewModes, PictureSizeInFullScreenWhenItFits) {
    // The size is counted in halves, so 4 / 2 = 2x: 640 x 400, centred at (1024 - 640) / 2 = 192
    // and (768 - 400) / 2 = 184.
    g_pictureHalves = 4;  // 2x
    RECT got = PlacePicture(Rect(0, 0, 1024, 768), 320, 200, {}, true);
    EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom), std::make_tuple(192, 184, 832, 584));
    got = PlacePicture(Rect(0, 0, 1024, 768), 320, 200, {}, false);  // only in full screen
    EXPECT_EQ(got.right - got.left, 1024);
    g_pictureHalves = 1;  // 0.5x
    // Half of 320 x 200 is 160 x 100, and 6:5 pixels make the height 120, hence 432 to 592 and 324
    // to 444.
    got = PlacePicture(Rect(0, 0, 1024, 768), 320, 200, {6, 5}, true);
    EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom), std::make_tuple(432, 324, 592, 444));
    g_pictureHalves = 6;  // 3x does not fit 1024 x 768 at 4:3 (960 x 720 does, just)
    // 3x needs 720 rows and only 700 are there; the result must then be the plain fit, not the
    // next smaller multiple.
    got = PlacePicture(Rect(0, 0, 1024, 700), 320, 200, {6, 5}, true);
    RECT fit = FitPicture(Rect(0, 0, 1024, 700), 320, 200, {6, 5});
    EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom), std::tie(fit.left, fit.top, fit.right, fit.bottom));
}

// Nothing here reacts to a size change, so the tests call WindowScaleFollows themselves.
LRESULT CALLBACK SizeWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Adds a real window on the shared headless backend. The work area is put back in TearDown because
// a test may shrink it, and the base TearDown has to be called by name since this one overrides
// it.
class WindowSizes : public ViewModes {
protected:
    void SetUp() override { backend().Reset(); }
    void TearDown() override {
        if (hwnd != 0) DestroyWindow(hwnd);
        backend().metrics.workArea = {0, 0, 1024, 768};
        backend().Reset();
        ViewModes::TearDown();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }
    // Takes the outer size, frame included. Call it once per test: hwnd keeps one window, and only
    // that one is destroyed.
    void Make(int x, int y, int width, int height) {
        hwnd = test::MakeTestWindow("WindowSizes", SizeWndProc, width, height);
        MoveWindow(hwnd, x, y, width, height, TRUE);
    }
    // A client rectangle starts at 0, 0, so right and bottom are its width and height; Window() is
    // in screen coordinates.
    RECT Client() const {
        RECT r;
        GetClientRect(hwnd, &r);
        return r;
    }
    RECT Window() const {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
    HWND hwnd = 0;
};

TEST_F(WindowSizes, ClientBecomesTheMultipleAsFarAsTheWorkAreaAllows) {
    backend().metrics.workArea = {0, 0, 800, 600};
    Make(50, 40, 400, 300);
    struct Case {
        const char* what;
        int halves, num, den, cw, ch;
    };
    // The same window goes through the cases in turn, each starting from the size the last one
    // left. A width of -1 marks the case with no exact size, checked by bounds instead.
    const Case cases[] = {
        {"1x", 2, 1, 1, 320, 200},         {"2x", 4, 1, 1, 640, 400},
        {"0.5x", 1, 1, 1, 160, 100},       {"1x at 4:3", 2, 6, 5, 320, 240},
        {"2x at 4:3 fits just", 4, 6, 5, 640, 480},
        // 960 x 600 cannot: the largest picture the work area holds, at its shape.
        {"3x: the work area", 6, 1, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SizeWindowToPicture(hwnd, 320, 200, {c.num, c.den}, c.halves);
        RECT client = Client(), window = Window();
        if (c.cw > 0) {
            EXPECT_EQ(client.right, c.cw);
            EXPECT_EQ(client.bottom, c.ch);
        } else {
            EXPECT_LE(window.right - window.left, 800);
            EXPECT_LE(window.bottom - window.top, 600);
            // The client keeps the picture's shape, so no bars appear; being wider than 640 shows
            // that it did not drop back to 2x.
            EXPECT_EQ(client.bottom, PictureHeight(client.right, 320, 200));
            EXPECT_GT(client.right, 640);
        }
        // The window starts at x = 50, which leaves 750 columns to the right edge, so a wider one
        // must also move to stay inside.
        EXPECT_GE(window.left, 0);
        EXPECT_GE(window.top, 0);
        EXPECT_LE(window.right, 800);
        EXPECT_LE(window.bottom, 600);
    }
}

TEST_F(WindowSizes, AResizeByTheUserEndsTheWindowSize) {
    Make(10, 10, 400, 300);
    g_windowHalves = 2;
    SizeWindowToPicture(hwnd, 320, 200, {}, g_windowHalves);
    WindowScaleFollows(hwnd);
    EXPECT_EQ(g_windowHalves, 2);  // its own size
    RECT w = Window();
    // Only the width changes, by 30, with position and height kept: one differing side is enough
    // to clear the mode to 0.
    MoveWindow(hwnd, w.left, w.top, w.right - w.left + 30, w.bottom - w.top, TRUE);
    WindowScaleFollows(hwnd);
    EXPECT_EQ(g_windowHalves, 0);
}

}  // namespace
