// Windows for the USER tests: a class whose procedure logs every message it receives (with
// how deeply it was entered) and hands it to an optional per-test handler.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/win16.h"

namespace usertest {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int depth;  // 1 when not re-entered
    DWORD tick;
};

inline constexpr char kClass[] = "UserTestWindow";
inline constexpr char kClassWithoutDoubleClicks[] = "UserTestWindowNoDbl";

std::vector<Logged>& Log();
// Answers a message instead of DefWindowProc when it returns a value.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
void SetHandler(Handler handler);
std::vector<UINT> MessagesOf(HWND hwnd);  // in the order received

headless::HeadlessBackend& Backend();

// An 8-bit bottom-up DIB with its full colour table, drawn whole at (x, y) of `dc`.
struct Dib8 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
void DrawDib(HDC dc, int x, int y, int width, int height, const BYTE* rows, const Dib8& info);
Dib8 MakeDib(int width, int height, std::initializer_list<RGBQUAD> colours);

// The next message for any window, expecting one that is not WM_QUIT.
MSG Next();

// Registers the two classes once (with menu 101 and a white background).
void RegisterClasses();
// An overlapped window of kClass with the class menu, at (100, 50), of `client` size.
HWND MakeWindow(int clientWidth = 320, int clientHeight = 200, const char* className = kClass);

// Each test starts from a fresh script and log, and leaves no window or message behind.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The open-file record the program fills in, on buffers of its own.
struct OpenFile {
    char file[256] = "clown.fli";
    char title[256] = "unchanged";
    OPENFILENAME ofn{};
    OpenFile() {
        ofn.lStructSize = 72;
        ofn.lpstrFilter = "Flic Files (*.fl*)\0*.fl*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = "/work/anims";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    }
};

}  // namespace usertest
