// Shared inside user/: the window and class tables and the pieces of the message machinery.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/backend.h"
#include "platform/user/window_record.h"

namespace user_internal {

using platform::Window;
using platform::WindowClass;

Window* FindMutable(HWND hwnd);
Window& AddWindow(std::unique_ptr<Window> window);
// Forgets the record and releases its handle.
void RemoveWindow(HWND hwnd);
std::vector<HWND> AllWindows();  // dialogs too, in creation order
// The same without a copy, for loops that create and destroy no window.
const std::vector<HWND>& WindowOrder();
const WindowClass* FindClass(std::string_view name);
// The class of that name, registered here or else shared by an earlier copy; null for none.
const WindowClass* KnownClass(LPCSTR name);

platform::FrameInsets InsetsOf(const Window& window);
// Recomputes the client size after the rectangle, style or menu changed; a new size resizes
// the surface and invalidates the whole client area.
void Relayout(Window& window);
void InvalidateWhole(Window& window, bool erase);
// The class background as a surface colour; none when the class has no background.
std::optional<std::uint32_t> BackgroundColour(const Window& window);
// Fills `rect` of the client area with the class background and shows it.
void FillBackground(Window& window, const RECT& rect);

// Takes the next message (posted, then WM_QUIT, then WM_PAINT) without waiting or resting.
bool TakeMessage(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove);
void PurgeMessages(HWND hwnd);
// When the last posted message is `message` for hwnd, gives it these parameters and returns
// true; false (nothing changed) otherwise.
bool ReplaceLastPosted(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A message left the queue: a key message moves the key state on.
void NoteMessageTaken(const MSG& msg);
// Something was handled or drawn, or the program waited: the next empty PeekMessage does not
// rest.
void NoteActivity();
// Runs the messages of all windows until finished() holds. A WM_QUIT ends it early and is
// posted again for the loop outside.
// `cancel`, when given, ends the modal as its Cancel or close button would; EndModals calls it.
void RunModalLoop(const std::function<bool()>& finished, const std::function<void()>& cancel = {});

// A fresh record of `windowClass`, not yet in the table; its surface reports drawing to the
// backend.
std::unique_ptr<Window> MakeWindow(HWND hwnd, const WindowClass& windowClass, LPCSTR title, DWORD style,
                                   HWND owner);

// Takes the owner's input away while a modal window is up, and gives it back.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner);
    ~OwnerDisabled();
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND owner_ = 0;
};

void DestroyMenuTree(HMENU menu);
// Input to a disabled window (below a modal one) is dropped.
bool AcceptsInput(HWND hwnd);

}  // namespace user_internal
