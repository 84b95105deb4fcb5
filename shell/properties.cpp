// File > Properties: a modeless window beside the player that says what the shown file holds
// and shows the palette of the frame on screen. One at a time; it follows the file and the frame
// (the playback loop calls FollowProperties after every look at the queue, the main window
// after every message), and goes when closed or when the main window goes.
#include <algorithm>
#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

constexpr int IDC_PROPTEXT = 101;
constexpr int IDC_PALETTELABEL = 102;
constexpr int IDC_GRIDNOTE = 105;
constexpr int IDC_HOVER = 104;
constexpr int IDC_COPY = 106;
// The palette's owner-drawn area (control 103) in the template's dialog units.
constexpr RECT kGridUnits{172, 18, 172 + 134, 18 + 140};
constexpr std::size_t kNameCharacters = 40;  // a longer name or folder loses its middle on screen

struct Properties {
    HWND hwnd = 0;
    RECT grid{};  // the palette's area, pixels of the client area
    // The file described: loaded, its path and header when it was described.
    bool described = false;
    bool loaded = false;
    std::string path;
    FlicHeader header{};
    std::string text;  // whole, for Copy
    // The frame whose palette is shown.
    int frame = -2;
    bool hasPalette = false;
    ShownPalette palette;
    bool painted = false;  // the grid drawn once at least
    int hover = -1;  // the cell under the pointer
    std::string texts[7];  // what controls 101 ... 107 show, so that only changes reach them
};
Properties g_props;

void SetText(int id, const std::string& text) {
    std::string& shown = g_props.texts[id - IDC_PROPTEXT];
    if (shown == text) return;
    shown = text;
    SetDlgItemText(g_props.hwnd, id, text.c_str());
}

void Describe() {
    bool loaded = g_flicLoaded != 0 && g_flicPath[0] != '\0';
    if (g_props.described && loaded == g_props.loaded &&
        (!loaded || (g_props.path == g_flicPath && std::memcmp(&g_props.header, &g_player.header, sizeof g_player.header) == 0)))
        return;
    g_props.described = true;
    g_props.loaded = loaded;
    g_props.path = loaded ? g_flicPath : "";
    g_props.header = g_player.header;
    if (!loaded) {
        g_props.text = "No file is open.\n";
        SetText(IDC_PROPTEXT, g_props.text);
        return;
    }
    // A player of its own: the one on show keeps its place, and a walk decodes nothing.
    FlicPlayer reader;
    if (reader.Open(g_props.path.c_str()) == 0) {
        g_props.text = "File: " + g_props.path + "\nIt can no longer be read as a FLIC file.\n";
        SetText(IDC_PROPTEXT, "File: " + ShortenedName(g_props.path, kNameCharacters) +
                                  "\nIt can no longer be read as a FLIC file.\n");
        return;
    }
    FileSummary summary = SummariseFile(reader);
    g_props.text = PropertiesText(g_props.path.c_str(), reader, summary, 0);
    SetText(IDC_PROPTEXT, PropertiesText(g_props.path.c_str(), reader, summary, kNameCharacters));
    reader.Close();
}

void ShowHover() {
    if (g_props.hover < 0 || !g_props.hasPalette) {
        SetText(IDC_HOVER, "");
        return;
    }
    std::uint32_t c = g_props.palette.rgb[g_props.hover];
    char line[32];
    wsprintf(line, "%d: %d %d %d", g_props.hover, static_cast<int>(c >> 16 & 255), static_cast<int>(c >> 8 & 255),
             static_cast<int>(c & 255));
    SetText(IDC_HOVER, line);
}

void PaintGrid(HDC hdc) { PaintPaletteGrid(hdc, g_props.grid, g_props.hasPalette ? &g_props.palette : nullptr); }

