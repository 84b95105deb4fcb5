// A frame the playback loop showed, and at which tick: what the timeline tests compare.
#pragma once

#include <ostream>

#include "platform/win16.h"

namespace test {

struct Shown {
    int frame;
    DWORD tick;
    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{" << s.frame << " @" << s.tick << "}";
}

}  // namespace test
