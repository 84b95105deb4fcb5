// The playback loop on the headless backend's virtual clock: which frame is shown at which tick.
#include <gtest/gtest.h>

#include "platform/gdi/device_surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/kernel/kernel_testing.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"

namespace {

using test::Chunk;
using test::FlicBuilder;
using test::Frame;

struct Shown {
    int frame;
    DWORD tick;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << "{" << s.frame << " @" << s.tick << "}"; }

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
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = TestWndProc;
            wc.lpszClassName = "PlayFlicTest";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        hwnd = CreateWindow("PlayFlicTest", "test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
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
        for (int i = 0; i <= frames; ++i) b.Add(Frame{{Chunk{13, {}}}});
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
    std::string path = File(3, 0);
    for (int i = 0; i < 10; ++i) PostMessage(hwnd, WM_USER + 100, 0, 0);
    g_stopAfterUserMessages = 4;
    PlayFlic(hwnd, path.c_str());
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

TEST_F(PlayFlicTest, ADeadlinePastTheWrapEndsItsWaitAtOnce) {
    std::string path = File(3, 100);
    backend().SetTickCount(0xFFFFFFFFu - 50);
    backend().At(0xFFFFFFFFu - 40, [] { g_stopRequest = 1; });
    PlayFlic(hwnd, path.c_str());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].tick, shown[1].tick);  // frame 1 did not wait for its (wrapped) deadline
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

}  // namespace
