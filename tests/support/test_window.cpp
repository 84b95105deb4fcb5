/*
 * Registers a window class at the first use of its name and creates windows of it; a failed
 * registration is not remembered, so the next call tries again.
 */
#include "tests/support/test_window.h"

#include <set>
#include <string>

namespace test {

HWND MakeTestWindow(const char* className, WNDPROC proc, int width, int height) {
    static std::set<std::string> registered;
    // For a name already registered, `proc` is ignored: the first one stays.
    if (!registered.contains(className)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        if (RegisterClass(&wc) == 0) return 0;
        registered.insert(className);
    }
    return CreateWindow(className, className, WS_OVERLAPPEDWINDOW, 0, 0, width, height, 0, 0, 0, nullptr);
}

}  // namespace test
