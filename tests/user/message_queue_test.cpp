/*
 * Runs the message queue against a scripted backend and checks which messages arrive, in which
 * order and at which tick. Tests schedule messages, actions and message box answers ahead of time,
 * then take messages by looking or waiting. The tick count is the backend's own and moves on by
 * waits and by repeated looks that find nothing, so times are compared exactly. Handlers set by a
 * test answer chosen messages and return nullopt for the rest.
 */
#include "tests/user/user_test_support.h"

namespace {

using usertest::Backend;
using usertest::Log;
using usertest::MakeWindow;
using usertest::MessagesOf;
using usertest::Next;

class MessageQueue : public usertest::UserTest {};

TEST_F(MessageQueue, PostedMessagesComeInOrderAndPaintOnlyWhenNoneIsLeft) {
    HWND invalid = MakeWindow();
    HWND valid = MakeWindow();
    ShowWindow(invalid, SW_SHOWNORMAL);
    ShowWindow(valid, SW_SHOWNORMAL);
    // After this only `invalid` still needs painting, so the single WM_PAINT expected below can
    // only be for that window.
    UpdateWindow(valid);  // paints now: nothing left to paint there
    PostMessage(valid, WM_USER + 1, 1, 0);
    PostMessage(invalid, WM_USER + 2, 2, 0);
    PostMessage(valid, WM_USER + 3, 3, 0);

    EXPECT_EQ(Next().message, WM_USER + 1);
    MSG second = Next();
    EXPECT_EQ(second.message, WM_USER + 2);
    EXPECT_EQ(second.hwnd, invalid);
    EXPECT_EQ(Next().message, WM_USER + 3);
    MSG paint = Next();
    EXPECT_EQ(paint.message, WM_PAINT);
    EXPECT_EQ(paint.hwnd, invalid);
    // Without this dispatch the window would stay invalid and the next peek would return WM_PAINT
    // again.
    DispatchMessage(&paint);  // DefWindowProc validates

    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    RECT corner{0, 0, 4, 4};
    // A window that was fully painted gets a new WM_PAINT as soon as a part of it, here 4 by 4
    // pixels, is invalid.
    InvalidateRect(valid, &corner, FALSE);
    EXPECT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, valid);
}

TEST_F(MessageQueue, WmPaintStaysUntilTheWindowIsPainted) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    usertest::SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT) return 0;  // ignores it without BeginPaint
        return std::nullopt;
    });
    MSG msg;
    // PM_REMOVE does not get rid of WM_PAINT: it comes from the window's invalid area, and the
    // handler never validates that, so each round finds it again.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_PAINT);
        DispatchMessage(&msg);
    }
}

TEST_F(MessageQueue, QuitEndsGetMessageWithItsCodeAfterThePostedMessages) {
    HWND hwnd = MakeWindow();
    PostQuitMessage(7);
    // Posted after the quit yet taken before it, since the quit is held back until the posted
    // messages are gone.
    PostMessage(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(Next().message, WM_USER);
    MSG msg{};
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
}

TEST_F(MessageQueue, GetMessageWaitsForScriptedInputAtItsTick) {
    HWND hwnd = MakeWindow();
    DWORD start = GetTickCount();
    Backend().MenuAfter(250, hwnd, 40008);
    MSG msg = Next();
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_EQ(msg.wParam, 40008);
    // Nothing is due earlier, so the wait moves the clock straight to the scripted tick.
    EXPECT_EQ(GetTickCount() - start, 250u);
}

TEST_F(MessageQueue, PollingRestsOneTickSoAWaitEndsAtItsDeadline) {
    HWND hwnd = MakeWindow();
    Backend().SetTickCount(0xFFFFFFF0u);  // the deadline wraps past 2^32
    // 0xFFFFFFF0 is 16 below 2^32, so adding 40 wraps to 24.
    DWORD deadline = GetTickCount() + 40;
    Backend().PostAfter(25, hwnd, WM_USER, 0, 0);
    MSG msg;
    DWORD seenAt = 0;
    int peeks = 0;
    // The signed difference starts at -40 and reaches 0 at the deadline, even across the wrap. A
    // plain `<` would compare 0xFFFFFFF0 with 24 and end the loop at once.
    while (static_cast<std::int32_t>(GetTickCount() - deadline) < 0) {
        ++peeks;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message == WM_USER) seenAt = GetTickCount();
    }
    EXPECT_EQ(GetTickCount(), deadline);
    EXPECT_EQ(deadline, 24u);
    EXPECT_EQ(seenAt, 0xFFFFFFF0u + 25);
    // 40 looks rest one tick each and cover the 40 ticks; the two that do not rest make 42.
    EXPECT_EQ(peeks, 42);  // the first look, and the one after the message, do not rest
}

