/*
 * Makes the in-memory surface that frames are drawn to, shaped like the animation, and parses
 * bounded decimal numbers.
 */
#include "tools/zoetrix-tool/offscreen_device.h"

#include <algorithm>
#include <cstdlib>

std::unique_ptr<OffscreenDevice> MakeOffscreenDevice(int width, const FlicPlayer& player, bool paletteDevice) {
    constexpr long kMaxSurfaceRows = 2048;
    // For a 320x200 animation, width 640 gives 400 rows. A zero flicWidth gives 0, which the clamp
    // below raises to 1.
    long rows = player.flicWidth > 0 ? static_cast<long>(width) * player.flicHeight / player.flicWidth : 0;
    auto device = std::make_unique<OffscreenDevice>();
    device->surface.Resize(width, static_cast<int>(std::clamp(rows, 1L, kMaxSurfaceRows)));
    device->surface.paletteDevice = paletteDevice;
    device->dc = gdi::CreateSurfaceDC(&device->surface);
    return device;
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // `end` must have reached the terminator, so "12x" is refused; `value` is overwritten even
    // then.
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}
