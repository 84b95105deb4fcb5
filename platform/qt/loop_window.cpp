/*
 * Ties each window handle to its object through one map, so that the static window procedure can
 * find whose callbacks to run; a handle not in the map gets DefWindowProc.
 */
#include "platform/qt/loop_window.h"

#include <unordered_map>
#include <utility>

namespace qtbackend {
namespace {

constexpr UINT kRun = WM_USER + 0x100;

// Never freed, so the map outlives even a LoopWindow destroyed during static destruction.
std::unordered_map<HWND, LoopWindow*>& Live() {
    static auto* live = new std::unordered_map<HWND, LoopWindow*>;
    return *live;
}

}  // namespace

LoopWindow::LoopWindow(HINSTANCE instance, const char* className, std::function<void()> run, Handler handler)
    : run_(std::move(run)), handler_(std::move(handler)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClass(&wc);  // fails harmlessly when an earlier window of this run registered it
    hwnd_ = CreateWindow(className, "", WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
    // Messages sent during CreateWindow come before this entry, so the handler never sees them.
    if (hwnd_ != 0) Live()[hwnd_] = this;
}

LoopWindow::~LoopWindow() {
    if (hwnd_ == 0) return;
    // Erased first: what DestroyWindow sends must not reach a half-destroyed object.
    Live().erase(hwnd_);
    DestroyWindow(hwnd_);
}

void LoopWindow::ScheduleRun() {
    if (runPosted_ || hwnd_ == 0) return;
    // A failed post leaves the flag false, so the next call tries again.
    runPosted_ = PostMessage(hwnd_, kRun, 0, 0) != FALSE;
}

LRESULT CALLBACK LoopWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Live().find(hwnd);
    if (it == Live().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    LoopWindow& self = *it->second;
    if (message == kRun) {
        // Cleared before the run, so that a ScheduleRun made within it posts anew.
        self.runPosted_ = false;
        if (self.run_) self.run_();
        return 0;
    }
    if (self.handler_) {
        if (std::optional<LRESULT> answer = self.handler_(message, wParam, lParam)) return *answer;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace qtbackend
