#include "player/flic_player.h"

namespace {

// speed x 1000 / 70 in signed 32-bit arithmetic: the product wraps as two's complement, the
// division truncates toward zero.
DWORD FliSpeedToMs(DWORD speed) {
    auto product = static_cast<std::int32_t>(static_cast<DWORD>(speed) * 1000u);
    return static_cast<DWORD>(product / 70);
}

}  // namespace

int FlicPlayer::Open(const char* name) {
    Reset();
    hFile = _lopen(name, OF_READ);
    if (hFile == HFILE_ERROR) {
        hFile = 0;
        return 0;
    }
    BYTE raw[kFlicHeaderSize];
    if (_lread(hFile, raw, sizeof raw) != sizeof raw) {
        Close();
        return 0;
    }
    header = ParseFlicHeader(raw);
    path = name;
    flicWidth = static_cast<std::int16_t>(header.width);
    flicHeight = static_cast<std::int16_t>(header.height);
    if (header.magic == kFlcMagic) {
        curOffset = static_cast<LONG>(header.oframe1);
    } else if (header.magic == kFliMagic) {
        header.oframe1 = kFlicHeaderSize;
        header.speed = FliSpeedToMs(header.speed);
        curOffset = kFlicHeaderSize;
    } else {
        Close();
        return 0;
    }
    ScanAudioTrack(*this);
    // The header's speed is wrong in files with their own sound: a frame lasts one audio chunk.
    if (audio.Present()) header.speed = static_cast<DWORD>(std::uint64_t{audio.firstSamples} * 1000 / audio.rate);
    return 1;
}

int FlicPlayer::Close() {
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
