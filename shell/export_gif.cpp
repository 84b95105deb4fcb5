/*
 * Exports the current animation to a GIF or WebP file behind a modal progress dialog. ExportGif
 * asks for a name, begins the matching exporter and publishes it through g_export, where the
 * dialog procedure finds it. The dialog then drives the encoding by posting itself a step message
 * after each batch of frames. Its result decides the end: 1 leads to Finish, anything else to
 * Abandon. ExportName, which also serves callers outside, proposes the folder and file name.
 */
#include <cstring>

#include "export/export.h"
#include "gif/gif_export.h"
#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

constexpr int IDC_EXPORTFILE = 101;
constexpr int IDC_EXPORTFRAME = 102;
constexpr UINT WMU_EXPORTSTEP = WM_USER + 20;  // to the progress dialog: encode some frames
constexpr DWORD kStepMs = 30;  // the dialog answers its Cancel button at least this often
constexpr int kStepFrames = 16;

// One pass of either kind, as the progress dialog drives it.
class PassExport {
public:
    virtual ~PassExport() = default;
    // Non-zero asks for another call. Zero closes the dialog with result 1, and Finish then has
    // the last word on success.
    virtual int Step() = 0;
    virtual int Finish() = 0;
    virtual void Abandon() = 0;
    virtual int FramesDone() const = 0;
    virtual int FrameCount() const = 0;
    virtual GifExportError Error() const = 0;
};

// Gives exporters without a common base one interface. Begin stays outside that interface because
// each exporter takes its own options type, so it is called on the concrete object.
template <typename Export>
class PassOf : public PassExport {
public:
    template <typename Options>
    int Begin(const char* flic, const char* out, const Options& options) {
        return exporter_.Begin(flic, out, options);
    }
    int Step() override { return exporter_.Step(); }
    int Finish() override { return exporter_.Finish(); }
    void Abandon() override { exporter_.Abandon(); }
    int FramesDone() const override { return exporter_.FramesDone(); }
    int FrameCount() const override { return exporter_.FrameCount(); }
    GifExportError Error() const override { return exporter_.Error(); }

private:
    Export exporter_;
};

// Points at a local object of ExportGif, so it must be null again before that function returns. It
// also serves as the mark that an export is running.
PassExport* g_export = nullptr;  // while the progress dialog is up
const char* g_exportName = "";

}  // namespace

// Both buffers hold kPathSize bytes. With working folder /home, "clips/a.fli" and ".gif" give
// folder "/home/clips" and file "a.gif"; a path starting with a slash takes its folder from itself
// alone.
void ExportName(const char* flic, const char* ending, char* folder, char* file) {
    folder[0] = '\0';
    if (flic[0] != '/' && _getcwd(folder, kPathSize) == nullptr) folder[0] = '\0';
    const char* slash = std::strrchr(flic, '/');
    std::size_t used = std::strlen(folder);
    std::size_t folderLength = slash != nullptr ? static_cast<std::size_t>(slash - flic) : 0;
    // The extra 1 is room for the joining slash, and the strict comparison leaves a byte for the
    // terminator. A folder that does not fit is left out, not cut, since a cut one would name
    // another place.
    if (folderLength > 0 && used + 1 + folderLength < kPathSize) {
        if (used > 0) folder[used++] = '/';
        std::memcpy(folder + used, flic, folderLength);
        folder[used + folderLength] = '\0';
    } else if (slash == flic) {
        // For a file directly under the root, such as "/a.fli", the part before the slash is empty
        // and would be lost.
        std::strcpy(folder, "/");
    }
    const char* name = slash != nullptr ? slash + 1 : flic;
    const char* dot = std::strrchr(name, '.');
    // Only the last ending is replaced: "a.b.fli" becomes "a.b.gif". A name whose only dot comes
    // first is kept whole, so ".fli" becomes ".fli.gif".
    std::size_t nameLength = dot != nullptr && dot != name ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    std::size_t endingLength = std::strlen(ending);
    // A long name gives way so that the ending and the terminator still fit.
    if (nameLength > kPathSize - 1 - endingLength) nameLength = kPathSize - 1 - endingLength;
    std::memcpy(file, name, nameLength);
    std::strcpy(file + nameLength, ending);
}

