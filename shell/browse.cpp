#include <cstring>

#include "shell/shell.h"
#include "shell/start_options.h"
#include "shell/window_procs.h"

namespace {

// The file to play once the playback that runs has ended; empty when none.
char g_nextPath[kPathSize] = "";
bool g_nextChosen = false;

}  // namespace

void PlayFileNext(HWND hwnd, const char* path, bool chosen) {
    if (std::strlen(path) >= sizeof g_nextPath) return;
    std::strcpy(g_nextPath, path);
    g_nextChosen = chosen;
    if (g_playing) {
        // Playback must return first: the next Run starts from PlayPendingFile.
        g_stopRequest = 1;
        g_paused = 0;
        return;
    }
    PlayPendingFile(hwnd);
}

void PlayPendingFile(HWND hwnd) {
    if (g_nextPath[0] == '\0') return;
    std::strcpy(g_flicPath, g_nextPath);
    g_flicChosen = g_nextChosen ? 1 : 0;
    g_nextPath[0] = '\0';
    PostMessage(hwnd, WM_COMMAND, IDM_RUN, 0);
}

void StepFolder(HWND hwnd, int step) {
    // Steps taken while the playback is still ending go on from the file already chosen.
    const char* current = g_nextPath[0] != '\0' ? g_nextPath : g_flicPath;
    char found[kPathSize];
    if (!g_flicLoaded) return;
    // Files named together on the command line are the list, in their order.
    if (!StepFileList(current, step, found) && !FindFolderFlic(current, step, found)) return;
    PlayFileNext(hwnd, found, false);
}
