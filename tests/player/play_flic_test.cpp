// The playback loop on the headless backend's virtual clock: which frame is shown at which tick.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "flic/diagnostics.h"
#include "platform/gdi/device_surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/kernel/kernel_testing.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tests/support/shown_frame.h"
#include "tests/support/test_window.h"
#include "tools/flicgen/chunk_encoders.h"

namespace {

using test::Chunk;
using test::FlicBuilder;
using test::Frame;

using test::Shown;

int g_userMessages = 0;
int g_stopAfterUserMessages = -1;

LRESULT CALLBACK TestWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 100 && ++g_userMessages == g_stopAfterUserMessages) g_stopRequest = 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class PlayFlicTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend().Reset();
        backend().SetTickCount(1000);
        hwnd = test::MakeTestWindow("PlayFlicTest", TestWndProc, 400, 300);
        ASSERT_NE(hwnd, 0);
        g_stopRequest = g_paused = 0;
        g_userMessages = 0;
        g_stopAfterUserMessages = -1;
        SetChunkTap(&PlayFlicTest::Record, this);
    }
    void TearDown() override {
        SetChunkTap(nullptr, nullptr);
        kernel_testing::ClearAllocationFailures();
        DestroyWindow(hwnd);
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        backend().Reset();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }
    static void Record(void* self, WORD, std::size_t) {
        static_cast<PlayFlicTest*>(self)->shown.push_back({g_player.curFrame, GetTickCount()});
    }
    // frames + 1 frames (the last is the ring frame), each one BLACK chunk.
    std::string File(int frames, DWORD speedMs) {
        FlicBuilder b(0xAF12, 16, 10, speedMs);
        for (int i = 0; i <= frames; ++i) b.Add(Frame{{Chunk{BLACK, {}}}});
        b.Frames(frames);
        return b.Write("play.flc");
    }
    void StopAt(DWORD tick) {
        backend().At(tick, [] { g_stopRequest = 1; });
    }

    HWND hwnd = 0;
    std::vector<Shown> shown;
};

TEST_F(PlayFlicTest, PassesShowTheRingFrameAndReturnToFrameOne) {
    std::string path = File(3, 100);
    StopAt(1750);
    PlayFlic(hwnd, path.c_str());
    const std::vector<Shown> expected = {
        {0, 1000}, {1, 1100}, {2, 1200}, {3, 1200},  // first pass: the ring frame at once after 2
        {1, 1300}, {2, 1400}, {3, 1500},             // one period later frame 1, then 2 and 3
        {1, 1600}, {2, 1700}, {3, 1800},             // the read past the ring frame shows nothing
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(GetTickCount(), 1900u);  // the wait after the last frame still runs out
    EXPECT_EQ(g_player.hFile, 0);
    EXPECT_EQ(g_player.lpbmi, nullptr);
    ASSERT_NE(g_hFrameDib, 0);
    EXPECT_NE(GlobalLock(g_hFrameDib), nullptr);  // kept, and unlocked so it can be locked again
    GlobalUnlock(g_hFrameDib);
}

TEST_F(PlayFlicTest, FrameCountsZeroAndOneAlternateReadAndSeek) {
    for (int frames : {0, 1}) {
        shown.clear();
        std::string path = File(frames, 100);
        backend().SetTickCount(1000);
        StopAt(1250);
        PlayFlic(hwnd, path.c_str());
        // One frame: frame 0, the ring frame at once, then every period frame 1 again by seeking
        // (the read after it finds nothing). No frame: only frame 0 ever shows.
        std::vector<Shown> expected = {{0, 1000}, {1, 1000}, {1, 1100}, {1, 1200}};
        if (frames == 0) expected = {{0, 1000}};
        EXPECT_EQ(shown, expected) << frames << " frames";
        g_stopRequest = 0;
    }
}

TEST_F(PlayFlicTest, PeriodZeroStillDispatchesOneMessagePerFrame) {
    // 1 ms at 8 times the speed: no wait at all (a header speed of 0 means 5/70 s).
    std::string path = File(3, 1);
    for (int i = 0; i < 10; ++i) PostMessage(hwnd, WM_USER + 100, 0, 0);
    g_stopAfterUserMessages = 4;
    g_rateShift = 3;
    PlayFlic(hwnd, path.c_str());
    g_rateShift = 0;
    // Frames 1 and 2 each dispatch one message, the wait after the ring frame a third; the
    // fourth, after frame 2 of the second pass, stops it, and the last wait takes a fifth.
    std::vector<int> frames;
    for (const Shown& s : shown) frames.push_back(s.frame);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 1, 2}));
    EXPECT_EQ(g_userMessages, 5);
    for (const Shown& s : shown) EXPECT_EQ(s.tick, 1000u);
}

