// Inside platform/qt/: a bridge's hidden window, made through the USER layer. What a bus peer
// asks arrives while Qt delivers events; the bridge's work runs only when the program's message
// loop dispatches the message ScheduleRun posts, never from inside Qt's event delivery.
#pragma once

#include <functional>
#include <optional>

#include "platform/win16.h"

namespace qtbackend {

class LoopWindow {
public:
    // Answers a message of the window's own instead of DefWindowProc when it returns a value.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

    // `run` is called from the message loop after ScheduleRun. Each class name serves one
    // window at a time.
    LoopWindow(HINSTANCE instance, const char* className, std::function<void()> run, Handler handler = {});
    ~LoopWindow();
    LoopWindow(const LoopWindow&) = delete;
    LoopWindow& operator=(const LoopWindow&) = delete;

    HWND hwnd() const { return hwnd_; }  // 0 when the window could not be made
    // Posts one run message unless one is already waiting.
    void ScheduleRun();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = 0;
    std::function<void()> run_;
    Handler handler_;
    bool runPosted_ = false;
};

}  // namespace qtbackend
