// Inside platform/qt/: the backend and the widgets it shows windows with.
#pragma once

#include <QObject>
#include <QTimerEvent>
#include <QPointer>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"

class QWidget;

namespace qtbackend {

class TopWindow;

class QtBackend : public platform::Backend {
public:
    QtBackend();
    ~QtBackend() override;

    DWORD TickCount() override;
    void PumpInput() override;
    void WaitForInput(DWORD maxMs) override;
    bool PaletteDevice() override { return false; }
    RECT WorkArea() override;
    RECT ScreenRect() override;
    platform::FrameInsets Insets(DWORD style, bool hasMenu) override;
    platform::BaseUnits DialogBaseUnits(const std::string& fontName, int points) override;
    void WindowCreated(const platform::Window& window) override;
    void WindowChanged(const platform::Window& window, platform::WindowChange change) override;
    void WindowDestroyed(HWND hwnd) override;
    void ClientDrawn(HWND hwnd, const RECT& rect) override;
    void ClientDrawing(HWND hwnd) override;
    void RunSystemMove(HWND hwnd) override;
    void TrackPopup(HWND owner, HMENU menu, POINT at) override;
    void DialogCreated(const platform::Window& dialog, const platform::DialogLayout& layout) override;
    void ControlTextChanged(HWND dialog, int id, const std::string& text) override;
    void OpenMessageBox(platform::ModalSession& session, HWND owner, const std::string& text,
                        const std::string& caption, UINT flags) override;
    void OpenFileDialog(platform::ModalSession& session, const platform::FileDialogRequest& request) override;
    void CloseModal(platform::ModalSession& session) override;
    void ShowHelp(HWND owner, const std::string& path, const std::string& text) override;
    void ClipboardChanged(const platform::ClipboardContents& contents) override;
    std::unique_ptr<platform::SoundDevice> OpenSound(const platform::SoundFormat& format) override;

    QWidget* WidgetOf(HWND hwnd) const;
    // Runs `action` once the current Qt event has been handled, so that the program's window
    // procedures are never entered from inside Qt's event delivery.
    void Defer(std::function<void()> action);
    // The window manager's frame, as last seen around a decorated window.
    void NoteFrameExtents(const platform::FrameInsets& extents);
    int MenuBarHeight() const { return menuBarHeight_; }

private:
    void RunDeferred();
    // Deletes the widgets of windows destroyed since the last call.
    void DeleteDoomed();
    TopWindow* TopWindowOf(HWND hwnd) const;

    std::unordered_map<HWND, QPointer<QWidget>> widgets_;
    std::unordered_map<platform::ModalSession*, QPointer<QWidget>> modals_;
    std::vector<QPointer<QWidget>> doomed_;  // hidden, to be deleted (DeleteDoomed)
    std::vector<std::function<void()>> deferred_;
    QPointer<QWidget> help_;
    QPointer<QWidget> contextMenu_;  // one, filled anew each time it is shown
    // Bounds a wait. A bare timer object: its events need no signal and no slot.
    struct RestTimer : QObject {
        void timerEvent(QTimerEvent*) override {}
    };
    RestTimer rest_;
    platform::FrameInsets frameExtents_;
    int menuBarHeight_ = 0;
};

QtBackend& Current();  // the backend of the live QtSession

// A dialog's window: the manager's dialog type, with a title and a close button and no system
// menu, minimise or maximise.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace qtbackend
