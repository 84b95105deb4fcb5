#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

void SelectPlayerPalette(HDC hdc) {
    if (g_player.hPalette == 0) return;
    SelectPalette(hdc, g_player.hPalette, FALSE);
    RealizePalette(hdc);
}

// The live frame buffer during playback, the retained frame after it, else the background.
void Paint(HWND hwnd) {
    // A new client size erased it all, so the retained frame can take its new place here.
    FitRetainedFrame(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const FlicPlayer& p = g_player;
    if (p.lpbmi != nullptr) {
        SelectPlayerPalette(hdc);
        SetDIBitsToDevice(hdc, p.destRect.left, p.destRect.top, p.bufWidth, p.bufHeight, 0, 0, 0,
                          static_cast<UINT>(p.bufHeight), p.lpBits, p.lpbmi, static_cast<UINT>(p.colorUse));
    } else if (g_hFrameDib != 0) {
        auto* block = static_cast<BYTE*>(GlobalLock(g_hFrameDib));
        if (block != nullptr) {
            const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
            SelectPlayerPalette(hdc);
            SetDIBitsToDevice(hdc, p.destRect.left, p.destRect.top, info->bmiHeader.biWidth,
                              info->bmiHeader.biHeight, 0, 0, 0, static_cast<UINT>(p.bufHeight),
                              block + kDibPixelOffset, info, static_cast<UINT>(p.colorUse));
            GlobalUnlock(g_hFrameDib);
        }
    }
    EndPaint(hwnd, &ps);
}

// Full screen shows the picture on black, whatever the window's class background.
void EraseBlack(HWND hwnd, HDC hdc) {
    RECT client;
    GetClientRect(hwnd, &client);
    PatBlt(hdc, 0, 0, client.right, client.bottom, BLACKNESS);
}

bool g_closeAfterPlayback = false;

void Close(HWND hwnd) {
    if (g_playing) {
        // Playback ends first and the close comes back once it has. Posting it again at once
        // would keep the queue full, so the playback waits would spin until their deadlines.
        g_stopRequest = 1;
        g_paused = 0;
        g_closeAfterPlayback = true;
        return;
    }
    if (g_fullScreen) ToggleFullScreen(hwnd);  // what is saved is the window itself
    SaveSettings(hwnd);
    DestroyWindow(hwnd);
}

LRESULT RealizeOwnPalette(HWND hwnd) {
    if (g_player.hPalette == 0) return 0;
    HDC hdc = GetDC(hwnd);
    HPALETTE previous = SelectPalette(hdc, g_player.hPalette, FALSE);
    UINT count = RealizePalette(hdc);
    if (previous != 0) SelectPalette(hdc, previous, FALSE);
    ReleaseDC(hwnd, hdc);
    if (count != 0) InvalidateRect(hwnd, nullptr, FALSE);
    return static_cast<LRESULT>(count);
}

}  // namespace

void PlaybackEnded(HWND hwnd) {
    if (!g_closeAfterPlayback) return;
    g_closeAfterPlayback = false;
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

namespace {

LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            g_hFrameDib = 0;
            GetWindowRect(hwnd, &g_normalRect);
            DragAcceptFiles(hwnd, TRUE);
            ShowNavigationChecks(hwnd);
            ShowSoundChecks(hwnd);
            ShowViewChecks(hwnd);
            return 0;
        case WM_DESTROY:
            if (g_hFrameDib != 0) {
                GlobalFree(g_hFrameDib);
                g_hFrameDib = 0;
            }
            PostQuitMessage(0);
            return 0;
        case WM_PAINT: Paint(hwnd); return 0;
        case WM_ERASEBKGND:
            if (!g_fullScreen) return DefWindowProc(hwnd, message, wParam, lParam);
            EraseBlack(hwnd, static_cast<HDC>(wParam));
            return 1;
        case WM_CLOSE: Close(hwnd); return 0;
        case WM_COMMAND: return Command(hwnd, wParam);
        case WM_LBUTTONDOWN:
            if (!SeekBarPressed(lParam)) Drag(hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (!SeekBarPressed(lParam)) ToggleCaption(hwnd);
            return 0;
        case WM_LBUTTONUP: SeekBarReleased(); return 0;
        case WM_MOUSEMOVE: PointerMoved(wParam, lParam); return 0;
        case WM_MOUSELEAVE: PointerLeft(); return 0;
        case WM_RBUTTONUP: ContextMenu(hwnd, lParam); return 0;
        case WM_MBUTTONDOWN: return Command(hwnd, IDM_PAUSE);
        case WM_MOUSEWHEEL: WheelTurned(hwnd, wParam); return 0;
        case WM_XBUTTONDOWN: SideButton(hwnd, wParam); return 0;
        case WM_INITMENUPOPUP:
            RecentMenuOpening(hwnd, static_cast<HMENU>(wParam));
            ShowViewChecks(hwnd);
            return 0;
        case WM_DROPFILES: FileDropped(hwnd, static_cast<HDROP>(wParam)); return 0;
        case WM_QUERYNEWPALETTE: return RealizeOwnPalette(hwnd);
        case WM_PALETTECHANGED: return wParam == hwnd ? 0 : RealizeOwnPalette(hwnd);
        case WMU_IDENTIFY:
        case WMU_GETPALETTE:
        case WMU_GETFRAMEDIB:
        case WMU_GETFRAMESIZE: return PeerMessage(hwnd, message, wParam, lParam);
        case WMU_GOTOFRAME: GoToFrame(hwnd, static_cast<std::int16_t>(wParam)); return 0;
        case WMU_SETVOLUME: SetVolume(hwnd, wParam); return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = Handle(hwnd, message, wParam, lParam);
    // What a message changed (a file opened, playback ended) shows in Properties at once; while
    // playing, the loop also follows each frame there.
    FollowProperties();
    return result;
}
