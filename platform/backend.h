// What a windowing system must supply to user/ and gdi/. user/ keeps every window's record
// (platform/user/window_record.h) and tells the backend what changed; the backend shows it,
// and turns the user's actions into messages through platform/user/input.h.
//
// A program installs the backend it runs on (the player: the Qt desktop backend). Tests and
// tools link the headless library's start object, which makes the headless backend current
// until they install another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mmsystem/sound_device.h"
#include "platform/win16.h"

namespace platform {

struct Window;
struct DialogLayout;

inline constexpr DWORD kWaitForever = 0xFFFFFFFF;

// What a window's frame, caption and menu bar add around its client area, in pixels.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Dialog base units of a font: its average character width and its height, in pixels.
struct BaseUnits {
    int x = 0, y = 0;
};

// Zoom: the program asked for the window maximised (Window::zoomed) or back from it.
// Overlay: Window::overlay changed.
enum class WindowChange { Geometry, Style, Menu, Visibility, ZOrder, Text, Zoom, Overlay };

// A modal window the backend shows for user/. The backend sets `done` (and `result`, `path`)
// when the user ends it; user/ runs the program's messages meanwhile.
struct ModalSession {
    bool done = false;
    int result = 0;
    std::string path;  // the file chosen in a file dialog
    int filterIndex = -1;  // the file type it showed (0-based); -1: the one asked for
};

struct FileDialogRequest {
    HWND owner = 0;
    std::vector<std::pair<std::string, std::string>> filters;  // description, patterns ("*.a;*.b")
    int filterIndex = 0;  // 0-based
    std::string initialDir;
    std::string initialName;
    std::string title;
    DWORD flags = 0;
    bool save = false;  // a save dialog: any name, in a folder that exists
    std::string defaultExtension;  // without the dot; added to a name typed without one
};

// What the program put on the clipboard, in forms a toolkit takes.
struct ClipboardImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width x height RGB triples, top row first
};
struct ClipboardContents {
    bool hasText = false;
    std::string text;
    bool hasImage = false;
    ClipboardImage image;
};

class Backend {
public:
    virtual ~Backend() = default;

    // ---- Time and input
    virtual DWORD TickCount() = 0;
    // Handles the input that is ready, without waiting.
    virtual void PumpInput() = 0;
    // Waits until input arrives or maxMs have passed (kWaitForever: until input), then
    // handles what arrived. Each wait ends with NoteWakeUp.
    virtual void WaitForInput(DWORD maxMs) = 0;
    // How many waits have ended: how often the program woke up.
    std::uint64_t WakeUps() const { return wakeUps_; }

    // ---- The display
    virtual bool PaletteDevice() = 0;
    virtual RECT WorkArea() = 0;  // where windows go, screen coordinates
    virtual RECT ScreenRect() = 0;  // the whole screen
    virtual FrameInsets Insets(DWORD style, bool hasMenu) = 0;
    virtual BaseUnits DialogBaseUnits(const std::string& fontName, int points) = 0;

    // ---- Windows (the record is user/'s and outlives each call)
    virtual void WindowCreated(const Window& window) = 0;
    virtual void WindowChanged(const Window& window, WindowChange change) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // `rect` of the client area was drawn on the window's surface.
    virtual void ClientDrawn(HWND hwnd, const RECT& rect) = 0;
    // The client area is about to be drawn into: whatever still reads its pixels finishes first.
    virtual void ClientDrawing(HWND hwnd) { (void)hwnd; }
    // Lets the user drag the window while the button that went down stays held; returns when
    // the drag ends (at once when the button is released without moving).
    virtual void RunSystemMove(HWND hwnd) = 0;
    // Shows `menu` (its record) as a pop-up of `owner` at `at`, screen coordinates, and returns;
    // a choice reaches user/ as a menu command of owner (input::MenuCommand).
    virtual void TrackPopup(HWND owner, HMENU menu, POINT at) { (void)owner, (void)menu, (void)at; }

    // ---- Modal and help windows
    // Shows the controls of a dialog window made by user/ (called before it becomes visible).
    virtual void DialogCreated(const Window& dialog, const DialogLayout& layout) = 0;
    // The text of control `id` of a dialog made by DialogCreated changed.
    virtual void ControlTextChanged(HWND dialog, int id, const std::string& text) = 0;
    virtual void OpenMessageBox(ModalSession& session, HWND owner, const std::string& text,
                                const std::string& caption, UINT flags) = 0;
    virtual void OpenFileDialog(ModalSession& session, const FileDialogRequest& request) = 0;
    // The session ends (done or not): its window goes away.
    virtual void CloseModal(ModalSession& session) = 0;
    // Shows the help file at `path` (its text) in a help window that stays up.
    virtual void ShowHelp(HWND owner, const std::string& path, const std::string& text) = 0;

    // ---- Sound
    // A stream that plays samples of `format`; null when there is no sound device.
    virtual std::unique_ptr<SoundDevice> OpenSound(const SoundFormat&) { return nullptr; }

    // ---- The clipboard
    // The clipboard was closed after a change: other programs get `contents` from now on (an
    // empty one clears what they are offered).
    virtual void ClipboardChanged(const ClipboardContents& contents) = 0;

protected:
    void NoteWakeUp() { ++wakeUps_; }

private:
    std::uint64_t wakeUps_ = 0;
};

Backend& CurrentBackend();
// Makes `backend` current (null restores the starting one); returns the previous one.
Backend* InstallBackend(Backend* backend);
// The backend that is current while none is installed.
void SetStartingBackend(Backend* backend);

}  // namespace platform
