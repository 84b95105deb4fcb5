// Mute and the volume of files that carry their own sound. The playback loop applies them at
// its next look at the queue; Mute is saved once the user switched it, the volume never.
#include <algorithm>

#include "shell/shell.h"
#include "shell/window_procs.h"

std::int16_t g_muteChosen = 0;

namespace {

constexpr int kVolumeStep = 10;

}  // namespace

void ShowSoundChecks(HWND hwnd) {
    CheckMenuItem(MainMenu(hwnd), IDM_MUTE, MF_BYCOMMAND | (g_muted ? MF_CHECKED : MF_UNCHECKED));
}

void SetVolume(HWND, int percent) { g_volume = static_cast<std::int16_t>(std::clamp(percent, 0, 100)); }

LRESULT SoundCommand(HWND hwnd, WPARAM id) {
    if (id == IDM_MUTE) {
        g_muted = static_cast<std::int16_t>(1 - g_muted);
        g_muteChosen = 1;
        ShowSoundChecks(hwnd);
    } else {
        SetVolume(hwnd, g_volume + (id == IDM_VOLUMEUP ? kVolumeStep : -kVolumeStep));
    }
    return 0;
}
