#include "platform/qt/peer_window.h"

#include <cstring>
#include <utility>

#include "platform/qt/peer_requests.h"

namespace qtbackend::peer {
namespace {

constexpr char kClassName[] = "ZoetrixPeerBridge";
constexpr UINT kRunRequests = WM_USER + 0x100;
// Room for the 18 bytes the player writes, and a zero of our own after them.
constexpr std::size_t kTextBuffer = 32;

PeerWindow* g_live = nullptr;

std::string TextOf(const char* buffer) { return std::string(buffer, strnlen(buffer, kTextBuffer - 1)); }

}  // namespace

PeerWindow::PeerWindow(HINSTANCE instance, std::function<void()> run) : run_(std::move(run)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);  // fails harmlessly when an earlier bridge of this run registered it
    g_live = this;
    hwnd_ = CreateWindow(kClassName, "", WS_POPUP, 0, 0, 1, 1, 0, 0, instance, nullptr);
}

PeerWindow::~PeerWindow() {
    if (hwnd_ != 0) DestroyWindow(hwnd_);
    if (g_live == this) g_live = nullptr;
}

void PeerWindow::ScheduleRun() {
    if (runPosted_ || hwnd_ == 0) return;
    runPosted_ = PostMessage(hwnd_, kRunRequests, 0, 0) != FALSE;
}

std::string PeerWindow::Identify(HWND main, const CallBack& callBack) {
    char buffer[kTextBuffer] = {};
    awaiting_ = &callBack;
    buffer_ = buffer;
    SendMessage(main, kIdentify, hwnd_, reinterpret_cast<LPARAM>(buffer));
    awaiting_ = nullptr;
    buffer_ = nullptr;
    return TextOf(buffer);
}

void PeerWindow::CalledBack(HWND player, LPARAM buffer) {
    // Only the buffer we lent is read, and only while its request lasts.
    if (awaiting_ == nullptr || buffer != reinterpret_cast<LPARAM>(buffer_)) return;
    const CallBack* callBack = std::exchange(awaiting_, nullptr);
    (*callBack)(player, TextOf(buffer_));
}

LRESULT CALLBACK PeerWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PeerWindow* self = g_live != nullptr && g_live->hwnd_ == hwnd ? g_live : nullptr;
    if (self == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case kIdentify: self->CalledBack(static_cast<HWND>(wParam), lParam); return 0;
        case kRunRequests:
            self->runPosted_ = false;
            if (self->run_) self->run_();
            return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace qtbackend::peer
