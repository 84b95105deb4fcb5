#include "platform/qt/peer_window.h"

#include <cstring>
#include <utility>

#include "platform/qt/peer_requests.h"

namespace qtbackend::peer {
namespace {

constexpr char kClassName[] = "ZoetrixPeerBridge";
// Room for the 18 bytes the player writes, and a zero of our own after them.
constexpr std::size_t kTextBuffer = 32;

std::string TextOf(const char* buffer) { return std::string(buffer, strnlen(buffer, kTextBuffer - 1)); }

}  // namespace

PeerWindow::PeerWindow(HINSTANCE instance, std::function<void()> run)
    : loop_(instance, kClassName, std::move(run), [this](UINT message, WPARAM wParam, LPARAM lParam) {
          std::optional<LRESULT> answer;
          if (message == kIdentify) {
              CalledBack(static_cast<HWND>(wParam), lParam);
              answer = 0;
          }
          return answer;
      }) {}

PeerWindow::~PeerWindow() = default;

std::string PeerWindow::Identify(HWND main, const CallBack& callBack) {
    char buffer[kTextBuffer] = {};
    awaiting_ = &callBack;
    buffer_ = buffer;
    SendMessage(main, kIdentify, hwnd(), reinterpret_cast<LPARAM>(buffer));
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

}  // namespace qtbackend::peer
