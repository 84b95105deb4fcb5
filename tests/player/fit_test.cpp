// The picture fitted into the client area, and the window fitted to the picture at start.
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tests/support/test_window.h"
#include "tools/flicgen/flic_writer.h"

namespace {

// Narrows each edge to the 16 bits a RECT field holds here. The casts are needed because brace
// initialisation rejects an int that might not fit, so the values passed must lie within the
// std::int16_t range.
RECT Rect(int left, int top, int right, int bottom) {
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
            static_cast<std::int16_t>(bottom)};
}

struct FitCase {
    const char* what;
    int flicWidth, flicHeight, clientWidth, clientHeight;
    RECT want;
};

// The expected rectangles follow from the picture's height being truncated. At 320 x 200, a width
// of 641 gives 641 * 200 / 320 = 400.6, so 400 rows: that fits a client 400 high without losing a
// column. In a client 403 high, 3 rows are left over, 1 above and 2 below.
TEST(FitPicture, LargestUniformScaleCentred) {
    const FitCase cases[] = {
        {"the animation's shape fills the client as before", 320, 200, 640, 400, Rect(0, 0, 640, 400)},
        {"a taller client: bands above and below", 320, 200, 640, 480, Rect(0, 40, 640, 440)},
        {"a square picture in a wide client", 128, 128, 900, 300, Rect(300, 0, 600, 300)},
        {"the default client and a square picture", 128, 128, 320, 200, Rect(60, 0, 260, 200)},
        {"a truncated height that just fits keeps the full width", 320, 200, 641, 400, Rect(0, 0, 641, 400)},
        {"odd band widths put the extra pixel after the picture", 320, 200, 641, 403, Rect(0, 1, 641, 401)},
        {"an empty client is left as it is", 320, 200, 0, 0, Rect(0, 0, 0, 0)},
        {"an animation too thin for one column takes the client", 1, 30000, 10, 10, Rect(0, 0, 10, 10)},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT got = FitPicture(Rect(0, 0, c.clientWidth, c.clientHeight), c.flicWidth, c.flicHeight);
        // RECT is compared through tuples of references to its fields, so one check covers all
        // four edges.
        EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom),
                  std::tie(c.want.left, c.want.top, c.want.right, c.want.bottom));
    }
}

// Whatever the sizes, the picture lies inside the client, is exactly as tall as Attach makes it
// and could not be one column wider.
TEST(FitPicture, FitsAndIsMaximal) {
    for (int fw : {1, 3, 128, 320, 641})
        for (int fh : {1, 7, 128, 200, 480})
            for (int cw : {1, 99, 320, 1001})
                for (int ch : {1, 50, 200, 767}) {
                    RECT r = FitPicture(Rect(0, 0, cw, ch), fw, fh);
                    int w = r.right - r.left, h = r.bottom - r.top;
                    SCOPED_TRACE(testing::Message() << fw << "x" << fh << " in " << cw << "x" << ch);
                    // A rectangle equal to the client can mean a perfect fit or the fallback for a
                    // picture too thin to fit. The height needed at full width tells them apart,
                    // and the fallback is left out because the checks below do not hold for it.
                    if (w == cw && h == ch && PictureHeight(cw, fw, fh) > ch) continue;  // nothing fits
                    ASSERT_GE(r.left, 0);
                    ASSERT_GE(r.top, 0);
                    ASSERT_LE(r.right, cw);
                    ASSERT_LE(r.bottom, ch);
                    ASSERT_EQ(h, PictureHeight(w, fw, fh));
                    // Either the client's width is used up, or one more column would make the
                    // picture taller than the client.
                    ASSERT_TRUE(w == cw || PictureHeight(w + 1, fw, fh) > ch);
                    // Bands on opposite sides may differ by the one pixel that an odd remainder
                    // leaves over.
                    ASSERT_LE(std::abs((r.left - 0) - (cw - r.right)), 1);
                    ASSERT_LE(std::abs((r.top - 0) - (ch - r.bottom)), 1);
                }
}

