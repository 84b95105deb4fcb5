// Shared inside gdi/: the device-context and palette tables.
#pragma once

#include <vector>

#include "platform/gdi/device_surface.h"

namespace gdi_internal {

struct DeviceContext {
    gdi::DeviceSurface* surface = nullptr;
    HPALETTE palette = 0;  // the selected logical palette, 0 for the default one
};

DeviceContext* FindDC(HDC dc);
// Entries of a logical palette, or null when `palette` is not one.
const std::vector<PALETTEENTRY>* PaletteEntries(HPALETTE palette);

}  // namespace gdi_internal
