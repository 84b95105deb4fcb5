/*
 * Runs the whole shell inside a test, on a headless backend with a clock the test controls. A test
 * queues input and snapshots by tick, then calls RunWinMain, which returns once the queued close
 * has ended the program. Meanwhile RecordingBackend and the chunk tap add window changes and drawn
 * frames to one list of effects, in the order they happen, and Timeline and FramesShown pick the
 * frames out of it. The shell keeps its state in globals, so these are put back to their starting
 * values around each test and between two runs in one test.
 */
#include "tests/shell/shell_test_support.h"

#include <fstream>
#include <sstream>

#include "flic/diagnostics.h"
#include "platform/user/input.h"
#include "tests/support/flic_builder.h"

namespace shelltest {
namespace {

// Has to match the class name the shell registers, or UnregisterClass finds nothing to remove
// between runs.
constexpr char kClassName[] = "Zoetrix";

// The chunk tap is a plain function, so it reaches the current test's backend through this
// pointer. It is null outside SetUp and TearDown, and NoteChunk then does nothing.
RecordingBackend* g_recorder = nullptr;

// Palette chunks draw nothing; every other chunk the reader hands on shows the frame.
void NoteChunk(void*, WORD type, std::size_t) {
    if (g_recorder == nullptr || type == COLOR_256 || type == COLOR_64) return;
    g_recorder->effects.push_back({Effect::Frame, g_player.curFrame, GetTickCount(), g_playing != 0});
}

// Gives the globals the values a newly started program has. Handles are freed only when set and
// then zeroed, so calling this again, as TearDown does after ForgetRun, frees nothing twice.
void ResetShellGlobals() {
    g_hInstance = 0;
    g_hwndMain = 0;
    g_showTitle = 1;
    g_topMost = 0;
    g_flicPath[0] = '\0';
    g_flicLoaded = 0;
    g_hSavedMenu = 0;
    g_normalRect = RECT{};
    g_iniPath[0] = '\0';
    g_playing = g_paused = g_stopRequest = 0;
    if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
    g_hFrameDib = 0;
    // A palette left by an earlier test would not be there in a fresh program.
    if (g_player.hPalette != 0) DeleteObject(g_player.hPalette);
    g_player.hPalette = 0;
    g_player.paletteCount = 0;
    g_player.flicWidth = g_player.flicHeight = 0;
    g_integerFit = g_correctAspect = g_pictureHalves = g_windowHalves = 0;
}

void DestroyAllWindows() {
    for (HWND hwnd : platform::TopLevelWindows()) DestroyWindow(hwnd);
    MSG msg;
    // Throws away what is still queued without dispatching it; a leftover quit message would end
    // the next run's message loop at once.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
}

// Builds a palette body for colours 0 to 3: black, red, blue, green. Each value is 0xRRGGBB and is
// written red first.
test::Bytes Colours() {
    test::Bytes body;
    test::Put16(body, 1);  // one packet
    body.push_back(0);  // skip
    body.push_back(4);  // count
    for (std::uint32_t rgb : {0u, kRed, kBlue, kGreen}) {
        body.push_back(static_cast<std::uint8_t>(rgb >> 16));
        body.push_back(static_cast<std::uint8_t>(rgb >> 8));
        body.push_back(static_cast<std::uint8_t>(rgb));
    }
    return body;
}

// One frame filled with a single colour index. The palette chunk, when wanted, goes ahead of the
// pixels that use it.
test::Frame FullFrame(std::uint8_t colour, int pixels, bool withColours) {
    test::Frame frame;
    if (withColours) frame.chunks.push_back({COLOR_256, Colours()});
    frame.chunks.push_back({FLI_COPY, test::Bytes(static_cast<std::size_t>(pixels), colour)});
    return frame;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Effect& e) {
    // Indexed by the effect's kind, so the names must stay in the order of that enum.
    static const char* const kNames[] = {"frame", "topmost", "not-topmost", "caption", "captionless", "destroyed"};
    out << "{" << kNames[e.kind];
    if (e.kind == Effect::Frame) out << " " << e.frame;
    return out << " @" << e.tick << (e.playing ? " playing}" : "}");
}

void RecordingBackend::WindowChanged(const platform::Window& window, platform::WindowChange change) {
    // The base class goes first, so its own state is up to date before the change is recorded.
    HeadlessBackend::WindowChanged(window, change);
    bool playing = g_playing != 0;
    if (change == platform::WindowChange::ZOrder)
        effects.push_back({window.topmost ? Effect::TopMost : Effect::NotTopMost, 0, TickCount(), playing});
    if (change == platform::WindowChange::Style) {
        // WS_CAPTION is made of two style bits, so a plain non-zero test would also accept a
        // window that has only a border.
        bool caption = (window.style & WS_CAPTION) == WS_CAPTION;
        effects.push_back({caption ? Effect::Caption : Effect::Captionless, 0, TickCount(), playing});
    }
}

void RecordingBackend::WindowDestroyed(HWND hwnd) {
    HeadlessBackend::WindowDestroyed(hwnd);
    effects.push_back({Effect::Destroyed, 0, TickCount(), g_playing != 0});
    // The hook is optional and runs after the effect is recorded, so it finds the destruction
    // already in the list.
    if (onDestroy) onDestroy(hwnd);
}

void ShellTest::SetUp() {
    previousBackend_ = platform::InstallBackend(&backend_);
    g_recorder = &backend_;
    SetChunkTap(&NoteChunk, nullptr);
    // Ticks in the tests are absolute: an action at 1100 comes 100 ms after the start.
    backend_.SetTickCount(1000);
    ResetShellGlobals();
    startDir_ = std::filesystem::current_path();
    // The file is written only to learn its folder, which becomes the working folder. startDir_
    // has to be saved before this.
    EnterDir(std::filesystem::path(test::WriteTemp(".workdir", {})).parent_path());
}

void ShellTest::TearDown() {
    // The clipboard outlives the windows, as the desktop's does; the next test starts as a
    // fresh program would, with nothing of this one's on it.
    if (OpenClipboard(0)) {
        EmptyClipboard();
        CloseClipboard();
    }
    backend_.Reset();
    // Windows go before their class, since a class with a window still open cannot be
    // unregistered.
    DestroyAllWindows();
    UnregisterClass(kClassName, 0);
    ResetShellGlobals();
    std::filesystem::current_path(startDir_);
    SetChunkTap(nullptr, nullptr);
    g_recorder = nullptr;
    // Comes last because the calls above must still reach this test's backend.
    platform::InstallBackend(previousBackend_);
}

void ShellTest::CaptionAt(DWORD tick) {
    backend_.At(tick, [this] {
        char text[256];
        GetWindowText(g_hwndMain, text, sizeof text);
        captions.push_back(text);
    });
}

int ShellTest::RunWinMain(const char* commandLine, HINSTANCE previous) {
    // WinMain takes a writable command line, so it gets a copy. A close must be queued beforehand,
    // or the message loop has nothing to end it.
    std::string line = commandLine;
    return WinMain(1, previous, line.data(), SW_SHOWNORMAL);
}

// Lets one test start the program twice. The clock, the files and the backend's other records
// stay, so a second run should count its ticks from GetTickCount().
void ShellTest::ForgetRun() {
    DestroyAllWindows();
    UnregisterClass(kClassName, 0);
    ResetShellGlobals();
    backend_.effects.clear();
}

WindowState ShellTest::State() const {
    WindowState s;
    const platform::Window* window = platform::FindWindow(g_hwndMain);
    // Without a main window the default WindowState is returned.
    if (window == nullptr) return s;
    s.rect = window->rect;
    s.clientWidth = window->surface.width;
    s.clientHeight = window->surface.height;
    s.style = window->style;
    s.hasMenu = window->menu != 0;
    s.topmost = window->topmost;
    return s;
}

void ShellTest::SnapshotAt(DWORD tick, WindowState& into) {
    // `into` is filled during the run, so the caller's variable must outlive RunWinMain.
    backend_.At(tick, [this, &into] { into = State(); });
}

void ShellTest::MenuAt(DWORD tick, WORD id) {
    backend_.At(tick, [id] { platform::input::MenuCommand(g_hwndMain, id); });
}

void ShellTest::CloseAt(DWORD tick) {
    backend_.At(tick, [] { platform::input::CloseRequested(g_hwndMain); });
}

void ShellTest::ClickAt(DWORD tick) {
    backend_.At(tick, [] {
        platform::input::ButtonDown(g_hwndMain, 50, 50, false);
        platform::input::ButtonUp(g_hwndMain, 50, 50);
    });
}

void ShellTest::DoubleClickAt(DWORD tick) {
    // A double-click arrives as a full click and then a second press flagged as double. Both are
    // queued for the same tick and have to run in the order they were added.
    ClickAt(tick);
    backend_.At(tick, [] {
        platform::input::ButtonDown(g_hwndMain, 50, 50, true);
        platform::input::ButtonUp(g_hwndMain, 50, 50);
    });
}

std::string ShellTest::WriteAnimation(const std::string& name, int frames, DWORD periodMs, int width, int height) {
    test::FlicBuilder b(0xAF12, width, height, periodMs);
    // Frames cycle through red, blue and green, and only frame 0 brings the palette.
    for (int i = 0; i < frames; ++i) b.Add(FullFrame(static_cast<std::uint8_t>(1 + i % 3), width * height, i == 0));
    // The ring frame repeats frame 0's red. It is left out of the count given next: 3 frames mean
    // 4 added and a count of 3.
    b.Add(FullFrame(1, width * height, false));
    b.Frames(frames);
    test::Bytes bytes = b.Build();
    std::ofstream out(workDir_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (workDir_ / name).string();
}

void ShellTest::WriteIni(const std::string& text) {
    std::ofstream(workDir_ / "zoetrix.ini", std::ios::binary | std::ios::trunc) << text;
}

// A missing file reads as an empty string; IniExists tells the two apart.
std::string ShellTest::ReadIni() const {
    std::ifstream in(workDir_ / "zoetrix.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ShellTest::IniExists() const { return std::filesystem::exists(workDir_ / "zoetrix.ini"); }

void ShellTest::EnterDir(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // Read back from the system to get an absolute path. WriteIni, ReadIni and WriteAnimation
    // follow workDir_, so later calls use the new folder.
    workDir_ = std::filesystem::current_path();
}


std::vector<Shown> ShellTest::Timeline() const {
    std::vector<Shown> shown;
    for (const Effect& e : backend_.effects) {
        if (e.kind == Effect::Frame) shown.push_back({e.frame, e.tick});
    }
    return shown;
}

std::vector<int> ShellTest::FramesShown() const {
    std::vector<int> frames;
    for (const Effect& e : backend_.effects) {
        if (e.kind == Effect::Frame) frames.push_back(e.frame);
    }
    return frames;
}

RECT ShellTest::DefaultWindow() {
    RECT r{0, 0, 320, 200};
    // Grows a 320 x 200 client area by the borders, caption and menu bar. Left and top come out
    // negative, so the result is good for its size, not its position.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    return r;
}

}  // namespace shelltest