TEST_F(PlayFlicTest, PauseHoldsTheFrameAndResumeEndsTheWaitAtOnce) {
    std::string path = File(3, 100);
    backend().At(1150, [] { g_paused = 1; });
    backend().At(2000, [] { g_paused = 0; });
    StopAt(2010);
    PlayFlic(hwnd, path.c_str());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1], (Shown{1, 1100}));
    EXPECT_EQ(shown[2], (Shown{2, 2000}));  // its deadline (1200) passed while paused
}

TEST_F(PlayFlicTest, StopWhilePausedEndsWithoutAResume) {
    std::string path = File(3, 100);
    backend().At(1150, [] { g_paused = 1; });
    // What the Stop command does.
    backend().At(1500, [] {
        g_stopRequest = 1;
        g_paused = 0;
    });
    PlayFlic(hwnd, path.c_str());
    EXPECT_EQ(shown, (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1500}}));
    EXPECT_EQ(GetTickCount(), 1600u);
}

TEST_F(PlayFlicTest, WaitsSleepUntilTheirDeadlineAndNotAtAllWhilePaused) {
    std::string path = File(3, 100);
    std::uint64_t start = backend().WakeUps(), atPause = 0, atResume = 0;
    backend().At(1150, [&] { g_paused = 1, atPause = backend().WakeUps(); });
    backend().At(11150, [&] { g_paused = 0, atResume = backend().WakeUps(); });
    StopAt(11160);
    PlayFlic(hwnd, path.c_str());
    EXPECT_EQ(shown, (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 11150}, {3, 11150}}));
    // Ten seconds paused: the on-screen display going away 1.5 s after the start, and the
    // wake-up that ends the pause.
    EXPECT_EQ(atResume - atPause, 2u);
    // Frame 1's wait; the pause, the display and the resume; the wait after the ring frame,
    // woken by the stop and running to its deadline.
    EXPECT_EQ(backend().WakeUps() - start, 6u);
    EXPECT_EQ(GetTickCount(), 11250u);
}

TEST_F(PlayFlicTest, AFrameThatChangesNothingKeepsTheNextOneOnTime) {
    // Frame 0 draws; the others are deltas of no lines, which draw nothing.
    FlicBuilder b(0xAF12, 16, 10, 100);
    b.Add(Frame{{Chunk{BLACK, {}}}});
    for (int i = 1; i <= 3; ++i) b.Add(Frame{{Chunk{DELTA_FLC, {0, 0}}}});
    std::string path = b.Frames(3).Write("still.flc");
    StopAt(1350);
    PlayFlic(hwnd, path.c_str());
    EXPECT_EQ(shown, (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}, {3, 1200}, {1, 1300}, {2, 1400}}));
}

// Frames carrying their own delay stay that long, the others the header's 100 ms, and a rate
// divides both. Delays: frame 0 none, 1 30 ms, 2 250 ms, the ring frame 40 ms.
TEST_F(PlayFlicTest, FramesWithTheirOwnDelayStayThatLongAtEveryRate) {
    FlicBuilder b(0xAF12, 16, 10, 100);
    for (WORD delay : {0, 30, 250, 40}) {
        Frame frame{{Chunk{BLACK, {}}}};
        frame.delay = delay;
        b.Add(frame);
    }
    std::string path = b.Frames(3).Write("delays.flc");
    struct Case {
        int rateShift;
        DWORD stop;
        std::vector<Shown> expected;
    } cases[] = {
        {0, 1460, {{0, 1000}, {1, 1100}, {2, 1130}, {3, 1130}, {1, 1170}, {2, 1200}, {3, 1450}}},
        {1, 1230, {{0, 1000}, {1, 1050}, {2, 1065}, {3, 1065}, {1, 1085}, {2, 1100}, {3, 1225}}},
        {-1, 2000, {{0, 1000}, {1, 1200}, {2, 1260}, {3, 1260}, {1, 1340}, {2, 1400}, {3, 1900}, {1, 1980}, {2, 2040}}},
    };
    for (const Case& c : cases) {
        shown.clear();
        g_stopRequest = 0;
        backend().SetTickCount(1000);
        g_rateShift = c.rateShift;
        StopAt(c.stop);
        PlayFlic(hwnd, path.c_str());
        g_rateShift = 0;
        EXPECT_EQ(shown, c.expected) << "rate shift " << c.rateShift;
    }
}

