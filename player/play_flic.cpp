#include <algorithm>

#include "player/flic_player.h"

std::int16_t g_playing = 0;
std::int16_t g_paused = 0;
std::int16_t g_stopRequest = 0;
HGLOBAL g_hFrameDib = 0;
HACCEL g_hAccel = 0;
void (*g_followShown)() = nullptr;

namespace {

// The window playback shows in and the device context it holds for the whole playback.
struct Stage {
    HWND hwnd;
    HDC hdc;
    char title[64];  // the caption while playing
};

// The frame the caption names while paused; -1 when it is the caption while playing.
int g_captionFrame = -1;

// Puts the context's own palette back in place of the player's. Attach keeps whatever its
// selection displaces as the palette to restore, and a palette chunk read without the context
// deletes the player's palette, so neither may find the player's palette still selected.
void DeselectPalette(FlicPlayer& player, HDC hdc) {
    if (player.hPalette != 0) SelectPalette(hdc, player.hOldPalette, FALSE);
}

void ReattachFailed(const Stage& stage) {
    // Nothing may point into the freed block while the box's messages repaint the window.
    g_hFrameDib = 0;
    g_player.Detach();
    EndSeeking();
    MessageBox(stage.hwnd, "Not Enough Memory", "** Error **", MB_ICONSTOP);
    // As the Stop command does: a paused wait has to end as well.
    g_stopRequest = 1;
    g_paused = 0;
}

// A new frame buffer at the client's size, showing the frame shown now, built as seeking builds
// it (the old copies are of the old size). The file position and curFrame are left as they
// were, so the loop goes on with the next frame.
void Reattach(const Stage& stage, const RECT& client) {
    FlicPlayer& player = g_player;
    std::int16_t shownFrame = player.curFrame;
    LONG shownOffset = player.curOffset;
    LONG next = _llseek(player.hFile, 0, 1);

    DeselectPalette(player, stage.hdc);
    GlobalUnlock(g_hFrameDib);
    GlobalFree(g_hFrameDib);
    // Erased, so that a taller old picture does not stay visible below a shorter new one.
    InvalidateRect(stage.hwnd, nullptr, TRUE);
    g_hFrameDib = player.Attach(0, &client, stage.hdc);
    if (g_hFrameDib == 0) {
        ReattachFailed(stage);
        return;
    }
    SeekingAttached(player, false);
    player.curFrame = shownFrame;
    ShowFrame(player, ShownFrame(player));

    player.curFrame = shownFrame;
    player.curOffset = shownOffset;
    _llseek(player.hFile, next, 0);
}

bool FullScreen(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0; }

// The picture follows the client area: a new fitted width makes a new frame buffer, a new
// place alone moves it. An empty client (minimised) keeps the frame buffer as it is; once a
// stop is asked for nothing more is shown, so the picture is left alone too.
void FollowClient(const Stage& stage) {
    if (g_stopRequest || g_hFrameDib == 0) return;
    RECT client;
    GetClientRect(stage.hwnd, &client);
    if (client.right - client.left < 1 || client.bottom - client.top < 1) return;
    WindowScaleFollows(stage.hwnd);
    // A new aspect (Correct Aspect switched) is a new frame buffer at any width.
    PixelAspect aspect = ShownAspect(g_player.header);
    bool newAspect = aspect.num != g_player.aspect.num || aspect.den != g_player.aspect.den;
    RECT fit = PlacePicture(client, g_player.flicWidth, g_player.flicHeight, aspect, FullScreen(stage.hwnd));
    if (fit.right - fit.left != g_player.bufWidth || newAspect) {
        g_player.aspect = aspect;
        Reattach(stage, fit);
    } else if (fit.left != g_player.destRect.left || fit.top != g_player.destRect.top) {
        g_player.destRect = fit;
        InvalidateRect(stage.hwnd, nullptr, TRUE);  // the bands where the picture was
    }
}

// A frame asked for by a step or a seek; true when it was shown.
bool FollowSeek() {
    if (g_seekTo < 0) return false;
    std::int16_t n = g_seekTo;
    g_seekTo = -1;
    if (g_stopRequest || g_hFrameDib == 0) return false;
    ShowFrame(g_player, n);
    SoundShown(ShownFrame(g_player));
    return true;
}

// While paused the caption names the file and the frame on screen, counted from 1; while
// playing, the file.
void FollowCaption(const Stage& stage) {
    int frame = g_paused && !g_stopRequest ? ShownFrame(g_player) : -1;
    if (frame == g_captionFrame) return;
    g_captionFrame = frame;
    SetPlayerCaption(stage.hwnd, stage.title, g_player.path, frame, FrameStops(g_player));
}

// One message at most (a shortcut key becomes its command), then the picture is brought to the
// window's width and to the frame asked for: every wait of the loop goes through here, paused or
// not. First an empty queue is waited on for up to `waitMs` (the time left to the deadline,
// INFINITE while paused); anything that may matter ends that wait early. True when a step or
// seek showed another frame.
bool DispatchOne(const Stage& stage, DWORD waitMs, UINT look = PM_REMOVE) {
    // What the caption says and a frame asked for before playback began do not wait for input.
    FollowCaption(stage);
    // The display follows the frame just drawn before the window repaints: one repaint for both.
    FollowOverlay(stage.hwnd);
    waitMs = OverlayWait(waitMs);
    if (waitMs != 0 && g_seekTo < 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, look) && !TranslateAccelerator(stage.hwnd, g_hAccel, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    FollowClient(stage);
    bool seeked = FollowSeek();
    SoundFollow();
    FollowCaption(stage);
    FollowOverlay(stage.hwnd);
    if (g_followShown != nullptr) g_followShown();
    return seeked;
}

// Time to a deadline on the wrapping 32-bit clock; at or below 0 once it has passed. Periods stay
// below 2^31 ms, so the difference read as signed is always the right side of the wrap.
LONG Remaining(DWORD deadline) { return static_cast<LONG>(deadline - GetTickCount()); }

// A stop waits out at most this much of a period, so that a header's period of days does not keep
// Stop, Close or the next file waiting; shorter periods run to their deadline as before.
constexpr LONG kLongestStopWaitMs = 1000;

LONG WaitLeft(DWORD deadline) {
    LONG left = Remaining(deadline);
    if (left <= 0 || (g_stopRequest && left > kLongestStopWaitMs)) return 0;
    return left;
}

bool Before(DWORD deadline) { return WaitLeft(deadline) > 0; }

DWORD TimeLeft(DWORD deadline) { return g_paused ? INFINITE : static_cast<DWORD>(WaitLeft(deadline)); }

// Taken at each deadline, so a new rate holds from the next frame.
DWORD Period() { return FramePeriod(FrameSpeed(g_player), g_rateShift); }

// Before a frame: ends at the deadline unless paused, one message per look at the clock. True
// when a step or seek ended it: that frame is now the one shown.
bool WaitForSound(const Stage& stage, std::int16_t frame, bool afterRing);

bool WaitThenShow(const Stage& stage) {
    if (SoundPaced()) return WaitForSound(stage, static_cast<std::int16_t>(g_player.curFrame + 1), false);
    DWORD deadline = GetTickCount() + Period();
    while (Before(deadline) || g_paused) {
        if (DispatchOne(stage, TimeLeft(deadline))) return true;
        if (SoundPaced()) return WaitForSound(stage, static_cast<std::int16_t>(g_player.curFrame + 1), false);
    }
    return false;
}

// After the ring frame: at least one message is looked at even when the period is 0.
bool WaitAfterRing(const Stage& stage) {
    if (SoundPaced()) return WaitForSound(stage, 1, true);
    DWORD deadline = GetTickCount() + Period();
    do {
        if (DispatchOne(stage, TimeLeft(deadline))) return true;
        if (SoundPaced()) return WaitForSound(stage, 1, true);
    } while (Before(deadline) || g_paused);
    return false;
}

// With a file's own sound at 1x: ends when the sound of `frame` starts (frame 1 of the next pass
// after the ring frame), unless paused. When the sound stops being the clock (another rate),
// the wait becomes one of the period. After a stop the next pass's sound is not waited for, and
// a frame's no longer than a timed wait would be.
bool WaitForSound(const Stage& stage, std::int16_t frame, bool afterRing) {
    bool looked = false;
    bool stopping = false;
    DWORD stopSince = 0;
    for (;;) {
        if (!SoundPaced()) return afterRing ? WaitAfterRing(stage) : WaitThenShow(stage);
        if (g_stopRequest) {
            if (!stopping) stopSince = GetTickCount();
            stopping = true;
            if (afterRing || static_cast<LONG>(GetTickCount() - stopSince) >= kLongestStopWaitMs) return false;
        }
        DWORD left = SoundTimeTo(frame, afterRing);
        if (left == 0 && !g_paused && (looked || !afterRing)) return false;
        if (DispatchOne(stage, g_paused ? INFINITE : left)) return true;
        looked = true;
    }
}

// With Play Once, the last frame of the pass is where playback ends.
bool OnceEnds(std::int16_t frames) { return g_playOnce && frames >= 1 && g_player.curFrame == frames - 1; }

void Advance() { AdvanceFrame(g_player); }

// A pass ends after frame `last`: the first pass shows the ring frame at once after frame N - 1,
// later passes show frames 2 ... N a period apart. After a step or seek the pass goes on as a
// later one from the frame shown, so that each frame, the last too, gets its period.
void PlayPasses(const Stage& stage, std::int16_t frames) {
    // Paced by its sound, the ring frame waits for its own sound in the first pass too.
    std::int16_t last = static_cast<std::int16_t>(SoundPaced() ? frames : frames - 1);
    do {
        while (!g_stopRequest && (g_player.curFrame < last || OnceEnds(frames))) {
            if (WaitThenShow(stage)) {
                last = frames;
                continue;
            }
            if (OnceEnds(frames)) return;
            Advance();
            // Not a wait: a frame that drew nothing must not push the next deadline back.
            if (DispatchOne(stage, 0, PM_REMOVE | PM_NOYIELD)) last = frames;
        }
        if (!g_stopRequest) Advance();  // the ring frame, or a quiet read past it
        if (WaitAfterRing(stage)) {
            last = frames;
            continue;
        }
        if (!g_stopRequest) {
            g_player.SeekFrame(1);
            FrameAdvanced(g_player);
            SoundNextPass();
        }
        last = frames;
    } while (!g_stopRequest);
}

// A normal window (captioned and not maximised) is made as tall as the picture at its client
// width. Where the work area cannot hold that, the window first moves up, then shrinks until the
// whole picture fits.
void FitWindow(HWND hwnd, int flicWidth, int flicHeight, PixelAspect aspect) {
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION || IsZoomed(hwnd)) return;
    RECT client, window, work;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    if (client.right < 1 || !SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    int frameWidth = (window.right - window.left) - client.right;
    int frameHeight = (window.bottom - window.top) - client.bottom;
    int room = work.bottom - work.top - frameHeight;
    int width = client.right;
    int height = PictureHeight(width, flicWidth, flicHeight, aspect);
    if (height > room && room > 0) {
        RECT fitted = FitPicture(RECT{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(room)},
                                 flicWidth, flicHeight, aspect);
        width = fitted.right - fitted.left;
        height = fitted.bottom - fitted.top;
    }
    if (height < 1 || (width == client.right && height == client.bottom)) return;
    int top = std::max<int>(work.top, std::min<int>(window.top, work.bottom - height - frameHeight));
    MoveWindow(hwnd, window.left, top, width + frameWidth, height + frameHeight, TRUE);
}

}  // namespace

void PlayFlic(HWND hwnd, const char* path) {
    if (g_player.Open(path) == 0) {
        g_seekTo = -1;
        return;
    }
    g_player.aspect = ShownAspect(g_player.header);
    g_frameStartsMs = FrameStartTimes(g_player);
    // A window size in effect sizes the window to each file's picture; else it keeps its width.
    if (g_windowHalves > 0) {
        SizeWindowToPicture(hwnd, g_player.flicWidth, g_player.flicHeight, g_player.aspect, g_windowHalves);
    } else {
        FitWindow(hwnd, g_player.flicWidth, g_player.flicHeight, g_player.aspect);
    }
    Stage stage{hwnd, GetDC(hwnd), ""};
    HDC hdc = stage.hdc;
    GetWindowText(hwnd, stage.title, sizeof stage.title);
    CaptionBase(stage.title);
    g_captionFrame = -2;  // none set yet: the first look sets the caption while playing
    RECT client;
    GetClientRect(hwnd, &client);
    client = PlacePicture(client, g_player.flicWidth, g_player.flicHeight, g_player.aspect, FullScreen(hwnd));
    if (g_hFrameDib != 0) {
        GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
    }
    std::int16_t frames = g_player.header.frames;
    InvalidateRect(hwnd, nullptr, TRUE);
    BeginSeeking(g_player);
    DWORD attachStart = GetWorkMicroseconds();
    g_hFrameDib = g_player.Attach(0, &client, hdc);
    if (g_hFrameDib == 0) {
        MessageBox(hwnd, "Not Enough Memory", "** Error **", MB_ICONSTOP);
        g_stopRequest = 1;
    } else {
        SeekingAttached(g_player, true, GetWorkMicroseconds() - attachStart);
        SoundBegin(g_player);
    }
    ShowOsdAWhile();  // a new file
    if (!g_stopRequest) PlayPasses(stage, frames);
    EndOverlay(hwnd);
    SoundEnd();
    EndSeeking();
    g_seekTo = -1;
    if (g_hFrameDib != 0) {
        GlobalUnlock(g_hFrameDib);
        FrameRetained(g_player);
        // Stopped, the caption names the frame kept on screen.
        SetPlayerCaption(hwnd, stage.title, g_player.path, RetainedFrame(), FrameStops(g_player));
    } else {
        SetWindowText(hwnd, stage.title);
    }
    g_player.Close();
    ReleaseDC(hwnd, hdc);
}
