#include "flic/diagnostics.h"
#include "player/flic_player.h"

namespace {

FrameTap g_frameTap = nullptr;
void* g_frameTapContext = nullptr;

// Whether no byte can be read at the file position (also when the position cannot be told).
bool AtOrPastEnd(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    if (here >= 0) _llseek(file, here, 0);
    return here < 0 || end < 0 || here >= end;
}

}  // namespace

void SetFrameTap(FrameTap tap, void* context) {
    g_frameTap = tap;
    g_frameTapContext = context;
}

FrameTap CurrentFrameTap(void** context) {
    *context = g_frameTapContext;
    return g_frameTap;
}

int FlicPlayer::NextFrame() {
    ++curFrame;
    curOffset = _llseek(hFile, 0, 1);
    frame.Read(*this);
    if (g_frameTap != nullptr) g_frameTap(g_frameTapContext, curFrame);
    return 1;
}

LONG FlicPlayer::FrameOffset(std::int16_t n) {
    if (n == curFrame) return curOffset;
    _llseek(hFile, static_cast<LONG>(header.oframe1), 0);
    for (int i = 0; i < n; ++i) {
        // Past the end every further Skip fails the same way without moving: a frame number
        // far beyond a short file costs no more header reads than the file has frames.
        if (frame.Skip(hFile) == 0 && AtOrPastEnd(hFile)) break;
    }
    return _llseek(hFile, 0, 1);
}

int FlicPlayer::SeekFrame(std::int16_t n) {
    _llseek(hFile, FrameOffset(n), 0);
    curFrame = static_cast<std::int16_t>(n - 1);
    NextFrame();
    return 1;
}
