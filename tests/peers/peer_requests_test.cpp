// The bridge's side of the peer messages on the headless backend: the queries reach the
// shell's real peer handler, only the handles it hands out now are read back, the call back
// is passed on once, and queued work runs from the message loop, not when it is scheduled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/peer_requests.h"
#include "platform/qt/peer_window.h"
#include "shell/shell.h"
#include "tests/support/test_window.h"

namespace {

using qtbackend::peer::PeerWindow;

// Some tests make the player misbehave on WMU_IDENTIFY; the others get the shell's handler.
LRESULT (*g_identify)(HWND, UINT, WPARAM, LPARAM) = PeerMessage;

LRESULT CALLBACK FakeMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_IDENTIFY) return g_identify(hwnd, message, wParam, lParam);
    // The range test needs the query messages to have consecutive numbers. Identify is tested
    // before it, so a handler swapped in by a test always gets that message.
    if (message >= WMU_GETPALETTE && message <= WMU_GETFRAMESIZE) return PeerMessage(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Keeps its own copy of the text, because the tests change or reuse the buffer the text came from.
struct CallBack {
    HWND player;
    std::string text;
};

// Puts a real window in front of the shell's global player state, so every test shares g_player,
// g_hFrameDib and g_identify. SetUp fills them and TearDown clears them, which keeps tests
// independent of their order.
class PeerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = test::MakeTestWindow("PeerTestMain", FakeMainProc, 400, 300);
        ASSERT_NE(main_, 0);
        PALETTEENTRY entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {250, 251, 252, 0}};
        g_player.hPalette = MakeLogPalette(entries, 3);
        g_player.flicWidth = 320;
        g_player.flicHeight = 200;
        g_hFrameDib = g_player.AllocDib(5, 2);
        ASSERT_NE(g_hFrameDib, 0);
    }
    void TearDown() override {
        // Tests that swap the handler don't put it back themselves.
        g_identify = PeerMessage;
        DestroyWindow(main_);
        // The zero checks matter because a test may have dropped a handle already, and TearDown
        // also runs after a SetUp that failed halfway.
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        if (g_player.hPalette != 0) DeleteObject(g_player.hPalette);
        g_player.hPalette = 0;
        MSG msg;
        // Empties the queue so that work scheduled by one test can't run in the next.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {}
    }
    static HPALETTE MakeLogPalette(const PALETTEENTRY* entries, WORD count) {
        // Room for the struct plus all the entries, so the copy below fits whatever the struct's
        // own array holds.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = 0x300;
        log->palNumEntries = count;
        std::memcpy(log->palPalEntry, entries, count * sizeof(PALETTEENTRY));
        return CreatePalette(log);
    }
    // Lock and unlock are paired, so a caller that holds its own lock keeps it.
    static std::vector<BYTE> BlockBytes(HGLOBAL handle) {
        const auto* p = static_cast<const BYTE*>(GlobalLock(handle));
        std::vector<BYTE> bytes(p, p + GlobalSize(handle));
        GlobalUnlock(handle);
        return bytes;
    }
    HWND main_ = 0;
};

TEST_F(PeerRequestsTest, QueriesAnswerWhatThePlayerHoldsAndItsHandlesReadBack) {
    using namespace qtbackend::peer;
    EXPECT_EQ(AskPalette(main_), g_player.hPalette);
    EXPECT_EQ(AskFrameDib(main_), g_hFrameDib);
    // The size comes from the player's FLIC fields, 320 x 200, and not from the 5 x 2 block
    // allocated in SetUp.
    FrameSize size = AskFrameSize(main_);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 200);

    auto rgb = PaletteRgb(main_, g_player.hPalette);
    ASSERT_TRUE(rgb.has_value());
    // The fourth byte of each palette entry is left out: three entries give nine bytes.
    EXPECT_EQ(*rgb, (std::vector<BYTE>{10, 20, 30, 40, 50, 60, 250, 251, 252}));

    // Read while the player holds it locked, as during playback.
    ASSERT_NE(GlobalLock(g_hFrameDib), nullptr);
    auto block = CopyFrameDib(main_, g_hFrameDib);
    ASSERT_TRUE(block.has_value());
    // Rows of 5 pixels are padded to 8, so the block has 1064 + 16 = 1080 bytes.
    EXPECT_EQ(block->size(), 1064u + 8 * 2);
    EXPECT_EQ(*block, BlockBytes(g_hFrameDib));
    // GlobalUnlock returns false once the count reaches zero. The lock taken above must be the
    // last one; true would mean the read left one behind.
    EXPECT_FALSE(GlobalUnlock(g_hFrameDib)) << "the read must leave the player's lock count as it was";
}

