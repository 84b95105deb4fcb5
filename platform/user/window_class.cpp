/*
 * Keeps the table of window classes behind registration, lookup and unregistration. Records are
 * only ever appended, because windows and callers hold pointers into them; unregistering puts a
 * record's address in a retired set that FindClass skips. KnownClass looks here first, then copies
 * a class shared by an earlier instance into the same table, so that the next lookup finds it
 * locally.
 */
#include <algorithm>
#include <deque>
#include <unordered_set>

#include "platform/handles.h"
#include "platform/user/class_share.h"
#include "platform/user/resources.h"
#include "platform/user/user_internal.h"

namespace {

// A deque keeps the records where they are: windows point at their class.
std::deque<platform::WindowClass>& Classes() {
    static auto* classes = new std::deque<platform::WindowClass>;
    return *classes;
}

platform::WindowClass& Keep(const platform::WindowClass& windowClass) {
    return Classes().emplace_back(windowClass);
}

// Unregistered records stay where they are, since a window may still point at one; they are
// only no longer found.
std::unordered_set<const platform::WindowClass*>& Retired() {
    static auto* retired = new std::unordered_set<const platform::WindowClass*>;
    return *retired;
}

// Compares record addresses, not names, so a window of another record with the same name does not
// count.
bool InUse(const platform::WindowClass* windowClass) {
    auto windows = user_internal::AllWindows();
    return std::any_of(windows.begin(), windows.end(), [windowClass](HWND hwnd) {
        const platform::Window* window = platform::FindWindow(hwnd);
        return window != nullptr && window->windowClass == windowClass;
    });
}

}  // namespace

namespace user_internal {

const WindowClass* FindClass(std::string_view name) {
    for (const auto& c : Classes()) {
        // Registering a name, unregistering it and registering it again leaves two records of that
        // name; the retired one is passed over and the second returned.
        if (c.name == name && !Retired().contains(&c)) return &c;
    }
    return nullptr;
}

const WindowClass* KnownClass(LPCSTR name) {
    // A number in the pointer must be refused before it is read as a string.
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    const WindowClass* found = FindClass(name);
    if (found != nullptr) return found;
    auto shared = platform::SharedClass(name);
    return shared ? &Keep(*shared) : nullptr;
}

}  // namespace user_internal

ATOM RegisterClass(const WNDCLASS* wndClass) {
    if (wndClass == nullptr || wndClass->lpfnWndProc == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName) || *wndClass->lpszClassName == '\0')
        return 0;
    // A class that is only shared does not block the name, but one KnownClass has already copied
    // here does.
    if (user_internal::FindClass(wndClass->lpszClassName) != nullptr) return 0;
    platform::WindowClass& kept = Keep({wndClass->lpszClassName, wndClass->style, wndClass->lpfnWndProc,
                                        wndClass->hIcon, wndClass->hCursor, wndClass->hbrBackground,
                                        platform::ResourceNumber(wndClass->lpszMenuName)});
    platform::ShareClass(kept);
    // Retired and copied records count too, so the number does not drop after an unregister: the
    // first record gives 1, the next 2.
    return static_cast<ATOM>(Classes().size());
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wndClass) {
    const platform::WindowClass* known = user_internal::KnownClass(className);
    if (known == nullptr || wndClass == nullptr) return FALSE;
    *wndClass = WNDCLASS{};
    // The extra byte counts and the instance stay zero, since registration does not keep them.
    wndClass->style = known->style;
    wndClass->lpfnWndProc = known->proc;
    wndClass->hIcon = known->icon;
    wndClass->hCursor = known->cursor;
    wndClass->hbrBackground = known->background;
    wndClass->lpszMenuName = known->menuId != 0 ? MAKEINTRESOURCE(known->menuId) : nullptr;
    // Points into the kept record, which is never erased, so the caller must not free it.
    wndClass->lpszClassName = known->name.c_str();
    return TRUE;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    if (className == nullptr || IS_INTRESOURCE(className)) return FALSE;
    const platform::WindowClass* windowClass = user_internal::FindClass(className);
    if (windowClass == nullptr || InUse(windowClass)) return FALSE;
    Retired().insert(windowClass);
    return TRUE;
}
