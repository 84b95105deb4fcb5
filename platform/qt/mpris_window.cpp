/*
 * Runs a callback from the message loop by posting a message to a window that is never shown.
 * Requests made while one is pending share its single run.
 */
#include "platform/qt/mpris_window.h"

#include <utility>

namespace qtbackend::mpris {
namespace {

constexpr char kClassName[] = "ZoetrixMprisBridge";
constexpr UINT kRunCommands = WM_USER + 0x101;

// The procedure finds its object here, so only the newest window's messages reach a callback.
MprisWindow* g_live = nullptr;

}  // namespace

MprisWindow::MprisWindow(HINSTANCE instance, std::function<void()> run) : run_(std::move(run)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);  // fails harmlessly when an earlier bridge of this run registered it
    g_live = this;
    hwnd_ = CreateWindow(kClassName, "", WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
}

MprisWindow::~MprisWindow() {
    if (hwnd_ != 0) DestroyWindow(hwnd_);
    if (g_live == this) g_live = nullptr;
}

void MprisWindow::ScheduleRun() {
    if (runPosted_ || hwnd_ == 0) return;
    // Stays false when posting fails, so the next call tries again.
    runPosted_ = PostMessage(hwnd_, kRunCommands, 0, 0) != FALSE;
}

LRESULT CALLBACK MprisWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MprisWindow* self = g_live != nullptr && g_live->hwnd_ == hwnd ? g_live : nullptr;
    if (self == nullptr || message != kRunCommands)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Cleared before the callback, so that it can schedule another run.
    self->runPosted_ = false;
    if (self->run_) self->run_();
    return 0;
}

}  // namespace qtbackend::mpris