TEST_F(PlayFlicTest, PausedWithNothingLeftInTheScriptStopsTheRunInsteadOfHanging) {
    std::string path = File(3, 100);
    backend().At(1150, [] { g_paused = 1; });
    EXPECT_DEATH(PlayFlic(hwnd, path.c_str()), "kept waiting for input that could never come");
}

// The clock wraps at 2^32 ms: a deadline past the wrap is still a period away, and the longest
// period (4294967295 ms in the header) neither wraps into the past nor keeps a stop waiting.
TEST_F(PlayFlicTest, DeadlinesHoldAcrossTheWrapAndTheLongestPeriodWaits) {
    const DWORD nearWrap = 0xFFFFFFFFu - 50;
    struct Case {
        DWORD start, speed, stop;
        std::vector<Shown> expected;
        DWORD endsBy;
    } cases[] = {
        {nearWrap, 100, nearWrap + 250, {{0, nearWrap}, {1, nearWrap + 100}, {2, nearWrap + 200}, {3, nearWrap + 200}}, nearWrap + 300},
        // At most one more frame once a stop is asked for, as with any period.
        {1000, 0xFFFFFFFFu, 61000, {{0, 1000}, {1, 61000}}, 62000},
    };
    for (const Case& c : cases) {
        shown.clear();
        g_stopRequest = 0;
        backend().SetTickCount(c.start);
        std::string path = File(3, c.speed);
        StopAt(c.stop);
        PlayFlic(hwnd, path.c_str());
        EXPECT_EQ(shown, c.expected) << c.speed;
        EXPECT_LE(static_cast<LONG>(GetTickCount() - c.endsBy), 0) << c.speed << ": the stop waited";
    }
}

TEST_F(PlayFlicTest, AnUnopenableFileIsRefusedSilently) {
    PlayFlic(hwnd, "/nonexistent/anim.flc");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(backend().messageBoxes.empty());
    EXPECT_EQ(g_hFrameDib, 0);
}

TEST_F(PlayFlicTest, AttachFailureSaysNotEnoughMemory) {
    std::string path = File(3, 100);
    // The chunk buffer is not needed before Attach fails: its first global allocation is the
    // frame buffer block.
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 0, 1);
    PlayFlic(hwnd, path.c_str());
    ASSERT_EQ(backend().messageBoxes.size(), 1u);
    EXPECT_EQ(backend().messageBoxes[0].text, "Not Enough Memory");
    EXPECT_EQ(backend().messageBoxes[0].caption, "** Error **");
    EXPECT_EQ(backend().messageBoxes[0].flags, MB_ICONSTOP);
    EXPECT_EQ(backend().messageBoxes[0].owner, hwnd);
    EXPECT_EQ(g_hFrameDib, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(g_player.hFile, 0);
    EXPECT_EQ(g_player.lpbmi, nullptr);
    EXPECT_EQ(g_stopRequest, 1);
}

// ---- The picture follows the window's width

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Picture& p) { return out << p.width << "x" << p.height; }

struct Snapshot {
    std::int16_t frame = 0;  // curFrame when it was taken
    Picture window;  // the window's surface
    Picture whole;  // the frame buffer drawn whole on a surface of the same size
};

struct Resize {
    DWORD tick;
    int width, height;  // the window's outer size
};

// What one playback showed: the surface at chosen ticks and every frame the frame tap was told of.
struct PlayRecord {
    std::map<DWORD, Snapshot> snapshots;
    std::vector<Shown> taps;
    int draws = 0;  // SetDIBitsToDevice calls on a device context, the snapshots' own included
    HPALETTE oldPalette = 0;  // what the player would put back into the device context
};