namespace {

// The kind of file is the one its name ends with; GIF unless it says .webp. The last two file
// types make colour 0, the usual key colour of sprites, transparent.
constexpr DWORD kFirstTransparentType = 3;

// Whether the file opens and its pixels are colour indices, which a transparent index can name.
bool IsIndexedFlic(const char* path) {
    FlicPlayer probe;
    if (probe.Open(path) == 0) return false;
    bool indexed = !probe.HiColour();
    probe.Close();
    return indexed;
}

bool ChooseExportFile(HWND hwnd, char* file, bool& transparent) {
    static const char kFilter[] =
        "GIF Files (*.gif)\0*.gif\0WebP Files (*.webp)\0*.webp\0"
        "GIF, Colour 0 Transparent (*.gif)\0*.gif\0WebP, Colour 0 Transparent (*.webp)\0*.webp\0";
    char folder[kPathSize];
    ExportName(g_flicPath, ".gif", folder, file);
    OPENFILENAME ofn = FileDialogRecord(hwnd, kFilter, file, kPathSize);
    ofn.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
    ofn.lpstrTitle = "Export as";
    ofn.lpstrDefExt = "gif";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    if (GetSaveFileName(&ofn) == 0) return false;
    // The filter index counts from 1 in the order of the pairs in kFilter, so 3 and 4 are the
    // transparent types. Reordering the filter means changing the constant too.
    transparent = ofn.nFilterIndex >= kFirstTransparentType;
    return true;
}

void ShowProgress(HWND hDlg) {
    char text[64];
    wsprintf(text, "Frame %d of %d", g_export->FramesDone(), g_export->FrameCount());
    SetDlgItemText(hDlg, IDC_EXPORTFRAME, text);
}

// Encodes frames for a moment, then lets the dialog's messages (Cancel) through.
void ExportStep(HWND hDlg) {
    DWORD start = GetTickCount();
    int more = 1;
    // A batch ends after 16 frames or 30 ms, whichever comes first. The clock is read before each
    // frame, and the unsigned difference stays right when the tick count wraps.
    for (int n = 0; more != 0 && n < kStepFrames && GetTickCount() - start < kStepMs; ++n) more = g_export->Step();
    ShowProgress(hDlg);
    if (more != 0) PostMessage(hDlg, WMU_EXPORTSTEP, 0, 0);
    else EndDialog(hDlg, 1);
}

BOOL CALLBACK ExportDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[kPathSize + 16];
            wsprintf(text, "Writing %s", g_exportName);
            SetDlgItemText(hDlg, IDC_EXPORTFILE, text);
            ShowProgress(hDlg);
            PostMessage(hDlg, WMU_EXPORTSTEP, 0, 0);
            return TRUE;
        }
        case WMU_EXPORTSTEP: ExportStep(hDlg); return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// Ignores the case of ASCII letters in the name only, so `ending` must be given in lower case:
// "A.WEBP" ends with ".webp".
bool EndsWith(const char* name, const char* ending) {
    std::size_t length = std::strlen(name), endingLength = std::strlen(ending);
    if (length < endingLength) return false;
    for (std::size_t i = 0; i < endingLength; ++i) {
        char c = name[length - endingLength + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ending[i]) return false;
    }
    return true;
}

void ExportFailed(HWND hwnd, GifExportError error, bool webp) {
    const char* text = webp ? "Cannot write the WebP file" : "Cannot write the GIF file";
    switch (error) {
        case GifExportError::NotFlic: text = "Not a Flic file"; break;
        case GifExportError::NoMemory: text = "Not Enough Memory"; break;
        case GifExportError::CannotCreate:
            text = webp ? "Cannot create the WebP file in that folder" : "Cannot create the GIF file in that folder";
            break;
        default: break;
    }
    MessageBox(hwnd, text, "** Error **", MB_ICONSTOP);
}

}  // namespace

void ExportGif(HWND hwnd) {
    // One export at a time; nothing to export before a file was loaded.
    if (g_export != nullptr || !g_flicLoaded) return;
    char file[kPathSize];
    bool transparent = false;
    if (!ChooseExportFile(hwnd, file, transparent)) return;
    if (transparent && !IsIndexedFlic(g_flicPath)) {
        MessageBox(hwnd, "Colour 0 cannot be transparent: the file's pixels are not colour indices", "** Error **",
                   MB_ICONSTOP);
        return;
    }
    bool webp = EndsWith(file, ".webp");

    // The picture as the window shows it, fitted: in full screen or a maximised window the client
    // area is wider than the picture, which has bands beside it.
    RECT client;
    GetClientRect(hwnd, &client);
    if (g_hFrameDib != 0 && g_player.destRect.right > g_player.destRect.left) client = g_player.destRect;
    GifExportOptions options;
    options.width = client.right - client.left;
    HDC hdc = GetDC(hwnd);
    options.paletteDevice = (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(hwnd, hdc);

    // Both exporters are constructed but only the chosen one is begun. They live in this frame,
    // which outlasts the modal dialog that uses them.
    PassOf<GifExport> gif;
    PassOf<WebpExport> webpPass;
    PassExport& exporter = webp ? static_cast<PassExport&>(webpPass) : gif;
    // Must come before the WebP options are filled, as they copy this value.
    if (transparent) options.transparent = 0;
    WebpExportOptions webpOptions;
    webpOptions.width = options.width;
    webpOptions.paletteDevice = options.paletteDevice;
    webpOptions.transparent = options.transparent;
    int begun = webp ? webpPass.Begin(g_flicPath, file, webpOptions) : gif.Begin(g_flicPath, file, options);
    if (begun == 0) {
        ExportFailed(hwnd, exporter.Error(), webp);
        return;
    }
    g_exportName = FileNameOf(file);
    // Set before the dialog is made, because WM_INITDIALOG already reads the name and the frame
    // counts.
    g_export = &exporter;
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(ExportDlgProc), g_hInstance);
    // Returns only when the dialog has ended. Cancel gives 0 and a dialog that could not be
    // created gives -1; both count as not done.
    int done = DialogBox(g_hInstance, MAKEINTRESOURCE(IDD_EXPORTGIF), hwnd, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    g_export = nullptr;
    // A cancelled export leaves nothing behind.
    if (done != 1) {
        exporter.Abandon();
        return;
    }
    if (exporter.Finish() == 0) ExportFailed(hwnd, exporter.Error(), webp);
}
