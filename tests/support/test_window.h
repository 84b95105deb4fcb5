// A top-level window for the tests that play or answer in one, of a class made for the test.
#pragma once

#include "platform/win16.h"

namespace test {

// An overlapped window of `className` at (0, 0), `width` x `height` in all. The class (with
// `proc`) is registered the first time the name is asked for. 0 when it cannot be made.
HWND MakeTestWindow(const char* className, WNDPROC proc, int width, int height);

}  // namespace test
