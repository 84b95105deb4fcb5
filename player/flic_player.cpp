#include "player/flic_player.h"

FlicPlayer g_player;

FlicFrame::FlicFrame() : hData(0) {}

FlicFrame::~FlicFrame() {
    if (hData != 0) GlobalFree(hData);
}

namespace {

void FreeTable(std::int16_t* table) {
    if (table != nullptr) LocalFree(LocalHandle(table));
}

}  // namespace

FlicPlayer::FlicPlayer() {
    curOffset = -1;
    hFile = 0;
    hPalette = 0;
    paletteCount = 0;
    colStart = rowStart = colRepeat = rowRepeat = nullptr;
}

FlicPlayer::~FlicPlayer() {
    if (hFile != 0) _lclose(hFile);
    if (hPalette != 0) DeleteObject(hPalette);
    FreeTable(colStart);
    FreeTable(rowStart);
    FreeTable(colRepeat);
    FreeTable(rowRepeat);
    // frame.hData goes with the embedded FlicFrame; the frame buffer block is the caller's.
}
