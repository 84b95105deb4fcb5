// The playback loop on the headless backend's virtual clock with frame counts that the file
// cannot back, and a long run of a real file: the work and memory are counted, not timed.
#include <gtest/gtest.h>

#include "flic/diagnostics.h"
#include "platform/headless/headless_backend.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/robustness/work_counters.h"
#include "tests/support/flic_builder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_window.h"

namespace {

using test::Chunk;
using test::FlicBuilder;
using test::Frame;

// AddressSanitizer keeps freed blocks in quarantine (256 MB), so there resident memory grows
// with any churn, leak or not; its leak check at exit covers that build instead.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROBUST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ROBUST_UNDER_ASAN)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif

constexpr UINT kTick = WM_USER + 100;
long g_ticksDispatched = 0;

LRESULT CALLBACK CountingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTick) ++g_ticksDispatched;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        backend().Reset();
        backend().SetTickCount(1000);
        hwnd = test::MakeTestWindow("RobustPlayback", CountingWndProc, 330, 260);
        ASSERT_NE(hwnd, 0);
        g_stopRequest = g_paused = 0;
        g_ticksDispatched = 0;
        SetFrameTap(&Playback::OnFrame, this);
    }
    void TearDown() override {
        SetFrameTap(nullptr, nullptr);
        DestroyWindow(hwnd);
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        g_stopRequest = 0;
        backend().Reset();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }

    // Called after every frame that NextFrame read or tried to read.
    static void OnFrame(void* self, std::int16_t frame) { static_cast<Playback*>(self)->FrameRead(frame); }
    virtual void FrameRead(std::int16_t frame) {
        shown.push_back(frame);
        // One message per frame: the loop must take it off the queue before the next frame.
        PostMessage(hwnd, kTick, 0, 0);
        if (static_cast<long>(shown.size()) == stopAfter) g_stopRequest = 1;
    }

    HWND hwnd = 0;
    std::vector<int> shown;
    long stopAfter = -1;
};

// Two real frames; the header may claim any count.
std::string ShortFile(int headerFrames, DWORD speed) {
    FlicBuilder b(0xAF12, 16, 10, speed);
    b.Add(Frame{{Chunk{BLACK, {}}}}).Add(Frame{{Chunk{BLACK, {}}}}).Frames(headerFrames);
    return b.Write("short.flc");
}

// 32767 frames claimed by a file of two: every pass reads past the end 32765 times, each a
// failed read of one header, and still takes one message off the queue per frame.
TEST_F(Playback, AFrameCountFarBeyondTheFileKeepsDispatching) {
    std::string path = ShortFile(32767, 1);
    stopAfter = 2 * 32768 + 1;  // two whole passes and frame 1 of the third
    long readsBefore = robust::ReadCalls();
    PlayFlic(hwnd, path.c_str());
    long reads = robust::ReadCalls() - readsBefore;

    ASSERT_EQ(static_cast<long>(shown.size()), stopAfter);
    // Frame 0, then 1 ... 32766 and the ring frame's number, then frame 1 by seeking.
    EXPECT_EQ(shown[32767], 32767);
    EXPECT_EQ(shown[32768], 1);
    EXPECT_EQ(shown[2 * 32768], 1);
    // One message per frame, but for one a pass: the ring frame and the seek after it share
    // the wait between them.
    EXPECT_GE(g_ticksDispatched, stopAfter - 3);
    EXPECT_LE(reads, 2 * stopAfter);
}

// 65535 as a signed count is -1: no frame loop; the read after the current frame and the seek
// back to frame 1 alternate, one period apart.
TEST_F(Playback, AFrameCountOf65535AlternatesReadAndSeek) {
    std::string path = ShortFile(65535, 100);
    backend().At(1250, [] { g_stopRequest = 1; });
    PlayFlic(hwnd, path.c_str());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 1, 2}));
    EXPECT_EQ(GetTickCount(), 1300u);
}

class LongRun : public Playback {
protected:
    void FrameRead(std::int16_t) override {
        ++frames;
        if (frames == kSettled) {
            settled = {kernel_testing::LiveGlobalBlocks(), kernel_testing::LiveLocalBlocks(),
                       kernel_testing::OpenFiles(), robust::ResidentPages()};
        }
        if (frames == kFrames) {
            last = {kernel_testing::LiveGlobalBlocks(), kernel_testing::LiveLocalBlocks(),
                    kernel_testing::OpenFiles(), robust::ResidentPages()};
            g_stopRequest = 1;
        }
    }
    struct Usage {
        int globals = 0, locals = 0, files = 0;
        long resident = 0;
    };
    static constexpr long kSettled = 2 * 386;  // a.fli: 385 frames and the ring frame a pass
    static constexpr long kFrames = 100'000;
    long frames = 0;
    Usage settled, last;
};

TEST_F(LongRun, AHundredThousandFramesOfARealFileUseNoMoreMemory) {
    SKIP_WITHOUT_SAMPLES();
    std::string path = test::SamplePath("real/a.fli");
    DWORD stuck = backend().stuckAfterMs;
    backend().stuckAfterMs = 0xFFFFFFFFu;  // 100 000 periods of 71 ms are 2 virtual hours
    PlayFlic(hwnd, path.c_str());
    backend().stuckAfterMs = stuck;
    ASSERT_EQ(frames, kFrames);
    EXPECT_EQ(last.globals, settled.globals);
    EXPECT_EQ(last.locals, settled.locals);
    EXPECT_EQ(last.files, settled.files);
    // A few pages of slack for the allocator's own bookkeeping; 100 bytes kept per frame
    // would be 2400 pages.
    if (kResidentMemoryTells) {
        EXPECT_LE(last.resident - settled.resident, 16) << "resident pages " << settled.resident
                                                        << " -> " << last.resident;
    }
}

}  // namespace
