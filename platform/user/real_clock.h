// The real clock that backends without a virtual one report as the tick count.
#pragma once

#include "platform/win16.h"

namespace platform {

// Milliseconds of CLOCK_MONOTONIC, wrapping at 2^32.
DWORD MonotonicTickCount();
// Sleeps for `ms` milliseconds.
void SleepMilliseconds(DWORD ms);

}  // namespace platform
