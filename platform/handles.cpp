/*
 * Hands out handle values from one table that records the kind of each value in use. Slot 0 is
 * never given out, so 0 always reads as None.
 */
#include "platform/handles.h"

#include <array>

namespace platform {
namespace {

constexpr int kLastHandle = 0x7FFF;
std::array<HandleKind, kLastHandle + 1> g_kinds{};
int g_next = 1;

}  // namespace

HANDLE NewHandle(HandleKind kind) {
    // At most one full round of the table: after 0x7FFF the search goes on at 1.
    for (int tried = 0; tried < kLastHandle; ++tried) {
        int candidate = g_next;
        g_next = g_next == kLastHandle ? 1 : g_next + 1;
        if (g_kinds[candidate] == HandleKind::None) {
            g_kinds[candidate] = kind;
            return static_cast<HANDLE>(candidate);
        }
    }
    return 0;
}

void ReleaseHandle(HANDLE handle) {
    if (handle != 0 && handle <= kLastHandle) g_kinds[handle] = HandleKind::None;
}

HandleKind KindOf(HANDLE handle) {
    return handle <= kLastHandle ? g_kinds[handle] : HandleKind::None;
}

}  // namespace platform
