#include <algorithm>

#include "player/flic_player.h"

std::int16_t g_playing = 0;
std::int16_t g_paused = 0;
std::int16_t g_stopRequest = 0;
HGLOBAL g_hFrameDib = 0;
HACCEL g_hAccel = 0;

namespace {

// The window playback shows in and the device context it holds for the whole playback.
struct Stage {
    HWND hwnd;
    HDC hdc;
};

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
    MessageBox(stage.hwnd, "Not Enough Memory", "** Error **", MB_ICONSTOP);
    // As the Stop command does: a paused wait has to end as well.
    g_stopRequest = 1;
    g_paused = 0;
}

// A new frame buffer at the client's size, showing the frame shown now. Deltas build on the
// frames before them, so frames 1 ... curFrame are read again; without a device context the
// decoders neither draw nor select palettes, and reading them through FlicFrame::Read rather
// than NextFrame keeps them from the frame tap; a damaged frame among them had its box when it
// was first read. The file position and curFrame are left as
// they were, so the loop goes on with the next frame.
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

    DeselectPalette(player, stage.hdc);
    player.hdc = 0;
    for (int n = 1; n <= shownFrame; ++n) player.frame.Read(player, true);
    player.hdc = stage.hdc;
    if (player.hPalette != 0) {
        player.hOldPalette = SelectPalette(player.hdc, player.hPalette, FALSE);
        RealizePalette(player.hdc);
    }
    DrawWholeFrame(player);

    player.curFrame = shownFrame;
    player.curOffset = shownOffset;
    _llseek(player.hFile, next, 0);
}

// The picture follows the client area: a new fitted width makes a new frame buffer, a new
// place alone moves it. An empty client (minimised) keeps the frame buffer as it is; once a
// stop is asked for nothing more is shown, so the picture is left alone too.
void FollowClient(const Stage& stage) {
    if (g_stopRequest || g_hFrameDib == 0) return;
    RECT client;
    GetClientRect(stage.hwnd, &client);
    if (client.right - client.left < 1 || client.bottom - client.top < 1) return;
    RECT fit = FitPicture(client, g_player.flicWidth, g_player.flicHeight);
    if (fit.right - fit.left != g_player.bufWidth) {
        Reattach(stage, fit);
    } else if (fit.left != g_player.destRect.left || fit.top != g_player.destRect.top) {
        g_player.destRect = fit;
        InvalidateRect(stage.hwnd, nullptr, TRUE);  // the bands where the picture was
    }
}

// One message at most (a shortcut key becomes its command), then the picture is brought to the window's width: every wait of the
// loop goes through here, paused or not. First an empty queue is waited on for up to `waitMs`
// (the time left to the deadline, INFINITE while paused); anything that may matter ends that
// wait early.
void DispatchOne(const Stage& stage, DWORD waitMs, UINT look = PM_REMOVE) {
    if (waitMs != 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, look) && !TranslateAccelerator(stage.hwnd, g_hAccel, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    FollowClient(stage);
}

// Deadlines compare as unsigned 32-bit tick counts.
bool Before(DWORD deadline) { return GetTickCount() < deadline; }

DWORD TimeLeft(DWORD deadline) {
    if (g_paused) return INFINITE;
    DWORD now = GetTickCount();
    return now < deadline ? deadline - now : 0;
}

// Before a frame: ends at the deadline unless paused, one message per look at the clock.
void WaitThenShow(const Stage& stage, DWORD period) {
    DWORD deadline = GetTickCount() + period;
    while (Before(deadline) || g_paused) DispatchOne(stage, TimeLeft(deadline));
}

// After the ring frame: at least one message is looked at even when the period is 0.
void WaitAfterRing(const Stage& stage, DWORD period) {
    DWORD deadline = GetTickCount() + period;
    do {
        DispatchOne(stage, TimeLeft(deadline));
    } while (Before(deadline) || g_paused);
}

void PlayPasses(const Stage& stage, std::int16_t frames, DWORD period) {
    do {
        for (int i = 1; i < frames && !g_stopRequest; ++i) {
            WaitThenShow(stage, period);
            g_player.NextFrame();
            // Not a wait: a frame that drew nothing must not push the next deadline back.
            DispatchOne(stage, 0, PM_REMOVE | PM_NOYIELD);
        }
        if (!g_stopRequest) g_player.NextFrame();  // the ring frame, or a quiet read past it
        WaitAfterRing(stage, period);
        if (!g_stopRequest) g_player.SeekFrame(1);
    } while (!g_stopRequest);
}

// A normal window (captioned and not maximised) is made as tall as the picture at its client
// width. Where the work area cannot hold that, the window first moves up, then shrinks until the
// whole picture fits.
void FitWindow(HWND hwnd, int flicWidth, int flicHeight) {
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION || IsZoomed(hwnd)) return;
    RECT client, window, work;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    if (client.right < 1 || !SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    int frameWidth = (window.right - window.left) - client.right;
    int frameHeight = (window.bottom - window.top) - client.bottom;
    int room = work.bottom - work.top - frameHeight;
    int width = client.right;
    int height = PictureHeight(width, flicWidth, flicHeight);
    if (height > room && room > 0) {
        RECT fitted = FitPicture(RECT{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(room)},
                                 flicWidth, flicHeight);
        width = fitted.right - fitted.left;
        height = fitted.bottom - fitted.top;
    }
    if (height < 1 || (width == client.right && height == client.bottom)) return;
    int top = std::max<int>(work.top, std::min<int>(window.top, work.bottom - height - frameHeight));
    MoveWindow(hwnd, window.left, top, width + frameWidth, height + frameHeight, TRUE);
}

}  // namespace

void PlayFlic(HWND hwnd, const char* path) {
    if (g_player.Open(path) == 0) return;
    FitWindow(hwnd, g_player.flicWidth, g_player.flicHeight);
    HDC hdc = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    client = FitPicture(client, g_player.flicWidth, g_player.flicHeight);
    if (g_hFrameDib != 0) {
        GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
    }
    std::int16_t frames = g_player.header.frames;
    InvalidateRect(hwnd, nullptr, TRUE);
    g_hFrameDib = g_player.Attach(0, &client, hdc);
    if (g_hFrameDib == 0) {
        MessageBox(hwnd, "Not Enough Memory", "** Error **", MB_ICONSTOP);
        g_stopRequest = 1;
    }
    if (!g_stopRequest) PlayPasses(Stage{hwnd, hdc}, frames, g_player.header.speed);
    if (g_hFrameDib != 0) GlobalUnlock(g_hFrameDib);
    g_player.Close();
    ReleaseDC(hwnd, hdc);
}
