// The on-screen display and the seek bar, as the window system draws them over the picture.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "player/flic_player.h"

std::int16_t g_osdKept = 0;
std::int16_t g_seekBarShown = 0;

namespace {

DWORD g_osdUntil = 0;
bool g_osdTiming = false;  // g_osdUntil is a deadline still to come

// Deadlines compare by their distance, so a wrap of the tick count does not end them early.
bool OsdTimed() {
    if (g_osdTiming && static_cast<std::int32_t>(g_osdUntil - GetTickCount()) <= 0) g_osdTiming = false;
    return g_osdTiming;
}

// What the display's text was made from, so that a look with nothing changed formats nothing.
struct OsdInputs {
    int stops = -1, shown = -1, speed = -1, rateShift = 0;
    bool paused = false, once = false;
    bool operator==(const OsdInputs&) const = default;
};
OsdInputs g_osdMadeFrom;
char g_osdLine[96] = "";

// Appends to a line of fixed room, cutting what does not fit; formatting here runs at every frame.
struct Line {
    char* at;
    char* end;  // the last byte, kept for the terminating zero
    void Put(std::string_view s) {
        std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(end - at));
        std::memcpy(at, s.data(), n);
        at += n;
        *at = '\0';
    }
    void Number(long long v, int digits = 1) {
        char buf[24];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        (void)ec;
        for (int pad = digits - static_cast<int>(p - buf); pad > 0; --pad) Put("0");
        Put(std::string_view(buf, static_cast<std::size_t>(p - buf)));
    }
    // m:ss.cc
    void Clock(long long ms) {
        long long cs = ms / 10;
        Number(cs / 6000);
        Put(":");
        Number(cs / 100 % 60, 2);
        Put(".");
        Number(cs % 100, 2);
    }
};

}  // namespace

void ShowOsdAWhile() {
    g_osdUntil = GetTickCount() + kOsdShowMs;
    g_osdTiming = true;
}

void OsdText(const FlicPlayer& player, bool paused, bool once, int rateShift, char (&text)[96]) {
    int stops = FrameStops(player);
    int shown = ShownFrame(player);
    Line line{text, text + sizeof text - 1};
    text[0] = '\0';
    line.Number(shown + 1);
    line.Put("/");
    line.Number(stops);
    line.Put("  ");
    line.Clock(static_cast<long long>(shown) * player.header.speed);
    line.Put(" / ");
    line.Clock(static_cast<long long>(stops) * player.header.speed);
    line.Put("  ");
    rateShift = std::clamp(rateShift, kMinRateShift, kMaxRateShift);
    if (rateShift < 0) line.Put("1/");
    line.Number(1 << (rateShift < 0 ? -rateShift : rateShift));
    line.Put("\u00d7");
    if (paused) line.Put("  paused");
    if (once) line.Put("  once");
}

RECT SeekBarRect(const RECT& picture) {
    int top = std::max<int>(picture.top, picture.bottom - kSeekBarHeight);
    return RECT{picture.left, static_cast<std::int16_t>(top), picture.right, picture.bottom};
}

std::int16_t SeekBarStop(const RECT& bar, int x, int stops) {
    long width = bar.right - bar.left;
    if (width <= 0 || stops <= 1) return 0;
    long along = std::clamp<long>(x - bar.left, 0, width);
    return static_cast<std::int16_t>(std::min<long>(along * stops / width, stops - 1));
}

void FollowOverlay(HWND hwnd) {
    OVERLAY overlay{};
    const FlicPlayer& player = g_player;
    if (player.Attached()) {
        if (g_osdKept || OsdTimed()) {
            OsdInputs now{FrameStops(player), ShownFrame(player), static_cast<int>(player.header.speed), g_rateShift,
                          g_paused != 0, g_playOnce != 0};
            if (!(now == g_osdMadeFrom)) {
                OsdText(player, now.paused, now.once, now.rateShift, g_osdLine);
                g_osdMadeFrom = now;
            }
            std::memcpy(overlay.text, g_osdLine, sizeof overlay.text);
            overlay.textAt = POINT{static_cast<std::int16_t>(player.destRect.left + 8),
                                   static_cast<std::int16_t>(player.destRect.top + 8)};
        }
        if (g_seekBarShown) {
            RECT picture{player.destRect.left, player.destRect.top,
                         static_cast<std::int16_t>(player.destRect.left + player.bufWidth),
                         static_cast<std::int16_t>(player.destRect.top + player.bufHeight)};
            overlay.bar = SeekBarRect(picture);
            // Lit to the end of the shown frame's stretch of the bar.
            long width = overlay.bar.right - overlay.bar.left, stops = FrameStops(player);
            overlay.barLit = static_cast<std::int16_t>(((ShownFrame(player) + 1) * width + stops - 1) / stops);
        }
    }
    SetWindowOverlay(hwnd, &overlay);
}

void EndOverlay(HWND hwnd) {
    g_osdTiming = false;
    SetWindowOverlay(hwnd, nullptr);
}

DWORD OverlayWait(DWORD waitMs) {
    if (g_osdKept || !OsdTimed()) return waitMs;
    DWORD left = g_osdUntil - GetTickCount();
    return std::min(waitMs, left);
}
