// The bridge's own hidden window, made through the USER layer. It stands for a peer in
// WMU_IDENTIFY: the player's call back to it is handed on at most once. It also carries the
// bridge's work into the message loop: what a peer asks arrives while Qt handles events, and
// runs only when the loop dispatches the message ScheduleRun posts.
#pragma once

#include <functional>
#include <string>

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

    HWND hwnd() const { return hwnd_; }  // 0 when the window could not be made

    // Posts one run message unless one is already waiting.
    void ScheduleRun();
    // Sends WMU_IDENTIFY to `main` for one asker; returns the text the player wrote. A call
    // back to this window during the send reaches `callBack`, the first one only.
    std::string Identify(HWND main, const CallBack& callBack);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CalledBack(HWND player, LPARAM buffer);

    HWND hwnd_ = 0;
    std::function<void()> run_;
    bool runPosted_ = false;
    const CallBack* awaiting_ = nullptr;  // during Identify, until the first call back
    const char* buffer_ = nullptr;  // our buffer, during Identify
};

}  // namespace qtbackend::peer
