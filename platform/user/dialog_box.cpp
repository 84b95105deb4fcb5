/*
 * Builds dialogs from template resources and runs them. LoadLayout turns a template into pixels,
 * CreateDialogWindow makes the window and its record, and the dialog's procedure then gets
 * WM_INITDIALOG. DialogBox goes on to run a modal loop until EndDialog marks the record or the
 * window is gone, while CreateDialog returns the handle without waiting. The record keeps the
 * units and control ids that MapDialogRect and SetDlgItemText need later.
 */
#include <algorithm>
#include <optional>

#include "platform/handles.h"
#include "platform/user/dialog_layout.h"
#include "platform/user/geometry.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"

namespace {

using platform::Window;

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* window = platform::FindWindow(dialog);
    if (window != nullptr && window->dialogProc(dialog, message, wParam, lParam)) return TRUE;
    // Closing a dialog from its frame means Cancel.
    if (message == WM_CLOSE) {
        // Posted as a command because DefWindowProc would destroy the window at once, and the
        // dialog's procedure could not answer the Cancel.
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

const platform::WindowClass& DialogClass() {
    static const platform::WindowClass dialogClass{"#dialog", 0, DialogWindowProc, 0, 0, 0, 0};
    return dialogClass;
}

// Centred on the owner's window, or on the screen without one.
RECT DialogRect(HWND owner, const platform::DialogLayout& layout) {
    RECT around = platform::CurrentBackend().WorkArea();
    if (const Window* o = platform::FindWindow(owner)) around = o->rect;
    platform::FrameInsets in = platform::CurrentBackend().Insets(layout.dialog.style, false);
    int width = layout.dialog.width + in.left + in.right;
    int height = layout.dialog.height + in.top + in.bottom;
    // The sum of the sides less the width, halved: an owner from 100 to 500 and a width of 200
    // give (600 - 200) / 2 = 200, leaving 100 on each side.
    int x = (around.left + around.right - width) / 2;
    int y = (around.top + around.bottom - height) / 2;
    return user_geometry::RectOf(x, y, width, height);
}

HWND CreateDialogWindow(HWND owner, const platform::DialogLayout& layout, DLGPROC proc) {
    HWND hwnd = platform::NewHandle(platform::HandleKind::Window);
    if (hwnd == 0) return 0;
    auto record = user_internal::MakeWindow(hwnd, DialogClass(), layout.dialog.caption.c_str(), layout.dialog.style, owner);
    // Set before AddWindow, because DialogWindowProc calls it without checking for null.
    record->dialogProc = proc;
    record->unitX = layout.units.x;
    record->unitY = layout.units.y;
    for (const platform::DialogControl& control : layout.dialog.controls) record->controlIds.push_back(control.id);
    record->rect = DialogRect(owner, layout);
    Window& window = user_internal::AddWindow(std::move(record));
    user_internal::Relayout(window);
    platform::CurrentBackend().DialogCreated(window, layout);
    return hwnd;
}

std::optional<platform::DialogLayout> LoadLayout(LPCSTR templateName) {
    WORD id = platform::ResourceNumber(templateName);
    auto text = platform::FindResource(platform::ResourceType::Dialog, id);
    auto dialog = text ? platform::ParseDialogTemplate(*text) : std::nullopt;
    if (!dialog) return std::nullopt;
    platform::BaseUnits units = platform::CurrentBackend().DialogBaseUnits(dialog->fontName, dialog->fontPoints);
    return platform::LayOutDialog(id, *dialog, units);
}

}  // namespace

int DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    auto layout = LoadLayout(templateName);
    if (!layout || dialogProc == nullptr) return -1;
    HWND hwnd = CreateDialogWindow(owner, *layout, dialogProc);
    if (hwnd == 0) return -1;

    user_internal::OwnerDisabled modal(owner);
    SendMessage(hwnd, WM_INITDIALOG, 0, 0);
    // Looks the window up afresh each time, since a handler may destroy it and leave an earlier
    // pointer dangling. EndDialog called during WM_INITDIALOG counts too, so such a dialog is
    // never shown.
    auto ended = [hwnd] {
        const Window* window = platform::FindWindow(hwnd);
        return window == nullptr || window->dialogEnded;
    };
    if (!ended()) ShowWindow(hwnd, SW_SHOW);
    user_internal::RunModalLoop(ended, [hwnd] { PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0); });
    const Window* window = platform::FindWindow(hwnd);
    // Must be read before DestroyWindow. A window that is already gone gives 0, even if EndDialog
    // had set a result.
    int result = window != nullptr ? window->dialogResult : 0;
    DestroyWindow(hwnd);
    return result;
}

HWND CreateDialog(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    auto layout = LoadLayout(templateName);
    if (!layout || dialogProc == nullptr) return 0;
    layout->modeless = true;
    HWND hwnd = CreateDialogWindow(owner, *layout, dialogProc);
    if (hwnd == 0) return 0;
    SendMessage(hwnd, WM_INITDIALOG, 0, 0);
    // WM_INITDIALOG may have destroyed it.
    if (platform::FindWindow(hwnd) == nullptr) return 0;
    if ((layout->dialog.style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Half the divisor is added so that the division rounds to the nearest pixel: with unitX 7, 10
// units give (70 + 2) / 4 = 18, and with unitY 13 they give (130 + 4) / 8 = 16.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    const Window* window = platform::FindWindow(dialog);
    if (window == nullptr || window->dialogProc == nullptr || rect == nullptr) return FALSE;
    // As LayOutDialog places the controls.
    auto toX = [&](int v) { return static_cast<std::int16_t>((v * window->unitX + 2) / 4); };
    auto toY = [&](int v) { return static_cast<std::int16_t>((v * window->unitY + 4) / 8); };
    *rect = RECT{toX(rect->left), toY(rect->top), toX(rect->right), toY(rect->bottom)};
    return TRUE;
}

BOOL EndDialog(HWND dialog, int result) {
    Window* window = user_internal::FindMutable(dialog);
    if (window == nullptr || window->dialogProc == nullptr) return FALSE;
    // Only marks the record; the window stays until DialogBox sees the mark, so the calling
    // procedure can finish with it still there.
    window->dialogEnded = true;
    window->dialogResult = result;
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    const Window* window = platform::FindWindow(dialog);
    if (window == nullptr || window->dialogProc == nullptr || text == nullptr) return FALSE;
    // -1 is the id of every control that is never addressed.
    if (id == -1 || std::find(window->controlIds.begin(), window->controlIds.end(), id) == window->controlIds.end())
        return FALSE;
    // The text goes to the backend alone; the window's record is not changed here.
    platform::CurrentBackend().ControlTextChanged(dialog, id, text);
    return TRUE;
}
