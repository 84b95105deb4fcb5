// Counting the work that hostile files cause, never timing it: drawing calls, chunks handed
// to decoders, frames read, read system calls and resident memory of this process.
#pragma once

#include <fstream>
#include <string>

#include "flic/diagnostics.h"
#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"

namespace robust {

// read() calls this process made so far (each _lread or _hread makes at least one).
inline long ReadCalls() {
    std::ifstream in("/proc/self/io");
    std::string name;
    long value = -1;
    while (in >> name >> value) {
        if (name == "syscr:") return value;
    }
    return -1;
}

// Resident pages, from the second field of /proc/self/statm.
inline long ResidentPages() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = -1;
    in >> size >> resident;
    return resident;
}

class DrawCount {
public:
    DrawCount() {
        previous_ = gdi::SetDibDrawObserver([this](const gdi::DibDrawCall& call) {
            ++calls;
            if (call.width > 0 && call.height > 0) pixels += static_cast<long>(call.width) * call.height;
        });
    }
    ~DrawCount() { gdi::SetDibDrawObserver(previous_); }
    DrawCount(const DrawCount&) = delete;
    DrawCount& operator=(const DrawCount&) = delete;

    long calls = 0;
    long pixels = 0;  // the areas asked for, before clipping

private:
    gdi::DibDrawObserver previous_;
};

// Chunks the frame reader met (handed to a decoder or stepped over) while it lives.
class ChunkCount {
public:
    ChunkCount() { SetChunkTap([](void* self, WORD, std::size_t) { ++static_cast<ChunkCount*>(self)->chunks; }, this); }
    ~ChunkCount() { SetChunkTap(nullptr, nullptr); }
    ChunkCount(const ChunkCount&) = delete;
    ChunkCount& operator=(const ChunkCount&) = delete;
    long chunks = 0;
};

}  // namespace robust
