#pragma once

#include <QImage>

#include "platform/user/window_record.h"

namespace qtbackend {

// The window's device surface as Qt paints it, without a copy: its pixels are 0x00RRGGBB,
// which Qt takes as opaque RGB32. Null while the window has no surface.
inline QImage SurfaceImage(HWND hwnd) {
    const platform::Window* window = hwnd != 0 ? platform::FindWindow(hwnd) : nullptr;
    if (window == nullptr || window->surface.pixels.empty()) return QImage();
    const gdi::DeviceSurface& surface = window->surface;
    return QImage(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width, surface.height,
                  static_cast<qsizetype>(surface.width) * 4, QImage::Format_RGB32);
}

}  // namespace qtbackend
