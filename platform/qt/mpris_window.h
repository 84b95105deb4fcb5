// Inside platform/qt/: the MPRIS bridge's hidden window. Calls arrive while Qt delivers
// events; the commands they ask for are chosen and posted only when the message loop
// dispatches the message ScheduleRun posts.
#pragma once

#include <functional>

#include "platform/win16.h"

namespace qtbackend::mpris {

class MprisWindow {
  public:
    // `run` is called from the message loop after ScheduleRun. One MprisWindow at a time.
    MprisWindow(HINSTANCE instance, std::function<void()> run);
    ~MprisWindow();
    MprisWindow(const MprisWindow&) = delete;
    MprisWindow& operator=(const MprisWindow&) = delete;

    HWND hwnd() const { return hwnd_; }  // 0 when the window could not be made
    // Posts one run message unless one is already waiting.
    void ScheduleRun();

  private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = 0;
    std::function<void()> run_;
    bool runPosted_ = false;
};

}  // namespace qtbackend::mpris
