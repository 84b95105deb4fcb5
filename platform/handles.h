// One space of 16-bit handle values shared by every kind of platform object, so that a handle
// of one kind passed where another is expected is recognised as foreign.
#pragma once

#include "platform/win16.h"

namespace platform {

enum class HandleKind : std::uint8_t {
    None,
    Global,
    Local,
    File,
    Palette,
    DeviceContext,
    Window,
    Menu,
    Icon,
    Cursor,
    Brush,
    Instance,
    Accelerators,
    DroppedFiles,
    FolderSearch,
    WaveOut,
};

// A fresh handle in 1 ... 0x7FFF (so it also fits a signed 16-bit HFILE); 0 when all are taken.
// Values are handed out round-robin, so a freed handle is not reused at once.
HANDLE NewHandle(HandleKind kind);
void ReleaseHandle(HANDLE handle);
HandleKind KindOf(HANDLE handle);

}  // namespace platform