std::vector<int> FramesOf(const std::vector<Shown>& taps) {
    std::vector<int> frames;
    for (const Shown& s : taps) frames.push_back(s.frame);
    return frames;
}

// Six frames and the ring frame, 64 x 40: frame 0 in full, every later frame a delta. A block
// moves over a ramp; frame 3 gives index 250 a colour of its own and puts a second block of it
// on the picture, so the frames after it are right only when its palette chunk was applied.
// Colours change only where a frame draws, so no surface keeps colours of an older palette.
std::string DeltaAnimation(flicgen::FlicVariant variant) {
    constexpr int kWidth = 64, kHeight = 40, kFrames = 6;
    bool fli = variant == flicgen::FlicVariant::Fli;
    int top = fli ? 63 : 255;
    flicgen::ChunkType paletteType = fli ? flicgen::ChunkType::Color64 : flicgen::ChunkType::Color256;
    auto picture = [](int k) {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = static_cast<std::uint8_t>(1 + (x + 2 * y) % 120);
        auto block = [&p](int left, int topRow, std::uint8_t index) {
            for (int y = topRow; y < topRow + 6; ++y)
                for (int x = left; x < left + 8; ++x) p[y * kWidth + x] = index;
        };
        if (k % kFrames != 0) block(4 + 8 * k, 4 + 4 * k, 200);
        if (k >= 3 && k < kFrames) block(50, 2 + 3 * k, 250);
        return p;
    };
    flicgen::Palette first{};
    for (int i = 0; i < 256; ++i) {
        first[3 * i] = static_cast<std::uint8_t>(i * top / 255);
        first[3 * i + 1] = static_cast<std::uint8_t>((255 - i) * top / 255);
        first[3 * i + 2] = static_cast<std::uint8_t>((i * 7 % 256) * top / 255);
    }
    flicgen::Palette later = first;
    later[750] = static_cast<std::uint8_t>(top);
    later[751] = static_cast<std::uint8_t>(top);
    later[752] = 0;
    auto paletteOf = [&](int k) { return k >= 3 && k < kFrames ? later : first; };

    FlicBuilder b(fli ? 0xAF11 : 0xAF12, kWidth, kHeight, fli ? 7 : 100);  // 100 ms either way
    // flicgen's chunks hold their own 6-byte header: the builder writes it again.
    auto chunk = [](const flicgen::Bytes& whole) {
        return Chunk{static_cast<std::uint16_t>(whole[4] | whole[5] << 8), {whole.begin() + 6, whole.end()}};
    };
    b.Add(Frame{{chunk(flicgen::EncodePaletteFull(paletteType, first)),
                 chunk(flicgen::EncodeByteRun(picture(0), kWidth, kHeight))}});
    for (int k = 1; k <= kFrames; ++k) {
        Frame frame;
        flicgen::Bytes colours = flicgen::EncodePaletteDelta(paletteType, paletteOf(k - 1), paletteOf(k));
        if (!colours.empty()) frame.chunks.push_back(chunk(colours));
        std::vector<std::uint8_t> before = picture(k - 1), after = picture(k);
        auto delta = fli ? flicgen::EncodeDeltaFli(before, after, kWidth, kHeight)
                         : flicgen::EncodeDeltaFlc(before, after, kWidth, kHeight);
        frame.chunks.push_back(chunk(delta.value()));
        b.Add(frame);
    }
    return b.Write("follow.flc");
}

class FollowWidthTest : public PlayFlicTest {
protected:
    void TearDown() override {
        SetFrameTap(nullptr, nullptr);
        for (HWND w : windows) DestroyWindow(w);
        backend().paletteDevice = false;
        PlayFlicTest::TearDown();
    }

    HWND Window(int width, int height) {
        HWND w = test::MakeTestWindow("PlayFlicTest", TestWndProc, width, height);
        // Without a caption, so that playback keeps the size it is started at: a resize is
        // compared with a fresh start at the same size.
        SetWindowLong(w, GWL_STYLE, WS_POPUP | WS_BORDER);
        windows.push_back(w);
        return w;
    }

