// The peer bridge's hidden window (a LoopWindow). It stands for a peer in
// WMU_IDENTIFY: the player's call back to it is handed on at most once. It also carries the
// bridge's work into the message loop: what a peer asks arrives while Qt handles events, and
// runs only when the loop dispatches the message ScheduleRun posts.
#pragma once

#include <functional>
#include <string>

#include "platform/qt/loop_window.h"
#include "platform/win16.h"

namespace qtbackend::peer {

class PeerWindow {
public:
    // player: the window that called back; text: what it wrote into our buffer.
    using CallBack = std::function<void(HWND player, const std::string& text)>;

    // `run` is called from the message loop after ScheduleRun. One PeerWindow at a time.
    PeerWindow(HINSTANCE instance, std::function<void()> run);
    ~PeerWindow();
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    HWND hwnd() const { return loop_.hwnd(); }  // 0 when the window could not be made

    // Posts one run message unless one is already waiting.
    void ScheduleRun() { loop_.ScheduleRun(); }
    // Sends WMU_IDENTIFY to `main` for one asker; returns the text the player wrote. A call
    // back to this window during the send reaches `callBack`, the first one only.
    std::string Identify(HWND main, const CallBack& callBack);

private:
    void CalledBack(HWND player, LPARAM buffer);

    const CallBack* awaiting_ = nullptr;  // during Identify, until the first call back
    const char* buffer_ = nullptr;  // our buffer, during Identify
    LoopWindow loop_;
};

}  // namespace qtbackend::peer
