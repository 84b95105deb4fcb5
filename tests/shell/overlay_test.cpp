// The on-screen display and the seek bar: their texts and frames worked by hand, what the window
// system is asked to draw, and that none of it reaches the window's pixels or the frame buffer.
#include <cstring>

#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

struct OsdCase {
    int frames, speed, curFrame, rateShift;
    bool paused, once;
    const char* text;
};

TEST(OsdText, FrameTimesAndRate) {
    const OsdCase cases[] = {
        {384, 71, 0, 0, false, false, "1/384  0:00.00 / 0:27.26  1\u00d7"},
        {384, 71, 1, 0, true, false, "2/384  0:00.07 / 0:27.26  1\u00d7  paused"},
        {384, 71, 383, 1, false, true, "384/384  0:27.19 / 0:27.26  2\u00d7  once"},
        {384, 71, 384, -3, true, true, "1/384  0:00.00 / 0:27.26  1/8\u00d7  paused  once"},  // the ring frame
        {3, 100, 2, 3, false, false, "3/3  0:00.20 / 0:00.30  8\u00d7"},
        {1200, 100, 1000, -1, false, false, "1001/1200  1:40.00 / 2:00.00  1/2\u00d7"},
        {0, 40, 0, 0, false, false, "1/1  0:00.00 / 0:00.04  1\u00d7"},  // no frame count: one stop
    };
    for (const OsdCase& c : cases) {
        FlicPlayer player;
        player.header.frames = static_cast<std::int16_t>(c.frames);
        player.header.speed = static_cast<DWORD>(c.speed);
        player.curFrame = static_cast<std::int16_t>(c.curFrame);
        char text[96];
        OsdText(player, c.paused, c.once, c.rateShift, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(SeekBar, FrameAtEachEndAndBetween) {
    struct Case {
        RECT bar;
        int x, stops, stop;
    } cases[] = {
        {{0, 192, 320, 200}, 0, 384, 0},      {{0, 192, 320, 200}, 240, 384, 288},  // 3/4 of 384
        {{0, 192, 320, 200}, 160, 384, 192},  {{0, 192, 320, 200}, 319, 384, 382},  // floor(319/320 x 384)
        {{0, 192, 320, 200}, 320, 384, 383},  {{0, 192, 320, 200}, -5, 384, 0},
        {{0, 696, 1024, 704}, 768, 384, 288},  // full screen: 1024 wide
        {{0, 696, 1024, 704}, 1023, 384, 383}, {{100, 50, 200, 58}, 150, 3, 1},  // a bar that starts at x 100
        {{100, 50, 200, 58}, 100, 3, 0},       {{100, 50, 200, 58}, 199, 3, 2},
        {{0, 0, 50, 8}, 49, 1, 0},  // one stop
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeekBarStop(c.bar, c.x, c.stops), c.stop) << c.bar.left << ".." << c.bar.right << " x " << c.x;
}

class OverlayTest : public ShellTest {
protected:
    void TearDown() override {
        g_osdKept = g_osdChosen = g_seekBarShown = 0;
        ShellTest::TearDown();
    }
    void KeyAt(DWORD tick, int key, platform::input::KeyModifiers mods = {}) {
        backend().At(tick, [key, mods] {
            platform::input::KeyDown(g_hwndMain, key, mods);
            platform::input::KeyUp(g_hwndMain, key, mods);
        });
    }
    // The text the window's overlay holds at `tick`.
    void TextAt(DWORD tick) {
        backend().At(tick, [this] {
            texts.push_back(platform::FindWindow(g_hwndMain)->overlay.text);
            shown.push_back(ShownFrame(g_player) + 1);
        });
    }
    std::vector<std::string> texts;
    std::vector<int> shown;  // counted from 1, as the text counts
};

TEST_F(OverlayTest, ShownAWhileAfterAStepAndKeptByO) {
    WriteAnimation("anim.flc", 3, 100);
    TextAt(1050);  // just after the start: the new file shows it
    TextAt(2490);
    TextAt(2510);  // gone 1.5 s after the start
    KeyAt(2700, VK_SPACE);
    TextAt(2750);
    KeyAt(2800, VK_RIGHT);
    TextAt(2850);
    TextAt(4310);  // paused, and gone on time all the same
    KeyAt(4400, 'O');
    TextAt(4450);
    KeyAt(4500, VK_RIGHT);
    TextAt(7000);  // kept
    KeyAt(7100, 'O');
    TextAt(7150);
    std::vector<std::uint32_t> pixels;
    backend().At(7050, [&] {
        const gdi::SurfacePixels& shown = platform::FindWindow(g_hwndMain)->surface.pixels;
        pixels.assign(shown.begin(), shown.end());
    });
    CloseAt(7200);
    RunWinMain("anim.flc");
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0].substr(0, 5), "1/3  ");
    EXPECT_NE(texts[1], "");
    EXPECT_EQ(texts[2], "");
    EXPECT_NE(texts[3].find("  paused"), std::string::npos) << texts[3];
    EXPECT_EQ(texts[3].substr(0, 5), std::to_string(shown[3]) + "/3  ");
    EXPECT_EQ(shown[4], shown[3] % 3 + 1);  // Right went on by one
    EXPECT_EQ(texts[4].substr(0, 5), std::to_string(shown[4]) + "/3  ");
    EXPECT_EQ(texts[5], "");
    EXPECT_NE(texts[6], "");
    EXPECT_EQ(texts[7].substr(0, 5), std::to_string(shown[7]) + "/3  ");
    EXPECT_EQ(texts[8], "");
    EXPECT_NE(ReadIni().find("[View]\nOSD=0"), std::string::npos) << ReadIni();
    // The window's pixels are the frame's only: one colour over the whole picture.
    ASSERT_FALSE(pixels.empty());
    for (std::uint32_t p : pixels) ASSERT_EQ(p, pixels[0]);
}

}  // namespace

