#include "player/flic_player.h"

namespace {

FrameTap g_frameTap = nullptr;
void* g_frameTapContext = nullptr;

}  // namespace

void SetFrameTap(FrameTap tap, void* context) {
    g_frameTap = tap;
    g_frameTapContext = context;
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
    for (int i = 0; i < n; ++i) frame.Skip(hFile);
    return _llseek(hFile, 0, 1);
}

int FlicPlayer::SeekFrame(std::int16_t n) {
    _llseek(hFile, FrameOffset(n), 0);
    curFrame = static_cast<std::int16_t>(n - 1);
    NextFrame();
    return 1;
}