    static Snapshot Snap(HWND w) {
        const gdi::DeviceSurface* window = backend().SurfaceOf(w);
        gdi::DeviceSurface surface;
        surface.paletteDevice = window->paletteDevice;
        surface.Resize(window->width, window->height);
        HDC dc = gdi::CreateSurfaceDC(&surface);
        const FlicPlayer& p = g_player;
        if (p.hPalette != 0) SelectPalette(dc, p.hPalette, FALSE);
        SetDIBitsToDevice(dc, p.destRect.left, p.destRect.top, p.bufWidth, p.bufHeight, 0, 0, 0,
                          static_cast<UINT>(p.bufHeight), p.lpBits, p.lpbmi, static_cast<UINT>(p.colorUse));
        gdi::DeleteSurfaceDC(dc);
        auto picture = [](const gdi::DeviceSurface& s) {
            return Picture{s.width, s.height, {s.pixels.begin(), s.pixels.end()}};
        };
        return {p.curFrame, picture(*window), picture(surface)};
    }

    // Plays `path` in `w` from tick 1000 until `stopAt`, taking snapshots at `ticks`; the
    // caller schedules anything else before.
    PlayRecord Play(HWND w, const std::string& path, const std::vector<DWORD>& ticks, DWORD stopAt) {
        PlayRecord run;
        backend().SetTickCount(1000);
        for (DWORD t : ticks) backend().At(t, [&run, w, t] { run.snapshots[t] = Snap(w); });
        StopAt(stopAt);
        SetFrameTap([](void* r, std::int16_t frame) { static_cast<PlayRecord*>(r)->taps.push_back({frame, GetTickCount()}); },
                    &run);
        gdi::DibDrawObserver previous = gdi::SetDibDrawObserver([&run](const gdi::DibDrawCall& call) { run.draws += call.dc != 0; });
        g_stopRequest = g_paused = 0;
        PlayFlic(w, path.c_str());
        gdi::SetDibDrawObserver(std::move(previous));
        SetFrameTap(nullptr, nullptr);
        run.oldPalette = g_player.hOldPalette;
        return run;
    }

    void ResizeAt(HWND w, const Resize& r) {
        backend().At(r.tick, [w, r] { MoveWindow(w, 0, 0, r.width, r.height, TRUE); });
    }
    void PauseBetween(DWORD from, DWORD to) {
        backend().At(from, [] { g_paused = 1; });
        backend().At(to, [] { g_paused = 0; });
    }

    static void FreeRetainedFrame() {
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
    }

    std::vector<HWND> windows;
};

