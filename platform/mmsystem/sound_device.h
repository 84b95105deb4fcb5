// What a backend supplies to play the samples waveOut is given: one stream of one PCM format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win16.h"

namespace platform {

struct SoundFormat {
    DWORD rate = 0;  // samples per second
    WORD channels = 1;
    WORD bits = 8;  // 8: unsigned, 16: signed little-endian
    DWORD BytesPerSample() const { return static_cast<DWORD>(channels) * (bits / 8); }
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Plays `size` bytes after those written before (`tag`: the block's dwUser).
    virtual void Write(const BYTE* data, std::size_t size, DWORD tag) = 0;
    // Bytes played (heard) since the open or the last Reset.
    virtual std::uint64_t Played() = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Drops what is not yet played; the count starts again at 0; a pause holds.
    virtual void Reset() = 0;
    virtual void SetVolume(double left, double right) = 0;  // 0 ... 1
};

}  // namespace platform
