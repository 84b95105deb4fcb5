// The view modes: the pixel aspect, Integer Fit, the picture's and the window's sizes.
#include <algorithm>

#include "player/flic_player.h"

// Scales are counted in halves of an animation pixel, so 2 is 1:1 and 3 is one and a half.
// PictureSize turns such a scale and a pixel aspect into a picture size, which PlacePicture
// centres in a client area and SizeWindowToPicture wraps a window around. The latter also records
// the client size it reached, and WindowScaleFollows compares against that record to notice a
// resize made elsewhere and drop the window scale.
std::int16_t g_correctAspect = 0;
std::int16_t g_integerFit = 0;
std::int16_t g_pictureHalves = 0;
std::int16_t g_windowHalves = 0;

namespace {

// The client size SizeWindowToPicture last set; a different one is the user's.
int g_sizedWidth = -1;
// -1 means no size is on record, and WindowScaleFollows then leaves the scale alone.
int g_sizedHeight = -1;

RECT Centred(const RECT& client, int width, int height) {
    int left = client.left + (client.right - client.left - width) / 2;
    int top = client.top + (client.bottom - client.top - height) / 2;
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + width),
            static_cast<std::int16_t>(top + height)};
}

bool Fits(const RECT& client, PictureExtent size) {
    return size.width >= 1 && size.height >= 1 && size.width <= client.right - client.left &&
           size.height <= client.bottom - client.top;
}

}  // namespace

PixelAspect FileAspect(const FlicHeader& header) {
    if (header.magic == kFlcMagic) {
        FlicMaking making = MakingOf(header);
        int dx = making.aspectX;
        int dy = making.aspectY;
        // A zero in either term falls through to the size rule below.
        if (dx != 0 && dy != 0) {
            // A pixel drawn for a dx : dy screen is dx / dy times as tall as wide.
            if (dx > 4 * dy || dy > 4 * dx) return {};
            return {dx, dy};
        }
    }
    // These sizes filled a 4:3 screen: 320 wide needs 240 rows, and 200 x 6 / 5 = 240.
    if ((header.width == 320 && header.height == 200) || (header.width == 640 && header.height == 400)) return {6, 5};
    return {};
}

PixelAspect ShownAspect(const FlicHeader& header) { return g_correctAspect ? FileAspect(header) : PixelAspect{}; }

PictureExtent PictureSize(int flicWidth, int flicHeight, PixelAspect aspect, int halves) {
    // The height comes from the rounded width, and a one-pixel width at half scale stays 1 instead
    // of becoming 0.
    int width = std::max(1, flicWidth * halves / 2);
    return {width, PictureHeight(width, flicWidth, flicHeight, aspect)};
}

RECT PlacePicture(const RECT& client, int flicWidth, int flicHeight, PixelAspect aspect, bool fullScreen) {
    if (flicWidth < 1 || flicHeight < 1) return client;
    // A fixed scale too large for the client falls through to the modes below.
    if (fullScreen && g_pictureHalves > 0) {
        PictureExtent size = PictureSize(flicWidth, flicHeight, aspect, g_pictureHalves);
        if (Fits(client, size)) return Centred(client, size.width, size.height);
    }
    if (g_integerFit) {
        // Starts at the widest multiple and steps down until the height fits too: 320 x 200 at 6:5
        // in 1280 x 768 rejects k = 4 (960 rows) and takes k = 3 (960 x 720). A client narrower
        // than the picture gives k = 0 and skips the loop.
        for (int k = (client.right - client.left) / flicWidth; k >= 1; --k) {
            PictureExtent size = PictureSize(flicWidth, flicHeight, aspect, 2 * k);
            if (Fits(client, size)) return Centred(client, size.width, size.height);
        }
    }
    return FitPicture(client, flicWidth, flicHeight, aspect);
}

void SizeWindowToPicture(HWND hwnd, int flicWidth, int flicHeight, PixelAspect aspect, int halves) {
    if (halves < 1 || flicWidth < 1 || flicHeight < 1 || IsZoomed(hwnd)) return;
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0) return;  // full screen
    RECT client, window, work;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    int frameWidth = (window.right - window.left) - client.right;
    int frameHeight = (window.bottom - window.top) - client.bottom;
    PictureExtent want = PictureSize(flicWidth, flicHeight, aspect, halves);
    RECT room{0, 0, static_cast<std::int16_t>(std::max(1, work.right - work.left - frameWidth)),
              static_cast<std::int16_t>(std::max(1, work.bottom - work.top - frameHeight))};
    if (!Fits(room, want)) {
        RECT fitted = FitPicture(room, flicWidth, flicHeight, aspect);
        want = {fitted.right - fitted.left, fitted.bottom - fitted.top};
    }
    if (want.height < 1) return;
    int outerWidth = want.width + frameWidth, outerHeight = want.height + frameHeight;
    // The outer max wins, so a window wider than the work area keeps its left edge visible.
    int left = std::max<int>(work.left, std::min<int>(window.left, work.right - outerWidth));
    int top = std::max<int>(work.top, std::min<int>(window.top, work.bottom - outerHeight));
    // Recorded before the move, as MoveWindow sends its size messages before returning and a
    // handler may call WindowScaleFollows.
    g_sizedWidth = want.width;
    g_sizedHeight = want.height;
    if (want.width == client.right && want.height == client.bottom && left == window.left && top == window.top) return;
    MoveWindow(hwnd, left, top, outerWidth, outerHeight, TRUE);
    // What the window got, should the system have held it smaller.
    GetClientRect(hwnd, &client);
    g_sizedWidth = client.right;
    g_sizedHeight = client.bottom;
}

void SetWindowScale(int halves) {
    g_windowHalves = static_cast<std::int16_t>(halves);
    // Forgetting the old size keeps WindowScaleFollows from clearing the new scale before
    // SizeWindowToPicture has applied it.
    g_sizedWidth = g_sizedHeight = -1;
}

void WindowScaleFollows(HWND hwnd) {
    if (g_windowHalves == 0 || g_sizedWidth < 0) return;
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0) return;  // full screen is no resize
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right < 1 || client.bottom < 1) return;  // minimised
    if (client.right != g_sizedWidth || client.bottom != g_sizedHeight) g_windowHalves = 0;
}