TEST_F(FollowWidthTest, ANewWidthShowsWhatAFreshPlaybackAtThatWidthShows) {
    // Frames 0 ... 5 at 1000 ... 1500 and the ring frame at once after 5; frame 1 again at 1600
    // by seeking, then 2 ... 6 at 1700 ... 2100, the read past the end with 6, frame 1 at 2200.
    struct Case {
        const char* what;
        Resize resize;
        std::vector<DWORD> ticks;  // the first before the next frame, then after frames
        DWORD pauseFrom = 0, pauseTo = 0;
    };
    const Case cases[] = {
        {"narrower, between delta frames", {1250, 251, 200}, {1260, 1350, 1450}},
        {"wider, after the ring frame", {1550, 640, 480}, {1560, 1650, 1750}},
        {"narrower, after the read past the end", {2150, 300, 400}, {2160, 2250, 2350}},
        {"wider while paused", {1300, 520, 300}, {1400, 2050, 2150}, 1150, 2000},
    };
    struct Variant {
        const char* what;
        flicgen::FlicVariant variant;
        bool paletteDevice;
    };
    const Variant variants[] = {
        {"flc", flicgen::FlicVariant::Flc, false},
        {"flc on a palette device", flicgen::FlicVariant::Flc, true},
        {"fli", flicgen::FlicVariant::Fli, false},
    };
    for (const Variant& v : variants) {
        std::string path = DeltaAnimation(v.variant);
        backend().paletteDevice = v.paletteDevice;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.what) + ", " + c.what);
            HWND fresh = Window(c.resize.width, c.resize.height);
            if (c.pauseTo != 0) PauseBetween(c.pauseFrom, c.pauseTo);
            PlayRecord expected = Play(fresh, path, c.ticks, 2400);
            FreeRetainedFrame();
            int globalBlocks = kernel_testing::LiveGlobalBlocks();
            int localBlocks = kernel_testing::LiveLocalBlocks();

            HWND resized = Window(400, 300);
            ResizeAt(resized, c.resize);
            if (c.pauseTo != 0) PauseBetween(c.pauseFrom, c.pauseTo);
            PlayRecord got = Play(resized, path, c.ticks, 2400);
            FreeRetainedFrame();

            for (DWORD t : c.ticks) {
                SCOPED_TRACE(t);
                const Snapshot& g = got.snapshots[t];
                const Snapshot& e = expected.snapshots[t];
                EXPECT_EQ(g.frame, e.frame);
                EXPECT_EQ(g.whole, e.whole);
                // Until the next frame the window shows the whole frame buffer; a delta frame
                // drawn in a fresh playback may have left rows of its band for later frames.
                EXPECT_EQ(g.window, t == c.ticks[0] ? e.whole : e.window);
            }
            // The first snapshot comes before any further frame: the frame shown at the resize.
            auto after = [&](std::vector<Shown>& taps) {
                return std::find_if(taps.begin(), taps.end(), [&](const Shown& s) { return s.tick > c.resize.tick; });
            };
            EXPECT_EQ(got.snapshots[c.ticks[0]].frame, std::prev(after(expected.taps))->frame);
            // Frames keep their ticks. The frames read again to rebuild the picture are not
            // reported, only the frame 0 that Attach reads at the new size.
            std::vector<Shown> taps = expected.taps;
            taps.insert(after(taps), Shown{0, c.resize.tick});
            EXPECT_EQ(got.taps, taps);
            // Nor are they drawn: only that frame 0 and the whole frame at the end.
            EXPECT_EQ(got.draws, expected.draws + 2);
            // The context's own palette, not one of the player's, is still the one to restore.
            EXPECT_EQ(got.oldPalette, expected.oldPalette);
            // The old frame buffer block is gone, and the player holds no more blocks than before.
            EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), globalBlocks);
            EXPECT_EQ(kernel_testing::LiveLocalBlocks(), localBlocks);
            EXPECT_TRUE(backend().messageBoxes.empty());
        }
    }
}

TEST_F(FollowWidthTest, AZeroWidthKeepsTheFrameBufferAndPlaysOn) {
    std::string path = DeltaAnimation(flicgen::FlicVariant::Flc);
    PlayRecord plain = Play(hwnd, path, {}, 1900);
    FreeRetainedFrame();

    RECT client;
    GetClientRect(hwnd, &client);
    ResizeAt(hwnd, {1250, 8, 300});  // the frame's borders only
    HGLOBAL during = 0;
    std::int16_t widthDuring = 0;
    backend().At(1750, [&] {
        during = g_hFrameDib;
        widthDuring = g_player.bufWidth;
    });
    PlayRecord got = Play(hwnd, path, {1260}, 1900);
    EXPECT_EQ(got.snapshots[1260].window.width, 0);
    // Nothing is drawn on an empty surface, which lets the processor rest a millisecond after
    // each frame: the frames are the same, their ticks drift.
    EXPECT_EQ(FramesOf(got.taps), FramesOf(plain.taps));
    EXPECT_NE(during, 0);
    EXPECT_EQ(widthDuring, client.right);
    EXPECT_TRUE(backend().messageBoxes.empty());
}

