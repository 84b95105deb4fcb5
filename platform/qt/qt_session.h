// The desktop backend over Qt 6 Widgets. A program makes one QtSession before WinMain:
//
//   int main(int argc, char** argv) {
//       qtbackend::QtSession desktop(argc, argv);
//       platform::ProgramInstance instance = platform::StartProgramInstance();
//       return WinMain(instance.instance, instance.previous, commandLine, SW_SHOWNORMAL);
//   }
#pragma once

#include <memory>

#include "platform/win16.h"

class QApplication;
class QWidget;

namespace qtbackend {

class QtBackend;

// Starts Qt (on X11 when a display is set and no platform was asked for, so that window
// positions are honoured) and makes the desktop backend current; when the session ends the
// headless backend is current again.
class QtSession {
public:
    QtSession(int& argc, char** argv);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QtBackend> backend_;
};

// The top-level widget that shows a window or dialog, or null (for tests and tools).
QWidget* WidgetOf(HWND hwnd);

}  // namespace qtbackend
