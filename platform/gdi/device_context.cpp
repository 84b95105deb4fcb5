/*
 * Keeps the table that turns a device context handle into the surface it draws on and the palette
 * selected into it. Creating a context adds a record and deleting one drops it, while the drawing
 * and palette calls look theirs up through FindDC. A record only points to its surface and does
 * not own it.
 */
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/handles.h"

namespace {

std::unordered_map<HDC, gdi_internal::DeviceContext>& Contexts() {
    // Never freed, so contexts can still be looked up while static objects are destroyed at exit.
    static auto* contexts = new std::unordered_map<HDC, gdi_internal::DeviceContext>;
    return *contexts;
}

}  // namespace

namespace gdi_internal {

DeviceContext* FindDC(HDC dc) {
    if (platform::KindOf(dc) != platform::HandleKind::DeviceContext) return nullptr;
    auto it = Contexts().find(dc);
    return it == Contexts().end() ? nullptr : &it->second;
}

}  // namespace gdi_internal

namespace gdi {

void DeviceSurface::Resize(int w, int h) {
    Writing();  // a smaller size reuses the block
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    // Every pixel goes back to 0, even when the size stays the same. Negative sizes count as 0, so
    // Resize(-5, 10) leaves no pixels.
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

HDC CreateSurfaceDC(DeviceSurface* surface) {
    if (surface == nullptr) return 0;
    HDC dc = platform::NewHandle(platform::HandleKind::DeviceContext);
    if (dc != 0) Contexts()[dc] = gdi_internal::DeviceContext{surface, 0};
    return dc;
}

void DeleteSurfaceDC(HDC dc) {
    if (gdi_internal::FindDC(dc) == nullptr) return;
    Contexts().erase(dc);
    platform::ReleaseHandle(dc);
}

DeviceSurface* SurfaceOf(HDC dc) {
    auto* context = gdi_internal::FindDC(dc);
    return context == nullptr ? nullptr : context->surface;
}

}  // namespace gdi

int GetDeviceCaps(HDC dc, int index) {
    auto* context = gdi_internal::FindDC(dc);
    if (context == nullptr) return 0;
    bool palette = context->surface->paletteDevice;
    switch (index) {
        case RASTERCAPS: return palette ? RC_PALETTE : 0;
        case SIZEPALETTE: return palette ? 256 : 0;
        default: return 0;
    }
}
