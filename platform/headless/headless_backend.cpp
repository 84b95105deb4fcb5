/*
 * Plays the part of the window system from a script. The methods that take a delay hand callbacks
 * to After, which feed user/ the same input calls a real backend would make. Dialogs, message
 * boxes and file dialogs are recorded as they open, then answered from the front of a queue, or
 * with a default when the queue is empty. Message boxes and file dialogs end through Finish, which
 * shares the list of pending answers with CloseModal.
 */
#include "platform/headless/headless_backend.h"

#include "platform/handles.h"
#include "platform/user/input.h"
#include "platform/user/window_record.h"

namespace headless {

void HeadlessBackend::PostAfter(DWORD ms, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    After(ms, [=] { PostMessage(hwnd, message, wParam, lParam); });
}

void HeadlessBackend::MenuAfter(DWORD ms, HWND hwnd, WORD id) {
    After(ms, [=] { platform::input::MenuCommand(hwnd, id); });
}

void HeadlessBackend::ClickAfter(DWORD ms, HWND hwnd, int x, int y) {
    After(ms, [=] {
        platform::input::ButtonDown(hwnd, x, y, false);
        platform::input::ButtonUp(hwnd, x, y);
    });
}

void HeadlessBackend::DoubleClickAfter(DWORD ms, HWND hwnd, int x, int y) {
    // The whole sequence is down, up, down flagged as double, up. Both parts have the same delay,
    // so their order rests on this click being queued first.
    ClickAfter(ms, hwnd, x, y);
    After(ms, [=] {
        platform::input::ButtonDown(hwnd, x, y, true);
        platform::input::ButtonUp(hwnd, x, y);
    });
}

void HeadlessBackend::CloseAfter(DWORD ms, HWND hwnd) {
    After(ms, [=] { platform::input::CloseRequested(hwnd); });
}

HWND HeadlessBackend::OtherProgramWindow() {
    // Taking a real handle value keeps the other program's window from sharing a value with one of
    // the program's own.
    if (otherProgramWindow_ == 0) otherProgramWindow_ = platform::NewHandle(platform::HandleKind::Window);
    return otherProgramWindow_;
}

void HeadlessBackend::OtherPaletteAfter(DWORD ms, const std::array<PALETTEENTRY, 256>& entries) {
    HWND other = OtherProgramWindow();
    // The entries are captured by value, since the caller's array may be gone when the callback
    // runs.
    After(ms, [other, entries] { platform::input::PaletteRealized(other, entries.data()); });
}

const gdi::DeviceSurface* HeadlessBackend::SurfaceOf(HWND hwnd) const {
    const platform::Window* window = platform::FindWindow(hwnd);
    return window != nullptr ? &window->surface : nullptr;
}

platform::FrameInsets HeadlessBackend::Insets(DWORD style, bool hasMenu) {
    int edge = 0;
    // The first matching style decides the edge, so a window with both a thick frame and a border
    // gets only the thick frame's width.
    if ((style & WS_THICKFRAME) != 0) edge = metrics.thickFrame;
    else if ((style & (WS_DLGFRAME | DS_MODALFRAME)) != 0) edge = metrics.dialogFrame;
    else if ((style & WS_BORDER) != 0) edge = metrics.border;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a plain
    // border adds no caption height.
    int top = edge + ((style & WS_CAPTION) == WS_CAPTION ? metrics.caption : 0) + (hasMenu ? metrics.menuBar : 0);
    return {edge, top, edge, edge};
}

void HeadlessBackend::WindowChanged(const platform::Window& window, platform::WindowChange change) {
    if (change == platform::WindowChange::Overlay) overlays.push_back({window.hwnd, window.overlay, TickCount()});
    // Showing a top-level window makes it the active one.
    if (change == platform::WindowChange::Visibility && window.visible && window.dialogProc == nullptr)
        platform::input::Activated(window.hwnd);
}

void HeadlessBackend::RunSystemMove(HWND hwnd) {
    const platform::Window* window = platform::FindWindow(hwnd);
    // Without a scripted drag the call returns at once, as if the button had been released without
    // moving.
    if (window == nullptr || drags.empty()) return;
    Drag drag = drags.front();
    drags.pop_front();
    Advance(drag.ms);
    RECT r = window->rect;
    // Both corners shift by the same amount, so the size stays: 10, 10, 110, 60 dragged by 5, -3
    // becomes 15, 7, 115, 57.
    RECT moved{static_cast<std::int16_t>(r.left + drag.dx), static_cast<std::int16_t>(r.top + drag.dy),
               static_cast<std::int16_t>(r.right + drag.dx), static_cast<std::int16_t>(r.bottom + drag.dy)};
    platform::input::GeometryChanged(hwnd, moved);
}

void HeadlessBackend::DialogCreated(const platform::Window& dialog, const platform::DialogLayout& layout) {
    dialogs.push_back({dialog.hwnd, dialog.owner, layout});
    // A modeless dialog is the program's to end; tests press its buttons themselves.
    if (layout.modeless) return;
    ScriptedAnswer answer;
    if (!dialogAnswers.empty()) {
        answer = dialogAnswers.front();
        dialogAnswers.pop_front();
    }
    HWND hwnd = dialog.hwnd;
    // The callback keeps the handle and not the window record, which may no longer exist when the
    // answer is due.
    After(answer.afterMs, [hwnd, answer] { platform::input::ControlCommand(hwnd, static_cast<WORD>(answer.answer)); });
}

// Ends a modal session now or after a delay. The callback holds a reference to the session, so the
// session must stay alive until the answer arrives or CloseModal cancels it.
void HeadlessBackend::Finish(platform::ModalSession& session, int result, std::string path, DWORD afterMs) {
    auto finish = [this, &session, result, path] {
        session.done = true;
        session.result = result;
        session.path = path;
        // The answer has been given, so CloseModal must find nothing left to cancel. An immediate
        // answer was never listed, and this then removes nothing.
        std::erase_if(pendingModals_, [&session](const auto& p) { return p.first == &session; });
    };
    // With no delay the session is already done when the opening call returns.
    if (afterMs == 0) return finish();
    pendingModals_.emplace_back(&session, After(afterMs, finish));
}

void HeadlessBackend::OpenMessageBox(platform::ModalSession& session, HWND owner, const std::string& text,
                                     const std::string& caption, UINT flags) {
    messageBoxes.push_back({owner, text, caption, flags});
    // An unscripted box gets the standing answer with no delay.
    ScriptedAnswer answer{messageBoxAnswer, 0};
    if (!messageBoxAnswers.empty()) {
        answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
    }
    Finish(session, answer.answer, {}, answer.afterMs);
}

void HeadlessBackend::OpenFileDialog(platform::ModalSession& session, const platform::FileDialogRequest& request) {
    fileDialogs.push_back(request);
    ScriptedFile answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    // Set as the dialog opens, while the path and result wait for the answer's delay.
    session.filterIndex = answer.filterIndex;
    // An empty path stands for a cancelled dialog and gives result 0; a chosen file gives 1.
    Finish(session, answer.path.empty() ? 0 : 1, answer.path, answer.afterMs);
}

void HeadlessBackend::CloseModal(platform::ModalSession& session) {
    // A loop ended early (WM_QUIT) leaves its answer unscheduled.
    for (const auto& [pending, id] : pendingModals_) {
        // Left scheduled, the callback would write to a session that may be gone by then.
        if (pending == &session) Cancel(id);
    }
    // Entries are removed only after the loop, since erasing inside it would upset the iteration.
    std::erase_if(pendingModals_, [&session](const auto& p) { return p.first == &session; });
}

void HeadlessBackend::ShowHelp(HWND owner, const std::string& path, const std::string& text) {
    helps.push_back({owner, path, text});
}

}  // namespace headless