TEST_F(PeerRequestsTest, OnlyTheHandlesHandedOutNowAreRead) {
    using namespace qtbackend::peer;
    // At 2000 bytes it is larger than the 5 x 2 frame block, so a refusal can't come from its
    // being too short.
    HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2000);
    ASSERT_NE(other, 0);
    // The old block stays allocated, so the read has to compare with the current handle; asking
    // whether the handle is alive would let it through.
    HGLOBAL previous = g_hFrameDib;  // a new playback replaces the block
    g_hFrameDib = g_player.AllocDib(8, 8);
    struct Case {
        const char* what;
        WORD handle;
    };
    const Case blocks[] = {{"none", 0},
                           {"the block of the last playback", previous},
                           {"another live block", other},
                           {"the palette", g_player.hPalette},
                           {"the window", main_},
                           {"a handle nothing has", 0x7FF0}};
    for (const Case& c : blocks) EXPECT_FALSE(CopyFrameDib(main_, c.handle).has_value()) << c.what;
    const Case palettes[] = {{"none", 0}, {"the frame buffer block", g_hFrameDib}, {"another live block", other}};
    for (const Case& c : palettes) EXPECT_FALSE(PaletteRgb(main_, c.handle).has_value()) << c.what;
    // The current block still reads after all the refusals.
    EXPECT_TRUE(CopyFrameDib(main_, g_hFrameDib).has_value());

    DeleteObject(g_player.hPalette);
    HPALETTE stale = g_player.hPalette;
    // Cleared so that the player no longer hands the palette out, and so that TearDown doesn't
    // delete it again.
    g_player.hPalette = 0;
    EXPECT_FALSE(PaletteRgb(main_, stale).has_value()) << "a palette the player dropped";
    // TearDown frees only the current frame block, so these two are released here.
    GlobalFree(previous);
    GlobalFree(other);
}

TEST_F(PeerRequestsTest, NoWindowNoRequests) {
    EXPECT_FALSE(qtbackend::peer::CanAsk(0));
    EXPECT_TRUE(qtbackend::peer::CanAsk(main_));
    // A handle that did name a window: being nonzero is not enough for CanAsk.
    HWND gone = CreateWindow("PeerTestMain", "gone", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(qtbackend::peer::CanAsk(gone));
}

TEST_F(PeerRequestsTest, IdentifyPassesThePlayersCallBackOnOnce) {
    PeerWindow window(0, nullptr);
    ASSERT_NE(window.hwnd(), 0);
    std::vector<CallBack> calls;
    // The call back runs inside Identify, which is why calls can be checked straight after it
    // returns.
    std::string text = window.Identify(main_, [&](HWND player, const std::string& t) { calls.push_back({player, t}); });
    EXPECT_EQ(text, kIdentifyText);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].player, main_);
    EXPECT_EQ(calls[0].text, kIdentifyText);
}

// A player that calls back twice, first with a buffer that is not the one it was lent.
LRESULT CALLBACK CallsBackBadly(HWND hwnd, UINT, WPARAM asker, LPARAM buffer) {
    // A valid string at an address that was not lent, so only the pointer can give it away.
    char stranger[32] = "not the lent buffer";
    std::memcpy(reinterpret_cast<char*>(buffer), "first", 6);
    SendMessage(asker, WMU_IDENTIFY, hwnd, reinterpret_cast<LPARAM>(stranger));
    // The first call with the lent buffer, and the only one of the three to be passed on.
    SendMessage(asker, WMU_IDENTIFY, hwnd, buffer);
    // Changes the buffer after the accepted call. Identify returns what the buffer holds at the
    // end, "second", while the call back got "first".
    std::memcpy(reinterpret_cast<char*>(buffer), "second", 7);
    SendMessage(asker, WMU_IDENTIFY, hwnd, buffer);
    return 0;
}

// Leaves the buffer untouched, so Identify must return an empty string and not the text of the
// request before.
LRESULT CALLBACK NeverCallsBack(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(PeerRequestsTest, IdentifyCallsBackAtMostOnceWithTheLentBuffer) {
    PeerWindow window(0, nullptr);
    std::vector<CallBack> calls;
    auto record = [&](HWND player, const std::string& t) { calls.push_back({player, t}); };

    g_identify = CallsBackBadly;
    EXPECT_EQ(window.Identify(main_, record), "second");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "first");

    calls.clear();
    g_identify = NeverCallsBack;
    EXPECT_EQ(window.Identify(main_, record), "");
    EXPECT_TRUE(calls.empty());
    // A late call back, after the request ended, is dropped.
    char late[32] = "late";
    // The window outlives the request, so the message does arrive; it is dropped because no
    // request is open.
    SendMessage(window.hwnd(), WMU_IDENTIFY, main_, reinterpret_cast<LPARAM>(late));
    EXPECT_TRUE(calls.empty());
}

TEST_F(PeerRequestsTest, ScheduledWorkRunsOnceFromTheMessageLoop) {
    int runs = 0;
    PeerWindow window(0, [&] { ++runs; });
    window.ScheduleRun();
    // Two requests before the loop turns merge into one run, so the count below is 1.
    window.ScheduleRun();
    EXPECT_EQ(runs, 0) << "scheduling must not enter the player";
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(runs, 1);
    // The merging ends once the work has run: a new request runs again.
    window.ScheduleRun();
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(runs, 2);
}

}  // namespace
