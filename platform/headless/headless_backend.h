// The in-memory backend for tests and command-line tools. Windows live only as their records
// and surfaces; the clock is virtual (it advances only when the program would wait) unless a
// tool asks for the real one; input, messages and the answers of message boxes and dialogs
// are scripted at given ticks; what the program shows is recorded.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/sound_recorder.h"
#include "platform/gdi/device_surface.h"
#include "platform/user/dialog_layout.h"

namespace headless {

struct RecordedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

struct RecordedDialog {
    HWND dialog;
    HWND owner;
    platform::DialogLayout layout;  // in pixels of the headless base units
};

// A window's overlay as it became (SetWindowOverlay), at the tick it changed.
struct RecordedOverlay {
    HWND hwnd;
    OVERLAY overlay;
    DWORD tick;
};

struct RecordedHelp {
    HWND owner;
    std::string path;
    std::string text;
};

// A reply given `afterMs` after the box or dialog appeared: the button for a message box, the
// command id posted to a dialog.
struct ScriptedAnswer {
    int answer = IDOK;
    DWORD afterMs = 0;
};

struct ScriptedFile {
    std::string path;  // empty: Cancel
    DWORD afterMs = 0;
    int filterIndex = -1;  // the file type chosen (0-based); -1: the one offered first
};

// Sizes of this pretend display.
struct Metrics {
    int thickFrame = 4;
    int dialogFrame = 3;
    int border = 1;
    int caption = 18;
    int menuBar = 18;
    platform::BaseUnits dialogUnits{6, 13};
    RECT workArea{0, 0, 1024, 768};
    RECT screen{0, 0, 1024, 768};
};

class HeadlessBackend : public platform::Backend {
public:
    // ---- The clock
    void UseRealClock(bool real);
    void SetTickCount(DWORD now);  // virtual clock only
    // Virtual milliseconds of waiting after which the program is taken to be stuck (the run
    // aborts with a message rather than spinning for ever).
    DWORD stuckAfterMs = 3'600'000;