void FollowFrame() {
    int frame = !g_props.loaded ? -1 : g_playing ? ShownFrame(g_player) : RetainedFrame();
    ShownPalette palette;
    bool hasPalette = g_props.loaded && frame >= 0 && ShownColours(palette);
    // Playing, the frame moves on at every period while the colours mostly stay: the grid is
    // drawn again only when they change.
    bool newColours = !g_props.painted || hasPalette != g_props.hasPalette || (hasPalette && palette != g_props.palette);
    if (frame == g_props.frame && !newColours) return;
    g_props.frame = frame;
    g_props.hasPalette = hasPalette;
    g_props.palette = palette;
    char label[64] = "Palette";
    if (hasPalette) wsprintf(label, "Palette of frame %d/%d", frame + 1, static_cast<int>(FrameStops(g_player)));
    SetText(IDC_PALETTELABEL, label);
    bool hiColour = g_props.loaded && g_player.HiColour();
    SetText(IDC_GRIDNOTE, hiColour ? "No palette: this file's pixels are hi-colour, each holding its own colour." : "");
    if (!newColours) return;
    g_props.painted = true;
    HDC hdc = GetDC(g_props.hwnd);
    if (hdc != 0) {
        PaintGrid(hdc);
        ReleaseDC(g_props.hwnd, hdc);
    }
    ShowHover();
}

void Copy(HWND dialog) {
    std::size_t size = g_props.text.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
    auto* text = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (text == nullptr) {
        if (block != 0) GlobalFree(block);
        return;
    }
    std::memcpy(text, g_props.text.c_str(), size);
    GlobalUnlock(block);
    bool open = OpenClipboard(dialog) != 0;
    bool copied = open && EmptyClipboard() && SetClipboardData(CF_TEXT, block) != 0;
    if (!copied) GlobalFree(block);
    if (open) CloseClipboard();
}

// Beside the main window, on the side with the more room, covering as little of it as the work
// area allows; where it was made (centred on the main window) when that covers the screen.
void PlaceBeside(HWND owner, HWND dialog) {
    RECT main, own, work;
    GetWindowRect(owner, &main);
    GetWindowRect(dialog, &own);
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    if (main.left <= work.left && main.right >= work.right) return;
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = work.right - main.right >= main.left - work.left ? std::min<int>(main.right, work.right - width)
                                                             : std::max<int>(main.left - width, work.left);
    int y = main.top + height > work.bottom ? work.bottom - height : main.top;
    if (y < work.top) y = work.top;
    MoveWindow(dialog, x, y, width, height, FALSE);
}

void Hover(int index) {
    if (index == g_props.hover) return;
    g_props.hover = index;
    ShowHover();
}

BOOL CALLBACK PropertiesDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_props = Properties{};
            g_props.hwnd = hDlg;
            g_props.grid = kGridUnits;
            MapDialogRect(hDlg, &g_props.grid);
            return TRUE;
        case WM_DESTROY:
            g_props = Properties{};
            g_followShown = nullptr;
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) DestroyWindow(hDlg);
            else if (wParam == IDC_COPY) Copy(hDlg);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hDlg, &ps);
            PaintGrid(hdc);
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        case WM_MOUSEMOVE:
            Hover(GridIndexAt(GridIn(g_props.grid), static_cast<std::int16_t>(LOWORD(lParam)),
                              static_cast<std::int16_t>(HIWORD(lParam))));
            return TRUE;
        case WM_MOUSELEAVE: Hover(-1); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

HWND PropertiesWindow() { return g_props.hwnd; }

void FollowProperties() {
    if (g_props.hwnd == 0) return;
    Describe();
    FollowFrame();
}

void ToggleProperties(HWND hwnd) {
    if (g_props.hwnd != 0) {
        DestroyWindow(g_props.hwnd);
        return;
    }
    HWND dialog = CreateDialog(g_hInstance, MAKEINTRESOURCE(IDD_PROPERTIES), hwnd, PropertiesDlgProc);
    if (dialog == 0) return;
    PlaceBeside(hwnd, dialog);
    FollowProperties();
    g_followShown = FollowProperties;
    ShowWindow(dialog, SW_SHOW);
}
