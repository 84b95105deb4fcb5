/*
 * Drives windows of the test classes on the headless backend and records what they receive.
 * Register gives both classes LoggingProc, which appends each message to the shared log, then lets
 * the current handler answer it or falls back to DefWindowProc. The fixture clears log, handler
 * and backend before a test, and destroys windows and drains the queue after it.
 */
#include "tests/user/user_test_support.h"

#include "platform/user/window_record.h"

namespace usertest {
namespace {

Handler g_handler;
int g_depth = 0;

// The entry is logged before the message is answered, so messages sent while answering come after
// it with a depth one higher.
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_depth;
    Log().push_back({hwnd, message, wParam, lParam, g_depth, GetTickCount()});
    std::optional<LRESULT> answer;
    if (g_handler) answer = g_handler(hwnd, message, wParam, lParam);
    LRESULT result = answer ? *answer : DefWindowProc(hwnd, message, wParam, lParam);
    --g_depth;
    return result;
}

void Register(const char* name, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = LoggingProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(101);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

}  // namespace

std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

void SetHandler(Handler handler) { g_handler = std::move(handler); }

std::vector<UINT> MessagesOf(HWND hwnd) {
    std::vector<UINT> messages;
    for (const auto& m : Log()) {
        if (m.hwnd == hwnd) messages.push_back(m.message);
    }
    return messages;
}

headless::HeadlessBackend& Backend() { return headless::DefaultBackend(); }

Dib8 MakeDib(int width, int height, std::initializer_list<RGBQUAD> colours) {
    Dib8 dib{};
    dib.header = {40, width, height, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    // Colours not given stay zero, which is black; the table holds 256, so no more may be passed.
    std::copy(colours.begin(), colours.end(), dib.colours);
    return dib;
}

void DrawDib(HDC dc, int x, int y, int width, int height, const BYTE* rows, const Dib8& info) {
    SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, static_cast<UINT>(height), rows,
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    Register(kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT);
    Register(kClassWithoutDoubleClicks, CS_VREDRAW | CS_HREDRAW);
}

HWND MakeWindow(int clientWidth, int clientHeight, const char* className) {
    RegisterClasses();
    RECT r{0, 0, static_cast<std::int16_t>(clientWidth), static_cast<std::int16_t>(clientHeight)};
    // TRUE makes room for the menu bar, so that the client area, not the whole window, gets the
    // size asked for.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    return CreateWindow(className, "Test", WS_OVERLAPPEDWINDOW, 100, 50, r.right - r.left, r.bottom - r.top, 0, 0,
                        0, nullptr);
}

void UserTest::SetUp() {
    Backend().Reset();
    Backend().paletteDevice = false;
    Log().clear();
    SetHandler(nullptr);
}

void UserTest::TearDown() {
    // Cleared first, because destroying windows sends messages and the handler may refer to locals
    // of the finished test.
    SetHandler(nullptr);
    for (HWND hwnd : platform::TopLevelWindows()) DestroyWindow(hwnd);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    Backend().Reset();
}

MSG Next() {
    MSG msg{};
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    return msg;
}

}  // namespace usertest
