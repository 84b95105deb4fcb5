/*
 * Holds the lists of files dropped on windows until the program has read them. FilesDropped stores
 * a list under a new handle and posts that handle with WM_DROPFILES; the program passes it to
 * DragQueryFile for the paths, then to DragFinish, which frees it. Only windows marked by
 * DragAcceptFiles get this far.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/user/input.h"
#include "platform/user/user_internal.h"

namespace {

struct Drop {
    std::vector<std::string> paths;
    POINT at{};
};

// Allocated once and not deleted, so the map outlives the destruction of static objects at exit.
std::unordered_map<HDROP, Drop>& Drops() {
    static auto* drops = new std::unordered_map<HDROP, Drop>;
    return *drops;
}

constexpr UINT kCountQuery = 0xFFFF;

}  // namespace

namespace platform::input {

bool AcceptsFiles(HWND hwnd) {
    const Window* window = FindWindow(hwnd);
    return window != nullptr && window->acceptsFiles && user_internal::AcceptsInput(hwnd);
}

void FilesDropped(HWND hwnd, const std::vector<std::string>& paths, POINT at) {
    if (paths.empty() || !AcceptsFiles(hwnd)) return;
    HDROP drop = NewHandle(HandleKind::DroppedFiles);
    if (drop == 0) return;
    Drops()[drop] = Drop{paths, at};
    // If the message can't be posted, nobody will receive the handle to finish it, so it is
    // released here.
    if (!PostMessage(hwnd, WM_DROPFILES, drop, 0)) DragFinish(drop);
}

}  // namespace platform::input

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (platform::Window* window = user_internal::FindMutable(hwnd)) window->acceptsFiles = accept != FALSE;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    auto it = Drops().find(drop);
    if (it == Drops().end()) return 0;
    const auto& paths = it->second.paths;
    // Held below kCountQuery, so a count is never the query value itself.
    if (index == kCountQuery) return static_cast<UINT>(std::min<std::size_t>(paths.size(), 0xFFFE));
    if (index >= paths.size()) return 0;
    const std::string& path = paths[index];
    if (buffer == nullptr) return static_cast<UINT>(std::min<std::size_t>(path.size(), 0xFFFF));
    if (size == 0) return 0;
    // One byte is kept for the terminator: with size 4, "/a.fli" is cut to "/a." and 3 is
    // returned.
    std::size_t copied = std::min<std::size_t>(path.size(), size - 1u);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) {
    if (Drops().erase(drop) != 0) platform::ReleaseHandle(drop);
}
