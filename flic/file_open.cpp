/*
 * Opens a file for the player, fills in its header, variant and pixel kind, and leaves the
 * position at frame 0; closing returns the player to its empty state.
 */
#include "player/flic_player.h"

int FlicPlayer::Open(const char* name) {
    Reset();
    hFile = _lopen(name, OF_READ);
    if (hFile == HFILE_ERROR) {
        hFile = 0;
        return 0;
    }
    BYTE raw[kFlicHeaderSize]{};
    UINT got = _lread(hFile, raw, sizeof raw);
    RecognisedHeader recognised;
    // A failed _lread returns a value far above the buffer size, so the first test catches it.
    if (got > sizeof raw || !RecogniseHeader(raw, got, recognised)) {
        Close();
        return 0;
    }
    header = recognised.header;
    variant = recognised.variant;
    pixels = recognised.pixels;
    sixBitColor256 = variant == FileVariant::Fli12;
    frame.otherType = variant == FileVariant::Fli12 ? kShortHeaderFrameType : kFrameType;
    frameDelay = 0;
    path = name;
    flicWidth = static_cast<std::int16_t>(header.width);
    flicHeight = static_cast<std::int16_t>(header.height);
    curOffset = static_cast<LONG>(header.oframe1);
    _llseek(hFile, curOffset, 0);
    // Needs the header in place. 1102 samples at 22050 Hz then give a period of 49 ms, rounded
    // down.
    ScanAudioTrack(*this);
    // The header's speed is wrong in files with their own sound: a frame lasts one audio chunk.
    if (audio.Present()) header.speed = static_cast<DWORD>(std::uint64_t{audio.firstSamples} * 1000 / audio.rate);
    return 1;
}

int FlicPlayer::Close() {
    // Must precede Reset, which forgets the handle.
    _lclose(hFile);
    Reset();
    return 1;
}

void FlicPlayer::Reset() {
    curFrame = 0;
    hFile = 0;
    audio.Clear();
    Detach();
    hdc = 0;
}
