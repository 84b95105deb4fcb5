// What a windowing system must supply to user/ and gdi/. The headless backend is installed
// until a program installs another (the Qt desktop backend).
#pragma once

#include "platform/win16.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // Shows a modal box and returns the button chosen (IDOK, ...).
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) = 0;
};

Backend& CurrentBackend();
// Makes `backend` current (null restores the built-in headless one); returns the previous one.
Backend* InstallBackend(Backend* backend);

}  // namespace platform
