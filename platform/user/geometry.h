// Rectangle helpers shared inside user/.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win16.h"

namespace user_geometry {

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
inline std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The edges are clamped separately, so x 32000 with width 1000 ends at 32767 and is only 767 wide.
inline RECT RectOf(int x, int y, int width, int height) {
    return {Clamp16(x), Clamp16(y), Clamp16(x + width), Clamp16(y + height)};
}

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Rectangles that don't meet give crossed edges, which IsEmpty reports as empty.
inline RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An empty rectangle still contributes its edges.
inline RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace user_geometry