namespace {

class SeekBarTest : public OverlayTest {
protected:
    void MoveAt(DWORD tick, int x, int y, bool held = false) {
        backend().At(tick, [=] { platform::input::PointerMoved(g_hwndMain, x, y, held); });
    }
    void DownAt(DWORD tick, int x, int y) {
        backend().At(tick, [=] { platform::input::ButtonDown(g_hwndMain, x, y, false); });
    }
    void UpAt(DWORD tick, int x, int y) {
        backend().At(tick, [=] { platform::input::ButtonUp(g_hwndMain, x, y); });
    }
    void NoteAt(DWORD tick) {
        backend().At(tick, [this] {
            const platform::Window* w = platform::FindWindow(g_hwndMain);
            bars.push_back(w->overlay.bar);
            frames.push_back(ShownFrame(g_player));
            paused.push_back(g_paused != 0);
            places.push_back(w->rect);
        });
    }
    std::vector<RECT> bars, places;
    std::vector<int> frames;
    std::vector<bool> paused;
};

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// 8 frames of 16 x 10 in a 320 x 200 client: the picture fills it, the bar is rows 192 ... 199.
TEST_F(SeekBarTest, AClickGoesToItsFrameAndADragScrubs) {
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    WriteAnimation("anim.flc", 8, 100);
    backend().drags.push_back({50, 50, 10});  // a window drag, if one were started
    MoveAt(1100, 100, 100);
    NoteAt(1110);  // away from the bottom: no bar
    MoveAt(1200, 100, 170);
    NoteAt(1210);  // within 40 px of it
    DownAt(1300, 240, 196);  // 3/4 of the way
    NoteAt(1310);
    UpAt(1320, 240, 196);
    NoteAt(1330);  // playing on
    DownAt(2000, 0, 199);
    MoveAt(2010, 160, 199, true);
    NoteAt(2020);
    MoveAt(2030, 500, 199, true);  // past the end, still held
    NoteAt(2040);
    UpAt(2050, 500, 199);
    NoteAt(2060);
    CloseAt(2400);
    RunWinMain("anim.flc");
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_TRUE(Empty(bars[0]));
    EXPECT_EQ(std::tie(bars[1].left, bars[1].top, bars[1].right, bars[1].bottom), std::make_tuple(0, 192, 320, 200));
    EXPECT_EQ(frames[2], 6);  // floor(3/4 x 8)
    EXPECT_TRUE(paused[2]);
    EXPECT_FALSE(paused[3]);  // released: playing on
    EXPECT_EQ(frames[4], 4);  // half way, scrubbing
    EXPECT_TRUE(paused[4]);
    EXPECT_EQ(frames[5], 7);  // past the end: the last frame
    EXPECT_FALSE(paused[6]);
    // No window drag on the bar.
    EXPECT_EQ(places[6].left, places[0].left);
    EXPECT_EQ(backend().drags.size(), 1u);
}

}  // namespace

namespace {

// Full screen: 1024 x 768, the picture 1024 x 640 from row 64, its bar rows 696 ... 703.
TEST_F(SeekBarTest, InFullScreen) {
    WriteAnimation("anim.flc", 8, 100);
    KeyAt(1100, VK_F1 + 10);
    MoveAt(1200, 500, 740);
    NoteAt(1210);
    DownAt(1300, 768, 700);
    UpAt(1300, 768, 700);
    NoteAt(1310);
    POINT textAt{};
    backend().At(1320, [&] { textAt = platform::FindWindow(g_hwndMain)->overlay.textAt; });
    KeyAt(1400, VK_F1 + 10);
    CloseAt(1500);
    RunWinMain("anim.flc");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(std::tie(bars[0].left, bars[0].top, bars[0].right, bars[0].bottom), std::make_tuple(0, 696, 1024, 704));
    EXPECT_EQ(frames[1], 6);
    EXPECT_EQ(std::tie(textAt.x, textAt.y), std::make_tuple(8, 72));  // over the picture, not the band
}

}  // namespace