// Every message gets default handling, so a size change does not refit the picture by itself: the
// tests call PlayFlic or FitRetainedFrame for that.
LRESULT CALLBACK FitWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Plays a 128 x 128 animation and keeps the window's rectangle from before and after. As the
// picture is square, a client that fits it exactly has equal width and height, whatever the
// borders take.
class FitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend().Reset();
        backend().SetTickCount(1000);
        path = test::FlicBuilder(0xAF12, 128, 128, 100).Add(test::Frame{{test::Chunk{BLACK, {}}}}).Write("square.flc");
    }
    void TearDown() override {
        if (hwnd != 0) DestroyWindow(hwnd);
        // PlayFlic leaves its last frame in this global block. It is freed and the handle cleared
        // so that the next test starts without one.
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        backend().metrics.workArea = {0, 0, 1024, 768};
        backend().Reset();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }
    // Plays the square animation for a moment in a window made at x, y, width, height.
    void PlayIn(int x, int y, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW) {
        hwnd = test::MakeTestWindow("FitWindowTest", FitWndProc, width, height);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        MoveWindow(hwnd, x, y, width, height, TRUE);
        // Measured after the style and position are set, so a difference from the later rectangle
        // comes from playback alone.
        GetWindowRect(hwnd, &before);
        // The stop has to be scheduled first, because PlayFlic returns when playback ends. Tick
        // 1050 falls halfway through the 100 ms of the frame shown at 1000.
        backend().At(1050, [] { g_stopRequest = 1; });
        g_stopRequest = g_paused = 0;
        PlayFlic(hwnd, path.c_str());
        GetWindowRect(hwnd, &after);
        GetClientRect(hwnd, &client);
    }
    std::string path;
    HWND hwnd = 0;
    RECT before{}, after{}, client{};
};

TEST_F(FitWindowTest, ANormalWindowTakesThePicturesHeight) {
    PlayIn(100, 90, 420, 480);
    EXPECT_EQ(after.left, 100);
    EXPECT_EQ(after.top, 90);
    EXPECT_EQ(after.right - after.left, 420);  // the width stays
    EXPECT_EQ(client.bottom, client.right);  // a square picture: as tall as wide
    EXPECT_EQ(g_player.destRect.top, 0);
    EXPECT_EQ(g_player.bufWidth, client.right);
}

// With its top at 300, a window about as tall as its 420 width would end well below 500. It still
// fits the work area's height, so moving up is enough and the width stays.
TEST_F(FitWindowTest, AWindowRunningPastTheWorkAreaMovesUp) {
    backend().metrics.workArea = {0, 0, 1024, 500};
    PlayIn(100, 300, 420, 200);
    EXPECT_EQ(after.bottom, 500);
    EXPECT_EQ(after.right - after.left, 420);
    EXPECT_EQ(client.bottom, client.right);
}

// Here even a window moved to the top has at most 400 rows, less than a square picture at the full
// width needs. The width therefore has to shrink along with the height.
TEST_F(FitWindowTest, AWindowTheWorkAreaCannotHoldMovesUpThenShrinks) {
    backend().metrics.workArea = {0, 0, 1024, 400};
    PlayIn(100, 300, 420, 200);  // as tall as wide would end below the work area
    EXPECT_EQ(after.top, 0);
    EXPECT_EQ(after.bottom, 400);
    EXPECT_EQ(client.bottom, client.right);  // narrower, and the whole picture shows
    EXPECT_LT(after.right - after.left, 420);
    EXPECT_EQ(g_player.bufHeight, client.bottom);
}

TEST_F(FitWindowTest, ACaptionlessWindowKeepsItsSizeAndLetterboxes) {
    PlayIn(100, 90, 420, 200, WS_POPUP | WS_BORDER);
    EXPECT_EQ(std::tie(after.left, after.top, after.right, after.bottom),
              std::tie(before.left, before.top, before.right, before.bottom));
    EXPECT_EQ(g_player.bufHeight, client.bottom);
    // The square picture takes the client's full height, and the columns left over are split into
    // bands at its sides.
    EXPECT_EQ(g_player.destRect.left, (client.right - g_player.bufWidth) / 2);
}