TEST_F(FollowWidthTest, NoFrameBufferAtTheNewWidthSaysNotEnoughMemoryAndStops) {
    std::string path = DeltaAnimation(flicgen::FlicVariant::Flc);
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        HWND w = Window(400, 300);
        if (paused) PauseBetween(1150, 9000);
        // Nothing else takes a global block between the resize and the new frame buffer.
        backend().At(1250, [w] {
            kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 0, 1);
            MoveWindow(w, 0, 0, 251, 200, TRUE);
        });
        // While the box is up its messages may repaint the window: nothing points into the
        // freed frame buffer by then.
        backend().messageBoxAnswers.push_back({IDOK, 20});
        bool detachedDuringBox = false;
        backend().At(1260, [&] {
            detachedDuringBox = g_player.lpbmi == nullptr && g_player.lpBits == nullptr && g_player.lpColors == nullptr;
        });
        PlayRecord got = Play(w, path, {}, 9500);
        kernel_testing::ClearAllocationFailures();
        ASSERT_EQ(backend().messageBoxes.size(), 1u);
        EXPECT_EQ(backend().messageBoxes[0].text, "Not Enough Memory");
        EXPECT_EQ(backend().messageBoxes[0].caption, "** Error **");
        EXPECT_EQ(backend().messageBoxes[0].flags, MB_ICONSTOP);
        EXPECT_EQ(backend().messageBoxes[0].owner, w);
        EXPECT_TRUE(detachedDuringBox);
        EXPECT_EQ(g_stopRequest, 1);
        EXPECT_EQ(g_paused, 0);
        EXPECT_EQ(g_hFrameDib, 0);
        EXPECT_EQ(g_player.lpbmi, nullptr);
        EXPECT_EQ(g_player.hFile, 0);
        // Playing, the wait before frame 3 runs out and frame 3 is read onto no frame buffer;
        // paused, the wait ends at once and so does playback.
        ASSERT_FALSE(got.taps.empty());
        EXPECT_EQ(got.taps.back().frame, paused ? 2 : 3);
        EXPECT_LT(GetTickCount(), paused ? 1400u : 1500u);
        backend().Reset();  // the resume and the stop that were not needed
    }
}

TEST_F(FollowWidthTest, AResizeAfterPlaybackLeavesTheRetainedFrameAsItWasDrawn) {
    std::string path = DeltaAnimation(flicgen::FlicVariant::Flc);
    ResizeAt(hwnd, {1250, 251, 200});
    Play(hwnd, path, {}, 1450);
    ASSERT_NE(g_hFrameDib, 0);
    auto retained = [] {
        auto* block = static_cast<const BYTE*>(GlobalLock(g_hFrameDib));
        std::vector<BYTE> bytes(block, block + GlobalSize(g_hFrameDib));
        GlobalUnlock(g_hFrameDib);
        return bytes;
    };
    std::vector<BYTE> before = retained();
    HGLOBAL handle = g_hFrameDib;
    RECT dest = g_player.destRect;
    // Drawn at the width the window had when playback ended.
    RECT client;
    GetClientRect(hwnd, &client);
    std::int32_t width;
    std::memcpy(&width, before.data() + 4, sizeof width);
    EXPECT_EQ(width, client.right);

    MoveWindow(hwnd, 0, 0, 500, 350, TRUE);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(g_hFrameDib, handle);
    EXPECT_EQ(retained(), before);
    EXPECT_EQ(std::memcmp(&g_player.destRect, &dest, sizeof dest), 0);
}

TEST_F(PlayFlicTest, DamagedFramesAreNotReportedAgainWhenAResizeReadsThemAgain) {
    FlicBuilder b(0xAF12, 16, 10, 100);
    for (int i = 0; i <= 5; ++i) b.Add(Frame{{Chunk{BLACK, {}}}});
    b.Frames(5);
    std::string path = b.Write("damaged.flc");
    // Frame 2's header gets a wrong type.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::size_t at = 128;
    for (int i = 0; i < 2; ++i) at += static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    file.seekp(static_cast<std::streamoff>(at + 4));
    file.put('\x34').put('\x12');
    file.close();
    auto boxesShown = [&](int resizes) {
        backend().Reset();
        backend().SetTickCount(1000);
        MoveWindow(hwnd, 0, 0, 400, 300, TRUE);
        for (int r = 0; r < resizes; ++r)
            backend().At(1450 + 10 * r, [this, r] { MoveWindow(hwnd, 0, 0, 300 + 20 * r, 300, TRUE); });
        StopAt(1480);
        g_stopRequest = 0;
        PlayFlic(hwnd, path.c_str());
        for (const auto& box : backend().messageBoxes) EXPECT_EQ(box.text, "Invalid Frame Type");
        return backend().messageBoxes.size();
    };
    std::size_t plain = boxesShown(0);
    EXPECT_GE(plain, 1u);
    EXPECT_EQ(boxesShown(3), plain);
}

}  // namespace
