/*
 * Creates, shows, retitles and destroys windows, keeping the records in the window table and the
 * backend's picture of them in step. CreateWindow registers the record and tells the backend
 * before it sends WM_CREATE, so the window procedure can already use the handle. DestroyWindow
 * takes this apart again, owned windows first. The other calls find the record by its handle and
 * do nothing when there is none.
 */
#include <algorithm>
#include <cstring>

#include "platform/handles.h"
#include "platform/user/geometry.h"
#include "platform/user/user_internal.h"

namespace {

using platform::Window;

// The system's choices for CW_USEDEFAULT: a cascade corner and three quarters of the screen.
RECT InitialRect(int x, int y, int width, int height) {
    RECT work = platform::CurrentBackend().WorkArea();
    // A default x decides y as well, whatever y was passed. For a work area of 640 x 480 at 0,0
    // the corner is 40,30, and a default width gives 480 x 360.
    if (x == CW_USEDEFAULT) {
        x = work.left + (work.right - work.left) / 16;
        y = work.top + (work.bottom - work.top) / 16;
    }
    if (width == CW_USEDEFAULT) {
        width = (work.right - work.left) * 3 / 4;
        height = (work.bottom - work.top) * 3 / 4;
    }
    return user_geometry::RectOf(x, y, std::max(width, 0), std::max(height, 0));
}

void DestroyOwnedWindows(HWND owner) {
    for (HWND hwnd : user_internal::AllWindows()) {
        const Window* window = platform::FindWindow(hwnd);
        // The list is a snapshot, and destroying one window can take others in it along, so each
        // handle is looked up again before use.
        if (window != nullptr && window->owner == owner) DestroyWindow(hwnd);
    }
}

}  // namespace

namespace user_internal {

std::unique_ptr<Window> MakeWindow(HWND hwnd, const WindowClass& windowClass, LPCSTR title, DWORD style,
                                   HWND owner) {
    auto window = std::make_unique<Window>();
    window->hwnd = hwnd;
    // Only the address is kept, so the class must outlive the window.
    window->windowClass = &windowClass;
    window->proc = windowClass.proc;
    window->title = title != nullptr ? title : "";
    // The record starts hidden whatever the caller asked for. ShowWindow sets the bit together
    // with `visible`, so the first showing counts as a change.
    window->style = style & ~WS_VISIBLE;
    window->owner = owner;
    window->surface.paletteDevice = platform::CurrentBackend().PaletteDevice();
    window->surface.onDraw = [hwnd](const RECT& r) {
        user_internal::NoteActivity();
        platform::CurrentBackend().ClientDrawn(hwnd, r);
    };
    window->surface.beforeDraw = [hwnd] { platform::CurrentBackend().ClientDrawing(hwnd); };
    return window;
}

}  // namespace user_internal

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const platform::WindowClass* windowClass = user_internal::KnownClass(className);
    if (windowClass == nullptr) return 0;
    HWND hwnd = platform::NewHandle(platform::HandleKind::Window);
    if (hwnd == 0) return 0;
    Window& window = user_internal::AddWindow(user_internal::MakeWindow(hwnd, *windowClass, windowName, style, parent));
    // A menu passed by the caller wins over the class's own. Either way the window then owns it,
    // and DestroyWindow frees it.
    if (menu == 0 && windowClass->menuId != 0) menu = LoadMenu(instance, MAKEINTRESOURCE(windowClass->menuId));
    window.menu = menu;
    window.placeBySystem = x == CW_USEDEFAULT;
    window.rect = InitialRect(x, y, width, height);
    window.normalRect = window.rect;
    user_internal::Relayout(window);
    platform::CurrentBackend().WindowCreated(window);

    // Lives on the stack, so the pointer in lParam is good only while WM_CREATE is handled. The
    // style here still has WS_VISIBLE as requested, unlike the record's.
    CREATESTRUCT create{param, instance, menu, parent, window.rect.bottom - window.rect.top,
                        window.rect.right - window.rect.left, window.rect.top, window.rect.left,
                        static_cast<LONG>(style), windowName, className};
    // An answer of -1 refuses the creation; the window is then taken down by the normal route,
    // WM_DESTROY included.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if ((style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    bool wasVisible = window->visible;
    window->visible = cmdShow != SW_HIDE;
    if (window->visible != wasVisible) {
        if (window->visible) window->style |= WS_VISIBLE;
        else window->style &= ~WS_VISIBLE;
        // A newly shown window needs painting in full; dialogs are not invalidated here.
        if (window->visible && window->dialogProc == nullptr) user_internal::InvalidateWhole(*window, true);
        platform::CurrentBackend().WindowChanged(*window, platform::WindowChange::Visibility);
    }
    // Told every time: the manager may have let go of the state without the window hearing of it.
    if (cmdShow == SW_SHOWMAXIMIZED || cmdShow == SW_RESTORE) {
        window->zoomed = cmdShow == SW_SHOWMAXIMIZED;
        platform::CurrentBackend().WindowChanged(*window, platform::WindowChange::Zoom);
    }
    return wasVisible ? TRUE : FALSE;
}

void UpdateWindow(HWND hwnd) {
    const Window* window = platform::FindWindow(hwnd);
    // Sent directly rather than queued, so the painting is done when this returns.
    if (window != nullptr && window->visible && !window->update.empty) SendMessage(hwnd, WM_PAINT, 0, 0);
}

BOOL DestroyWindow(HWND hwnd) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || window->destroying) return FALSE;
    // Set before any message goes out: a nested DestroyWindow from the WM_DESTROY handler returns
    // FALSE here instead of destroying twice, and AcceptsInput turns the window away.
    window->destroying = true;
    DestroyOwnedWindows(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    platform::CurrentBackend().WindowDestroyed(hwnd);
    // The device contexts go while the record, and the surface in it, still exist; RemoveWindow
    // frees both, and `window` dangles after it.
    for (HDC dc : window->deviceContexts) gdi::DeleteSurfaceDC(dc);
    user_internal::DestroyMenuTree(window->menu);
    user_internal::PurgeMessages(hwnd);
    user_internal::RemoveWindow(hwnd);
    return TRUE;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    std::string title = text != nullptr ? text : "";
    // An unchanged title counts as success, but the backend is not told.
    if (title == window->title) return TRUE;
    window->title = std::move(title);
    platform::CurrentBackend().WindowChanged(*window, platform::WindowChange::Text);
    return TRUE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    const Window* window = platform::FindWindow(hwnd);
    if (window == nullptr || buffer == nullptr || size <= 0) return 0;
    // One byte is kept for the zero: a size of 4 turns "Player" into "Pla" and returns 3.
    std::size_t n = std::min<std::size_t>(window->title.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, window->title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
