// A second program for the instance tests. `hold`: start, register a class, say "ready" and
// keep running until stdin closes. `create`: start and create a window of that class without
// registering it. `start`: as the player starts, register the class only when no earlier copy's
// can be had, then create a window of it. All print what they saw.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/user/class_share.h"
#include "platform/user/instance.h"
#include "platform/win16.h"

namespace {

int g_creates = 0;

LRESULT SharedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) ++g_creates;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    platform::SetProgramExports({{"SharedProc", SharedProc}});
    platform::ProgramInstance instance = platform::StartProgramInstance();
    std::printf("previous=%d\n", instance.previous != 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = SharedProc;
    wc.lpszClassName = "SharedTestClass";
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (std::strcmp(argv[1], "start") == 0) {
        WNDCLASS known{};
        bool own = instance.previous == 0 || !GetClassInfo(instance.previous, "SharedTestClass", &known);
        if (own) RegisterClass(&wc);
        std::printf("own=%d ", own);
    } else if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("registered=%d\nready\n", RegisterClass(&wc) != 0);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    HWND hwnd = CreateWindow("SharedTestClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, instance.instance, nullptr);
    std::printf("window=%d creates=%d\n", hwnd != 0, g_creates);
    return 0;
}