// After playback the retained frame is brought to each new client size as playback would have
// drawn it there: the same block, byte for byte, as a playback at that size leaves.
class RetainedFrameTest : public FitWindowTest {
protected:
    void SetUp() override {
        FitWindowTest::SetUp();
        flicgen::FlicOptions options;
        options.width = 48;
        options.height = 30;
        options.frames = 6;
        options.speed = 10;
        path = test::WriteTemp("retained.flc", flicgen::GenerateFlic(options).file);
        hwnd = test::MakeTestWindow("RetainedFrameTest", FitWndProc, 200, 200);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));  // keeps its size
        // Playback ends by itself after the last frame, so no stop is scheduled and every playback
        // retains the same animation frame.
        g_playOnce = 1;
    }
    void TearDown() override {
        g_playOnce = 0;
        FitWindowTest::TearDown();
    }
    // Adds what the borders take, found as the outer size less the client size. If a window 200
    // wide has a client 192 wide, asking for 61 gives 61 + 200 - 192 = 69.
    void SizeClient(int width, int height) {
        RECT w, c;
        GetWindowRect(hwnd, &w);
        GetClientRect(hwnd, &c);
        MoveWindow(hwnd, 0, 0, width + (w.right - w.left) - c.right, height + (w.bottom - w.top) - c.bottom, TRUE);
    }
    // Copies the header, the colour table and the pixel rows with their padding. A picture 61 wide
    // and 38 high has rows of 61 + 3 = 64 bytes, so 2432 bytes of pixels. A retained frame must
    // exist, and it is unlocked again before returning.
    static std::vector<BYTE> Block() {
        auto* p = static_cast<const BYTE*>(GlobalLock(g_hFrameDib));
        const BITMAPINFOHEADER& h = reinterpret_cast<const BITMAPINFO*>(p)->bmiHeader;
        std::vector<BYTE> bytes(p, p + kDibPixelOffset + (h.biWidth + RowPad(h.biWidth)) * h.biHeight);
        GlobalUnlock(g_hFrameDib);
        return bytes;
    }
    std::vector<BYTE> PlayedAt(int width, int height) {
        SizeClient(width, height);
        g_stopRequest = g_paused = 0;
        PlayFlic(hwnd, path.c_str());
        return Block();
    }
};

TEST_F(RetainedFrameTest, FollowsTheClientAsPlaybackWouldDrawIt) {
    struct Step {
        int width, height;
        RECT dest;
    };
    // Wider and narrower, a width whose scale is not whole, bands beside and below.
    const Step steps[] = {{61, 200, Rect(0, 81, 61, 119)},   {200, 125, Rect(0, 0, 200, 125)},
                          {48, 30, Rect(0, 0, 48, 30)},      {400, 100, Rect(119, 0, 280, 100)},
                          {133, 133, Rect(0, 25, 133, 108)}, {133, 300, Rect(0, 108, 133, 191)}};
    std::vector<std::vector<BYTE>> played;
    for (const Step& s : steps) played.push_back(PlayedAt(s.width, s.height));
    // The reference blocks are all taken before this playback, whose frame the loop then refits.
    // Each step starts from the result of the one before, so errors that build up would show too.
    PlayedAt(96, 60);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        SizeClient(s.width, s.height);
        FitRetainedFrame(hwnd);
        EXPECT_EQ(std::tie(g_player.destRect.left, g_player.destRect.top, g_player.destRect.right, g_player.destRect.bottom),
                  std::tie(s.dest.left, s.dest.top, s.dest.right, s.dest.bottom));
        // Compared inside EXPECT_TRUE, so a mismatch does not print the blocks' bytes.
        EXPECT_TRUE(Block() == played[i]);
    }
}

// Kept at less than 1:1, the frame lacks animation pixels: growing the window again decodes it
// anew rather than enlarging what it kept.
TEST_F(RetainedFrameTest, GrowingAfterAShrunkPlaybackDecodesTheFrameAgain) {
    std::vector<BYTE> large = PlayedAt(133, 133);
    // At 17 columns the picture is 17 * 30 / 48 = 10 rows high, far fewer pixels than the
    // animation's 48 x 30. This playback's frame replaces the larger one as the retained frame.
    std::vector<BYTE> small = PlayedAt(17, 200);
    SizeClient(133, 133);
    FitRetainedFrame(hwnd);
    EXPECT_TRUE(Block() == large);
    SizeClient(17, 200);
    FitRetainedFrame(hwnd);
    EXPECT_TRUE(Block() == small);
}

// A file that fails to open afterwards leaves the retained frame and its animation's shape.
TEST_F(RetainedFrameTest, ALaterFileThatFailsToOpenChangesNothing) {
    std::vector<BYTE> wide = PlayedAt(200, 125);
    PlayedAt(96, 60);
    // As long as a FLIC header, but with 0x7F in every byte, so its type field names no FLIC
    // format.
    std::string bad = test::WriteTemp("bad.flc", test::Bytes(128, 0x7F));
    g_stopRequest = 0;
    PlayFlic(hwnd, bad.c_str());
    SizeClient(200, 125);
    // The refit has to use the 48 x 30 shape of the earlier animation: 200 columns then give 125
    // rows, as in the first playback.
    FitRetainedFrame(hwnd);
    EXPECT_TRUE(Block() == wide);
}

}  // namespace