TEST_F(MessageQueue, MsgWaitSleepsToItsLimitOrTheFirstThingThatArrives) {
    HWND hwnd = MakeWindow();
    Backend().SetTickCount(0xFFFFFFF0u);  // limits that run past the wrap
    std::uint64_t wakeUps = Backend().WakeUps();
    bool flagSet = false;
    Backend().After(30, [&] { flagSet = true; });  // handled without a message, as a peer's call
    Backend().PostAfter(50, hwnd, WM_USER, 0, 0);
    struct Step {
        DWORD limit;
        DWORD result;
        DWORD endsAt;  // ticks after the start
    };
    const Step steps[] = {
        {0, WAIT_TIMEOUT, 0},         // no limit: no wait
        {20, WAIT_TIMEOUT, 20},       // nothing before the limit
        {INFINITE, WAIT_OBJECT_0, 30},  // the action, with nothing queued
        {100, WAIT_OBJECT_0, 50},     // the message
        {100, WAIT_OBJECT_0, 50},     // still waiting in the queue: at once
    };
    // The steps share one clock: the third wait begins at tick 20 and ends at 30 with the action,
    // and the fourth begins at 30 and ends at 50 with the message, well before its limit at 130.
    for (const Step& step : steps) {
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, step.limit, QS_ALLINPUT), step.result) << step.limit;
        EXPECT_EQ(GetTickCount() - 0xFFFFFFF0u, step.endsAt) << step.limit;
    }
    EXPECT_TRUE(flagSet);
    // The first wait has no time to sleep and the last finds the message already queued, so only
    // the three between them count.
    EXPECT_EQ(Backend().WakeUps() - wakeUps, 3u);  // one per wait that slept
    MSG msg;
    // The waits only reported the message; it is still there to be taken.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    HANDLE handle = hwnd;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &handle, FALSE, 10, QS_ALLINPUT), WAIT_FAILED);  // no waitable objects
}

TEST_F(MessageQueue, ALookAfterAWaitDoesNotRest) {
    HWND hwnd = MakeWindow();
    Backend().PostAfter(1000, hwnd, WM_USER, 0, 0);
    MSG msg;
    // This empty look would make the next one rest a tick, if no wait came between them.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    DWORD start = GetTickCount();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    // 41 would mean that the look after the wait had rested as well.
    EXPECT_EQ(GetTickCount() - start, 40u);  // a deadline right after the wait is not held back
}

TEST_F(MessageQueue, OneLookAfterDrawingCostsNoTime) {
    HWND hwnd = MakeWindow(8, 8);
    MSG msg;
    // Uses up the first free look, so the free look further down can only be owed to the drawing.
    PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    DWORD before = GetTickCount();
    BYTE pixel[4] = {0};
    HDC dc = GetDC(hwnd);
    usertest::DrawDib(dc, 0, 0, 1, 1, pixel, usertest::MakeDib(1, 1, {{0, 0, 0, 0}}));
    ReleaseDC(hwnd, dc);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetTickCount(), before);  // a frame due at once after this one is not held back
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetTickCount(), before + 1);  // looking again is waiting
}

TEST_F(MessageQueue, SendMessageReentersTheProcedureWhileAMessageBoxRuns) {
    HWND hwnd = MakeWindow();
    // The box is answered with IDCANCEL after 100 ticks, which leaves room for the call at 30 and
    // the message at 60 while it is open.
    Backend().messageBoxAnswers.push_back({IDCANCEL, 100});
    LRESULT peerAnswer = 0;
    Backend().After(30, [&] { peerAnswer = SendMessage(hwnd, WM_USER + 2, 0, 0); });
    Backend().PostAfter(60, hwnd, WM_USER + 3, 0, 0);
    int boxResult = 0;
    usertest::SetHandler([&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) boxResult = MessageBox(h, "Busy", "** Error **", MB_ICONSTOP);
        if (message == WM_USER + 2) return 42;
        return std::nullopt;
    });
    DWORD start = GetTickCount();
    SendMessage(hwnd, WM_USER + 1, 0, 0);

    EXPECT_EQ(boxResult, IDCANCEL);
    EXPECT_EQ(GetTickCount() - start, 100u);
    EXPECT_EQ(peerAnswer, 42);
    std::vector<std::pair<UINT, int>> seen;
    for (const auto& m : Log()) {
        if (m.message >= WM_USER) seen.emplace_back(m.message, m.depth);
    }
    // Depth 1 is the call that opens the box. The other two reach the same procedure while that
    // call has not returned, so they are logged at depth 2.
    std::vector<std::pair<UINT, int>> expected{{WM_USER + 1, 1}, {WM_USER + 2, 2}, {WM_USER + 3, 2}};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(Backend().messageBoxes.size(), 1u);
    EXPECT_EQ(Backend().messageBoxes[0].owner, hwnd);
    EXPECT_EQ(Backend().messageBoxes[0].flags, MB_ICONSTOP);
}

TEST_F(MessageQueue, AWaitWithNothingScriptedEndsTheLoopInsteadOfHanging) {
    MSG msg{};
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 0);
    // GetMessage returns 0 here just as it does for a quit; this flag tells the two apart.
    EXPECT_TRUE(Backend().scriptRanOut);
}

TEST_F(MessageQueue, DestroyingAWindowDropsItsMessages) {
    HWND doomed = MakeWindow();
    HWND other = MakeWindow();
    PostMessage(doomed, WM_USER, 0, 0);
    PostMessage(other, WM_USER + 1, 0, 0);
    EXPECT_TRUE(DestroyWindow(doomed));
    EXPECT_FALSE(PostMessage(doomed, WM_USER, 0, 0));
    EXPECT_EQ(Next().message, WM_USER + 1);
    // WM_DESTROY is the last thing the window's procedure saw, so the queued WM_USER was not
    // delivered after it.
    EXPECT_EQ(MessagesOf(doomed).back(), WM_DESTROY);
}

}  // namespace
