// Stepping, going to a frame, the speed and Play Once. Playback shows the frame asked for at its
// next look at the queue (g_seekTo), right after the command that asked for it.
#include <algorithm>

#include "shell/shell.h"
#include "shell/window_procs.h"

std::int16_t g_playOnceChosen = 0;
std::int16_t g_osdChosen = 0;

namespace {

// From the frame shown, or from the one asked for and not yet shown, so that quick steps add up.
std::int16_t StepTarget(WPARAM id) {
    int stops = FrameStops(g_player);
    int from = g_seekTo >= 0 ? g_seekTo : ShownFrame(g_player);
    switch (id) {
        case IDM_NEXTFRAME: return static_cast<std::int16_t>(from + 1 < stops ? from + 1 : 0);
        case IDM_PREVFRAME: return static_cast<std::int16_t>(from > 0 ? from - 1 : stops - 1);
        case IDM_FIRSTFRAME: return 0;
        default: return static_cast<std::int16_t>(stops - 1);  // IDM_LASTFRAME
    }
}

// Opens the file paused, at `frame` (-1: at its first frame); returns when that playback ends.
void RunPaused(HWND hwnd, std::int16_t frame) {
    g_paused = 1;
    g_seekTo = frame;
    Command(hwnd, IDM_RUN);
}

void Step(HWND hwnd, WPARAM id) {
    if (!g_playing) {
        RunPaused(hwnd, -1);
        return;
    }
    g_paused = 1;
    g_seekTo = StepTarget(id);
}

void SetRateShift(int shift) { g_rateShift = static_cast<std::int16_t>(std::clamp(shift, kMinRateShift, kMaxRateShift)); }

void Check(HMENU menu, WPARAM id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

}  // namespace

void ShowNavigationChecks(HWND hwnd) {
    HMENU menu = MainMenu(hwnd);
    Check(menu, IDM_OSD, g_osdKept != 0);
    Check(menu, IDM_PLAYONCE, g_playOnce != 0);
    for (WPARAM id = IDM_RATE_1_8; id <= IDM_RATE_8; ++id)
        Check(menu, id, static_cast<int>(id) - static_cast<int>(IDM_RATE_1) == g_rateShift);
}

namespace {

void ChangeNavigation(HWND hwnd, WPARAM id) {
    switch (id) {
        case IDM_NEXTFRAME:
        case IDM_PREVFRAME:
        case IDM_FIRSTFRAME:
        case IDM_LASTFRAME: Step(hwnd, id); return;
        case IDM_FASTER: SetRateShift(g_rateShift + 1); return;
        case IDM_SLOWER: SetRateShift(g_rateShift - 1); return;
        case IDM_NORMALSPEED: SetRateShift(0); return;
        case IDM_PLAYONCE:
            g_playOnce = static_cast<std::int16_t>(1 - g_playOnce);
            g_playOnceChosen = 1;
            return;
        default:
            if (id >= IDM_RATE_1_8 && id <= IDM_RATE_8) SetRateShift(static_cast<int>(id) - static_cast<int>(IDM_RATE_1));
            return;
    }
}

}  // namespace

LRESULT Navigate(HWND hwnd, WPARAM id) {
    ChangeNavigation(hwnd, id);
    ShowOsdAWhile();
    ShowNavigationChecks(hwnd);
    return 0;
}

void ToggleOsd(HWND hwnd) {
    g_osdKept = static_cast<std::int16_t>(1 - g_osdKept);
    g_osdChosen = 1;
    ShowNavigationChecks(hwnd);
}

void GoToFrame(HWND hwnd, std::int16_t frame) {
    if (frame < 0) frame = 0;
    ShowOsdAWhile();
    if (!g_playing) {
        RunPaused(hwnd, frame);
        return;
    }
    g_seekTo = std::min<std::int16_t>(frame, static_cast<std::int16_t>(FrameStops(g_player) - 1));
}