    // ---- The script: actions run when the clock reaches their tick, in order.
    using EventId = int;
    EventId At(DWORD tick, std::function<void()> action);
    EventId After(DWORD ms, std::function<void()> action);
    void Cancel(EventId id);
    void PostAfter(DWORD ms, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void MenuAfter(DWORD ms, HWND hwnd, WORD id);
    void ClickAfter(DWORD ms, HWND hwnd, int x, int y);  // down and up
    void DoubleClickAfter(DWORD ms, HWND hwnd, int x, int y);  // two clicks, the second a double
    void CloseAfter(DWORD ms, HWND hwnd);
    // Another program realises its palette: the system palette becomes `entries`.
    void OtherPaletteAfter(DWORD ms, const std::array<PALETTEENTRY, 256>& entries);
    HWND OtherProgramWindow();  // the handle that stands for that program's window
    // The next system moves (WM_SYSCOMMAND SC_MOVE) drag the window by these offsets, each
    // taking `ms`; with none left, a move is a press and release without motion.
    struct Drag {
        int dx = 0, dy = 0;
        DWORD ms = 0;
    };
    std::deque<Drag> drags;

    // ---- Modal windows: scripted answers (used up in order) and what was shown.
    std::vector<RecordedMessageBox> messageBoxes;
    std::deque<ScriptedAnswer> messageBoxAnswers;
    int messageBoxAnswer = IDOK;  // when no scripted answer is left: at once
    std::vector<RecordedDialog> dialogs;
    std::deque<ScriptedAnswer> dialogAnswers;  // modal ones; none left: IDOK at once
    std::vector<platform::FileDialogRequest> fileDialogs;
    struct ControlText {
        HWND dialog;
        int id;
        std::string text;
    };
    std::vector<ControlText> controlTexts;  // every SetDlgItemText, in order
    std::deque<ScriptedFile> fileAnswers;  // none left: Cancel at once
    std::vector<RecordedHelp> helps;
    std::vector<RecordedOverlay> overlays;  // every change, in order
    // Every pop-up menu shown (TrackPopupMenu), in order.
    struct RecordedPopup {
        HWND owner;
        HMENU menu;
        POINT at;
    };
    std::vector<RecordedPopup> popups;
    // What the program last offered on the clipboard, and how often it changed.
    platform::ClipboardContents clipboard;
    int clipboardChanges = 0;
    // Set when the program waited for input with nothing left in the script; GetMessage then
    // gets WM_QUIT.
    bool scriptRanOut = false;

    // ---- Sound: a device that plays at exactly its rate and records it.
    bool soundDevice = true;  // false: OpenSound finds none
    SoundRecording sound;

    // ---- The display
    bool paletteDevice = false;  // applies to windows created afterwards
    Metrics metrics;
    const gdi::DeviceSurface* SurfaceOf(HWND hwnd) const;

    // Forgets the script, the answers and the records (between tests); windows stay.
    void Reset();

    // ---- platform::Backend
    DWORD TickCount() override;
    void PumpInput() override;
    void WaitForInput(DWORD maxMs) override;
    bool PaletteDevice() override { return paletteDevice; }
    RECT WorkArea() override { return metrics.workArea; }
    RECT ScreenRect() override { return metrics.screen; }
    platform::FrameInsets Insets(DWORD style, bool hasMenu) override;
    platform::BaseUnits DialogBaseUnits(const std::string&, int) override { return metrics.dialogUnits; }
    void WindowCreated(const platform::Window&) override {}
    void WindowChanged(const platform::Window& window, platform::WindowChange change) override;
    void WindowDestroyed(HWND) override {}
    void ClientDrawn(HWND, const RECT&) override {}
    void RunSystemMove(HWND hwnd) override;
    void TrackPopup(HWND owner, HMENU menu, POINT at) override { popups.push_back({owner, menu, at}); }
    void DialogCreated(const platform::Window& dialog, const platform::DialogLayout& layout) override;
    void ControlTextChanged(HWND dialog, int id, const std::string& text) override {
        controlTexts.push_back({dialog, id, text});
    }
    void OpenMessageBox(platform::ModalSession& session, HWND owner, const std::string& text,
                        const std::string& caption, UINT flags) override;
    void OpenFileDialog(platform::ModalSession& session, const platform::FileDialogRequest& request) override;
    void CloseModal(platform::ModalSession& session) override;
    void ShowHelp(HWND owner, const std::string& path, const std::string& text) override;
    std::unique_ptr<platform::SoundDevice> OpenSound(const platform::SoundFormat& format) override {
        return soundDevice ? OpenRecordingDevice(*this, sound, format) : nullptr;
    }
    void ClipboardChanged(const platform::ClipboardContents& contents) override {
        clipboard = contents;
        ++clipboardChanges;
    }

private:
    struct Event {
        EventId id;
        DWORD tick;
        std::function<void()> action;
    };
    bool TakeDueEvent(DWORD now, Event& out);
    std::optional<std::size_t> NextEventIndex() const;  // the earliest, first scheduled among equals
    void Advance(DWORD ms);
    [[noreturn]] static void Stuck(const std::string& how);
    void Finish(platform::ModalSession& session, int result, std::string path, DWORD afterMs);

    bool realClock_ = false;
    DWORD now_ = 0;
    DWORD waited_ = 0;  // virtual milliseconds spent waiting since Reset
    static constexpr int kRunOutsWhenStuck = 100;
    int runOutsInARow_ = 0;  // waits for ever with nothing scheduled, one after another
    EventId nextId_ = 1;
    std::vector<Event> events_;
    std::vector<std::pair<platform::ModalSession*, EventId>> pendingModals_;
    HWND otherProgramWindow_ = 0;
};

// The backend that is current when no other was installed.
HeadlessBackend& DefaultBackend();

}  // namespace headless
