/*
 * Keeps the window records in one shared table: a map that owns them by handle, and a vector
 * holding the handles in creation order. AddWindow and RemoveWindow change both together, so the
 * two must stay in step. Lookups go through FindMutable, which FindWindow narrows to a const view.
 */
#include <algorithm>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/user/user_internal.h"

namespace {

struct WindowTable {
    std::unordered_map<HWND, std::unique_ptr<platform::Window>> byHandle;
    std::vector<HWND> order;  // creation order
};

WindowTable& Table() {
    static auto* table = new WindowTable;
    return *table;
}

}  // namespace

namespace platform {

const Window* FindWindow(HWND hwnd) { return user_internal::FindMutable(hwnd); }

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> result;
    for (HWND hwnd : Table().order) {
        // Windows with a dialogProc are left out. at() relies on each handle in the order having a
        // record.
        if (Table().byHandle.at(hwnd)->dialogProc == nullptr) result.push_back(hwnd);
    }
    return result;
}

}  // namespace platform

namespace user_internal {

Window* FindMutable(HWND hwnd) {
    if (platform::KindOf(hwnd) != platform::HandleKind::Window) return nullptr;
    auto it = Table().byHandle.find(hwnd);
    return it == Table().byHandle.end() ? nullptr : it->second.get();
}

Window& AddWindow(std::unique_ptr<Window> window) {
    HWND hwnd = window->hwnd;
    Table().order.push_back(hwnd);
    // The map holds a pointer to the record, so this reference survives later insertions and ends
    // with RemoveWindow.
    return *(Table().byHandle[hwnd] = std::move(window));
}

void RemoveWindow(HWND hwnd) {
    auto& order = Table().order;
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    Table().byHandle.erase(hwnd);
    platform::ReleaseHandle(hwnd);
}

// A copy, so a caller can destroy windows while walking it; WindowOrder gives the live vector
// instead.
std::vector<HWND> AllWindows() { return Table().order; }
const std::vector<HWND>& WindowOrder() { return Table().order; }

bool AcceptsInput(HWND hwnd) {
    const Window* window = FindMutable(hwnd);
    return window != nullptr && window->enabled && !window->destroying;
}

OwnerDisabled::OwnerDisabled(HWND owner) {
    Window* window = FindMutable(owner);
    if (window == nullptr || !window->enabled) return;
    window->enabled = false;
    owner_ = owner;
}

OwnerDisabled::~OwnerDisabled() {
    // Looked up afresh, because the owner may have been destroyed in the meantime.
    if (Window* window = FindMutable(owner_)) window->enabled = true;
}

}  // namespace user_internal
