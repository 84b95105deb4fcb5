// The headless sound device: it plays at exactly its rate against the backend's clock (virtual
// or real) and records what it played and when, so tests can check sound against frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mmsystem/sound_device.h"

namespace headless {

class HeadlessBackend;

// A stretch of one written block played without a break.
struct PlayedPiece {
    double startMs;  // the tick at which its first byte began to play
    DWORD tag;  // the block's dwUser
    DWORD offset;  // of its first byte within the block
    DWORD bytes;
    double volume;  // of the left channel while it played
};

struct SoundRecording {
    DWORD bytesPerSecond = 0;  // of the device opened last
    int opened = 0;  // devices opened so far
    int open = 0;  // devices open now
    std::vector<PlayedPiece> pieces;
    std::vector<BYTE> played;  // every byte played, in order
    struct Event {
        double ms;
        std::string what;  // "pause", "restart", "reset", "close"
    };
    std::vector<Event> events;
    // The tick at which byte `index` of played began to play; -1 past the end.
    double TimeOfPlayed(std::size_t index) const;
    void Clear() { *this = SoundRecording{open}; }
    explicit SoundRecording(int stillOpen = 0) : open(stillOpen) {}
};

std::unique_ptr<platform::SoundDevice> OpenRecordingDevice(HeadlessBackend& backend, SoundRecording& recording,
                                                           const platform::SoundFormat& format);

}  // namespace headless
