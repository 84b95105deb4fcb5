#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "flic/diagnostics.h"
#include "platform/gdi/device_surface.h"
#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"

namespace test {

// Records the chunks the frame reader hands out while it lives.
class ChunkLog {
public:
    ChunkLog() { SetChunkTap(&ChunkLog::Record, this); }
    ~ChunkLog() { SetChunkTap(nullptr, nullptr); }
    std::vector<std::pair<WORD, std::size_t>> chunks;

private:
    static void Record(void* self, WORD type, std::size_t size) {
        static_cast<ChunkLog*>(self)->chunks.emplace_back(type, size);
    }
};

// An offscreen device context for players that need to attach.
struct OffscreenDC {
    explicit OffscreenDC(int width = 320, int height = 200, bool palette = false) {
        surface.Resize(width, height);
        surface.paletteDevice = palette;
        dc = gdi::CreateSurfaceDC(&surface);
    }
    ~OffscreenDC() { gdi::DeleteSurfaceDC(dc); }
    gdi::DeviceSurface surface;
    HDC dc = 0;
};

inline std::vector<headless::RecordedMessageBox>& MessageBoxes() { return headless::DefaultBackend().messageBoxes; }

}  // namespace test
