#include "player/flic_player.h"

std::int16_t g_playing = 0;
std::int16_t g_paused = 0;
std::int16_t g_stopRequest = 0;
HGLOBAL g_hFrameDib = 0;

namespace {

void DispatchOne() {
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Deadlines compare as unsigned 32-bit tick counts.
bool Before(DWORD deadline) { return GetTickCount() < deadline; }

// Before a frame: ends at the deadline unless paused, one message per look at the clock.
void WaitThenShow(DWORD period) {
    DWORD deadline = GetTickCount() + period;
    while (Before(deadline) || g_paused) DispatchOne();
}

// After the ring frame: at least one message is looked at even when the period is 0.
void WaitAfterRing(DWORD period) {
    DWORD deadline = GetTickCount() + period;
    do {
        DispatchOne();
    } while (Before(deadline) || g_paused);
}

void PlayPasses(std::int16_t frames, DWORD period) {
    do {
        for (int i = 1; i < frames && !g_stopRequest; ++i) {
            WaitThenShow(period);
            g_player.NextFrame();
            DispatchOne();
        }
        if (!g_stopRequest) g_player.NextFrame();  // the ring frame, or a quiet read past it
        WaitAfterRing(period);
        if (!g_stopRequest) g_player.SeekFrame(1);
    } while (!g_stopRequest);
}

}  // namespace

void PlayFlic(HWND hwnd, const char* path) {
    if (g_player.Open(path) == 0) return;
    HDC hdc = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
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
    if (!g_stopRequest) PlayPasses(frames, g_player.header.speed);
    if (g_hFrameDib != 0) GlobalUnlock(g_hFrameDib);
    g_player.Close();
    ReleaseDC(hwnd, hdc);
}
