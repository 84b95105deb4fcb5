// The USER layer's record of a class and of a window. Backends read these (never write them)
// to show a window; user/ changes them and tells the backend what changed.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/device_surface.h"

namespace platform {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    WORD menuId = 0;  // menu resource; 0 for none
};

// The update region, kept as its bounding rectangle in client coordinates.
struct UpdateRegion {
    bool empty = true;
    bool erase = false;
    RECT bounds{};
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0;
    RECT rect{};  // the whole window, screen coordinates
    HMENU menu = 0;
    HWND owner = 0;
    bool visible = false;
    bool topmost = false;
    bool zoomed = false;  // maximised by the user through the window manager
    RECT normalRect{};  // the rectangle it has when not maximised
    bool enabled = true;  // a modal window above it takes its input
    bool acceptsFiles = false;  // DragAcceptFiles
    bool placeBySystem = false;  // created at CW_USEDEFAULT: the backend chooses the place
    bool destroying = false;
    UpdateRegion update;
    RECT paintRect{};  // what BeginPaint is painting, while it is
    gdi::DeviceSurface surface;  // the client area: its size is the client size
    std::vector<HDC> deviceContexts;
    OVERLAY overlay{};  // SetWindowOverlay; all zero: none

    // Dialogs only.
    DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    int dialogResult = 0;
    std::vector<int> controlIds;  // of the template's controls, for SetDlgItemText
    int unitX = 0, unitY = 0;  // the template font's base units in pixels, for MapDialogRect
};

// The live window with this handle (until DestroyWindow has finished with it), or null.
const Window* FindWindow(HWND hwnd);
// Every live top-level window, in creation order.
std::vector<HWND> TopLevelWindows();

}  // namespace platform
