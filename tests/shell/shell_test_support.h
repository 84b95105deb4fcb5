// Runs the program's WinMain on the headless backend, once per test, in a working directory of
// the test's own, and records what the shell did to its window in the order it happened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/user/window_record.h"
#include "shell/shell.h"
#include "tests/support/shown_frame.h"

namespace shelltest {

// One thing the program did, with the tick and whether playback was running at the time.
struct Effect {
    enum Kind { Frame, TopMost, NotTopMost, Caption, Captionless, Destroyed };
    Kind kind;
    int frame;  // Frame: the frame shown
    DWORD tick;
    bool playing;
    bool operator==(const Effect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Effect& e);

using test::Shown;

// The headless backend, telling the test of style and z-order changes and of destruction.
class RecordingBackend : public headless::HeadlessBackend {
public:
    std::vector<Effect> effects;
    std::function<void(HWND)> onDestroy;

    void WindowChanged(const platform::Window& window, platform::WindowChange change) override;
    void WindowDestroyed(HWND hwnd) override;
};

// The main window as the platform keeps it.
struct WindowState {
    RECT rect{};
    int clientWidth = 0, clientHeight = 0;
    DWORD style = 0;
    bool hasMenu = false;
    bool topmost = false;
};

// Colours of the test animations: each frame one colour over the whole picture.
inline constexpr std::uint32_t kRed = 0xC81E1E, kBlue = 0x1E32C8, kGreen = 0x1EB43C;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingBackend& backend() { return backend_; }
    const RecordingBackend& backend() const { return backend_; }
    // WinMain with this command line; a non-zero previous instance makes it a second copy.
    int RunWinMain(const char* commandLine, HINSTANCE previous = 0);
    // WinMain again in the same process, as a fresh start of the program would.
    void ForgetRun();
    WindowState State() const;
    // The user's actions on the main window at a given tick of the virtual clock.
    void SnapshotAt(DWORD tick, WindowState& into);
    void MenuAt(DWORD tick, WORD id);
    void CloseAt(DWORD tick);  // the frame's close button
    void ClickAt(DWORD tick);
    void DoubleClickAt(DWORD tick);
    // The main window's caption at a tick, added to `captions`.
    void CaptionAt(DWORD tick);
    std::vector<std::string> captions;

    // An FLC of `frames` frames (red, blue, green, red, ...) and its ring frame (red),
    // `periodMs` apart, in the working directory.
    std::string WriteAnimation(const std::string& name, int frames, DWORD periodMs, int width = 16,
                               int height = 10);
    void WriteIni(const std::string& text);
    std::string ReadIni() const;
    bool IniExists() const;
    const std::filesystem::path& WorkDir() const { return workDir_; }
    void EnterDir(const std::filesystem::path& dir);

    std::vector<int> FramesShown() const;  // in order
    std::vector<Shown> Timeline() const;  // the frames shown with their ticks, in order
    // The normal window around a 320 x 200 client area, on this backend.
    static RECT DefaultWindow();

private:
    RecordingBackend backend_;
    platform::Backend* previousBackend_ = nullptr;
    std::filesystem::path startDir_;
    std::filesystem::path workDir_;
};

}  // namespace shelltest
