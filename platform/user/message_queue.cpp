#include <deque>
#include <vector>

#include "platform/user/input.h"
#include "platform/user/user_internal.h"

namespace {

struct Queue {
    std::deque<MSG> posted;
    bool quitPending = false;
    WPARAM quitCode = 0;
    // What tells a program polling the clock from one that looks at the queue once between
    // frames: anything handled or drawn since the last empty look.
    bool lastLookEmpty = false;
    std::uint32_t activity = 0;
    std::uint32_t activityAtLastLook = 0;
};

// The cancel actions of the modal loops running now, the innermost last.
std::vector<const std::function<void()>*>& ModalCancels() {
    static auto* cancels = new std::vector<const std::function<void()>*>;
    return *cancels;
}

Queue& TheQueue() {
    static auto* queue = new Queue;
    return *queue;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool TakePosted(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove) {
    auto& posted = TheQueue().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if ((hwnd != 0 && it->hwnd != hwnd) || !InRange(it->message, first, last)) continue;
        msg = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

bool TakePaint(MSG& msg, HWND hwnd, UINT first, UINT last) {
    if (!InRange(WM_PAINT, first, last)) return false;
    // Looked at on every empty PeekMessage: no copy of the list.
    for (HWND candidate : user_internal::WindowOrder()) {
        const platform::Window* window = platform::FindWindow(candidate);
        if ((hwnd != 0 && candidate != hwnd) || !window->visible || window->update.empty) continue;
        msg = MSG{candidate, WM_PAINT, 0, 0, GetTickCount(), {}};
        return true;
    }
    return false;
}

}  // namespace

namespace user_internal {

void NoteActivity() { ++TheQueue().activity; }

bool TakeMessage(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove) {
    if (TakePosted(msg, hwnd, first, last, remove)) {
        if (remove) NoteMessageTaken(msg);
        return true;
    }
    Queue& queue = TheQueue();
    if (queue.quitPending && hwnd == 0) {
        msg = MSG{0, WM_QUIT, queue.quitCode, 0, GetTickCount(), {}};
        if (remove) queue.quitPending = false;
        return true;
    }
    return TakePaint(msg, hwnd, first, last);
}

bool ReplaceLastPosted(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& posted = TheQueue().posted;
    if (posted.empty() || posted.back().hwnd != hwnd || posted.back().message != message) return false;
    posted.back().wParam = wParam;
    posted.back().lParam = lParam;
    posted.back().time = GetTickCount();
    return true;
}

void PurgeMessages(HWND hwnd) {
    auto& posted = TheQueue().posted;
    // Files dropped on the window are let go with it.
    for (const MSG& m : posted)
        if (m.hwnd == hwnd && m.message == WM_DROPFILES) DragFinish(static_cast<HDROP>(m.wParam));
    std::erase_if(posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

void RunModalLoop(const std::function<bool()>& finished, const std::function<void()>& cancel) {
    platform::Backend& backend = platform::CurrentBackend();
    struct Listed {
        explicit Listed(const std::function<void()>* c) : cancel(c) {
            if (cancel != nullptr) ModalCancels().push_back(cancel);
        }
        ~Listed() {
            if (cancel != nullptr) std::erase(ModalCancels(), cancel);
        }
        const std::function<void()>* cancel;
    } listed(cancel ? &cancel : nullptr);
    MSG msg;
    while (!finished()) {
        backend.PumpInput();
        if (!TakeMessage(msg, 0, 0, 0, true)) {
            if (!finished()) backend.WaitForInput(platform::kWaitForever);
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(msg.wParam);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace user_internal

void platform::input::EndModals() {
    // A copy: a cancel may end its loop, which takes itself off the list.
    std::vector<const std::function<void()>*> cancels = ModalCancels();
    for (auto it = cancels.rbegin(); it != cancels.rend(); ++it) (**it)();
}

int GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr || (hwnd != 0 && platform::FindWindow(hwnd) == nullptr)) return -1;
    platform::Backend& backend = platform::CurrentBackend();
    for (;;) {
        backend.PumpInput();
        if (user_internal::TakeMessage(*msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? 0 : 1;
        backend.WaitForInput(platform::kWaitForever);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (msg == nullptr) return FALSE;
    platform::Backend& backend = platform::CurrentBackend();
    Queue& queue = TheQueue();
    bool take = (remove & PM_REMOVE) != 0;
    backend.PumpInput();
    bool found = user_internal::TakeMessage(*msg, hwnd, first, last, take);
    // A program that keeps looking at an empty queue is waiting: let the processor rest, as a
    // cooperative system hands it to others. A single look after drawing costs nothing, so
    // a frame due at once after another is not held back; PM_NOYIELD never rests.
    bool yields = (remove & PM_NOYIELD) == 0;
    if (!found && yields && queue.lastLookEmpty && queue.activity == queue.activityAtLastLook) {
        backend.WaitForInput(1);
        found = user_internal::TakeMessage(*msg, hwnd, first, last, take);
    }
    queue.lastLookEmpty = !found;
    queue.activityAtLastLook = queue.activity;
    return found ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD timeoutMs, DWORD) {
    if (count != 0) return WAIT_FAILED;
    MSG msg;
    if (user_internal::TakeMessage(msg, 0, 0, 0, false)) return WAIT_OBJECT_0;
    if (timeoutMs == 0) return WAIT_TIMEOUT;
    DWORD start = GetTickCount();
    // One wait of the backend: whatever ended it may have changed what the caller waits on.
    // Having waited, the program is not polling: its next empty look does not rest.
    platform::CurrentBackend().WaitForInput(timeoutMs == INFINITE ? platform::kWaitForever : timeoutMs);
    user_internal::NoteActivity();
    if (user_internal::TakeMessage(msg, 0, 0, 0, false)) return WAIT_OBJECT_0;
    bool ranOut = timeoutMs != INFINITE && GetTickCount() - start >= timeoutMs;
    return ranOut ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LONG DispatchMessage(const MSG* msg) {
    if (msg == nullptr) return 0;
    user_internal::NoteActivity();
    const platform::Window* window = platform::FindWindow(msg->hwnd);
    return window != nullptr ? window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && platform::FindWindow(hwnd) == nullptr) return FALSE;
    TheQueue().posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {}});
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    user_internal::NoteActivity();
    const platform::Window* window = platform::FindWindow(hwnd);
    return window != nullptr ? window->proc(hwnd, message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
    TheQueue().quitPending = true;
    TheQueue().quitCode = static_cast<WPARAM>(exitCode);
}
