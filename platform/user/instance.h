// This run's instance handle, and whether another copy of the same executable is running. Each
// running copy holds a shared lock on a file in a folder only this user can reach, one per
// executable file: $XDG_RUNTIME_DIR/zoetrix/TAG, or /tmp/zoetrix-UID/TAG when that is unset.
#pragma once

#include <string>

#include "platform/win16.h"

namespace platform {

struct ProgramInstance {
    HINSTANCE instance = 0;
    HINSTANCE previous = 0;  // non-zero while another copy runs
    int lockFile = -1;  // held until EndProgramInstance or exit
};

// Call once before WinMain. A folder that is not safe (not ours, open to others, a link)
// is not used: the run is then treated as the only one.
ProgramInstance StartProgramInstance();
void EndProgramInstance(ProgramInstance& instance);
// The folder of the lock and the shared classes; empty before StartProgramInstance or when
// no safe folder could be had.
const std::string& InstanceFolder();

}  // namespace platform
