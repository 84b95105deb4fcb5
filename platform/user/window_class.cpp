#include <deque>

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

}  // namespace

namespace user_internal {

const WindowClass* FindClass(std::string_view name) {
    for (const auto& c : Classes()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

const WindowClass* AdoptClass(const WindowClass& windowClass) {
    const WindowClass* known = FindClass(windowClass.name);
    return known != nullptr ? known : &Keep(windowClass);
}

}  // namespace user_internal

ATOM RegisterClass(const WNDCLASS* wndClass) {
    if (wndClass == nullptr || wndClass->lpfnWndProc == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName) || *wndClass->lpszClassName == '\0')
        return 0;
    if (user_internal::FindClass(wndClass->lpszClassName) != nullptr) return 0;
    platform::WindowClass& kept = Keep({wndClass->lpszClassName, wndClass->style, wndClass->lpfnWndProc,
                                        wndClass->hIcon, wndClass->hCursor, wndClass->hbrBackground,
                                        platform::ResourceNumber(wndClass->lpszMenuName)});
    platform::ShareClass(kept);
    return static_cast<ATOM>(Classes().size());
}
