// What the commands share: the device frames are drawn to, and number parsing.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"

// An offscreen surface in place of a window whose client area is `width` pixels wide. Its
// pixels are never read back, so its height is capped: a hostile header must not cost
// gigabytes of surface on top of the frame buffer.
struct OffscreenDevice {
    gdi::DeviceSurface surface;
    HDC dc = 0;
    ~OffscreenDevice() { gdi::DeleteSurfaceDC(dc); }
};

std::unique_ptr<OffscreenDevice> MakeOffscreenDevice(int width, const FlicPlayer& player, bool paletteDevice);

// A whole decimal number in [low, high].
bool ParseNumber(const std::string& text, long low, long high, long& value);
