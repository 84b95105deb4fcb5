// A whole file played the way the player plays it: frame 0 by Attach, then every frame up to
// the ring frame and one read past it, at several window widths and both kinds of device.
#include "fuzz/memory_file.h"
#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"

namespace {

void PlayAtWidth(const char* path, int width, bool paletteDevice) {
    FlicPlayer player;
    if (player.Open(path) == 0) return;
    gdi::DeviceSurface surface;
    surface.Resize(width > 0 ? width : 1, 64);
    surface.paletteDevice = paletteDevice;
    HDC dc = gdi::CreateSurfaceDC(&surface);
    RECT rect{0, 0, static_cast<std::int16_t>(width), 64};
    HGLOBAL block = player.Attach(0, &rect, dc);
    if (block != 0) {
        // Bounded however large the header's count: real files have at most a few thousand.
        int frames = player.header.frames < 0 ? 0 : player.header.frames;
        if (frames > 300) frames = 300;
        for (int n = 0; n <= frames; ++n) player.NextFrame();
        player.SeekFrame(1);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    player.Close();
    gdi::DeleteSurfaceDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    FlicPlayer probe;
    if (probe.Open(file.path()) == 0) return 0;
    int own = probe.flicWidth;
    probe.Close();
    for (int width : {1, 100, own, own * 3}) {
        if (width < 0 || width > 4000) continue;
        PlayAtWidth(file.path(), width, false);
        PlayAtWidth(file.path(), width, true);
    }
    return 0;
}
