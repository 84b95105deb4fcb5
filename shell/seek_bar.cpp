// The seek bar: shown while the pointer is near the picture's bottom; a press on it goes to the
// frame under the pointer and dragging scrubs, each frame shown as a step shows it.
#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

bool g_scrubbing = false;
bool g_resumeAfterScrub = false;

int X(LPARAM lParam) { return static_cast<std::int16_t>(LOWORD(lParam)); }
int Y(LPARAM lParam) { return static_cast<std::int16_t>(HIWORD(lParam)); }

RECT Picture() {
    const FlicPlayer& p = g_player;
    return RECT{p.destRect.left, p.destRect.top, static_cast<std::int16_t>(p.destRect.left + p.bufWidth),
                static_cast<std::int16_t>(p.destRect.top + p.bufHeight)};
}

bool Seekable() { return g_playing && g_player.Attached(); }

// The bar and a few rows above it take a press: a bar of a few pixels is hard to hit.
bool OnBar(int x, int y) {
    if (!Seekable() || !g_seekBarShown) return false;
    RECT bar = SeekBarRect(Picture());
    return x >= bar.left && x < bar.right && y >= bar.top - kSeekBarHeight && y < bar.bottom;
}

void ScrubTo(int x) {
    std::int16_t stop = SeekBarStop(SeekBarRect(Picture()), x, FrameStops(g_player));
    std::int16_t now = g_seekTo >= 0 ? g_seekTo : ShownFrame(g_player);
    if (stop != now) g_seekTo = stop;
    ShowOsdAWhile();
}

void EndScrub() {
    if (!g_scrubbing) return;
    g_scrubbing = false;
    if (g_resumeAfterScrub && g_playing) g_paused = 0;
}

}  // namespace

bool SeekBarPressed(LPARAM lParam) {
    if (!OnBar(X(lParam), Y(lParam))) return false;
    g_scrubbing = true;
    g_resumeAfterScrub = g_paused == 0;
    g_paused = 1;  // held while the pointer scrubs, as a step holds it
    ScrubTo(X(lParam));
    return true;
}

void SeekBarReleased() { EndScrub(); }

void PointerMoved(WPARAM wParam, LPARAM lParam) {
    if (g_scrubbing) {
        // The release may have happened where it was not seen.
        if ((wParam & MK_LBUTTON) == 0) EndScrub();
        else if (Seekable()) ScrubTo(X(lParam));
        return;
    }
    g_seekBarShown = Seekable() && Y(lParam) >= Picture().bottom - kSeekBarReach ? 1 : 0;
}

void PointerLeft() {
    if (!g_scrubbing) g_seekBarShown = 0;
}
