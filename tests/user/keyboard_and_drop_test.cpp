// Key messages, the key state, accelerator tables and dropped files.
#include <cstring>
#include <string>
#include <tuple>

#include "platform/handles.h"
#include "platform/user/input.h"
#include "platform/user/resources.h"
#include "tests/user/user_test_support.h"

namespace {

using platform::input::KeyModifiers;
using usertest::Log;
using usertest::MakeWindow;
using usertest::Next;

class Keyboard : public usertest::UserTest {};

// The command ids the window was sent, in order.
std::vector<WPARAM> CommandsSent(HWND hwnd) {
    std::vector<WPARAM> ids;
    // Filtering by window keeps commands sent to other windows out of the result.
    for (const auto& m : Log())
        if (m.hwnd == hwnd && m.message == WM_COMMAND) ids.push_back(m.wParam);
    return ids;
}

TEST_F(Keyboard, KeyMessagesCarryTheKeyAndMoveTheKeyStateAsTheyAreTaken) {
    HWND hwnd = MakeWindow();
    // The second modifier is Ctrl and the third Alt, as the key states and messages below show.
    platform::input::KeyDown(hwnd, 'O', {false, true, false});
    platform::input::KeyUp(hwnd, 'O', {});
    platform::input::KeyDown(hwnd, VK_F1, {false, false, true});
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);  // nothing taken yet

    MSG down = Next();
    EXPECT_EQ(std::tie(down.hwnd, down.message, down.wParam), std::make_tuple(hwnd, WM_KEYDOWN, WPARAM{'O'}));
    EXPECT_EQ(down.lParam & 0xFFFF, 1);  // repeat count
    // A negative state has its top bit set, which means the key is down.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState('O'), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);

    MSG up = Next();
    EXPECT_EQ(up.message, WM_KEYUP);
    // Bit 31 marks a release. The 1 is made an LPARAM first so that the shift is not done in a
    // plain int.
    EXPECT_NE(up.lParam & (LPARAM{1} << 31), 0);
    // No separate release of Ctrl was queued: the modifiers given with the release of O, here
    // none, set the state.
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState('O'), 0);

    MSG alt = Next();
    EXPECT_EQ(alt.message, WM_SYSKEYDOWN);
    EXPECT_NE(alt.lParam & (LPARAM{1} << 29), 0);  // the Alt context bit
    EXPECT_LT(GetKeyState(VK_MENU), 0);
}

TEST_F(Keyboard, TheProgramsTableSendsEachShortcutsCommandWithExactlyItsModifiers) {
    HWND hwnd = MakeWindow();
    HACCEL table = LoadAccelerators(0, MAKEINTRESOURCE(104));
    ASSERT_NE(table, 0);
    EXPECT_EQ(LoadAccelerators(0, MAKEINTRESOURCE(104)), table);
    struct Case {
        int key;
        KeyModifiers modifiers;
        WPARAM command;  // 0: not a shortcut
    };
    // O is listed three times: alone it gives 40291, with Ctrl 40005, and with the first modifier
    // nothing. Space with Ctrl gives nothing either, so an extra modifier spoils a match instead
    // of being ignored.
    const Case cases[] = {
        {VK_SPACE, {}, 40009},  {VK_RETURN, {}, 40008}, {VK_ESCAPE, {}, 40010},
        {'O', {false, true, false}, 40005}, {'Q', {false, true, false}, 40007}, {VK_F1, {}, 40014},
        {'O', {}, 40291},       {'O', {true, false, false}, 0}, {'Q', {true, true, false}, 0}, {VK_SPACE, {false, true, false}, 0},
        {VK_F1, {false, false, true}, 0}, {'X', {}, 0},
    };
    for (const Case& c : cases) {
        // CommandsSent reads the whole log, so commands from earlier cases would otherwise be
        // counted again.
        Log().clear();
        platform::input::KeyDown(hwnd, c.key, c.modifiers);
        platform::input::KeyUp(hwnd, c.key, c.modifiers);
        MSG down = Next();
        EXPECT_EQ(TranslateAccelerator(hwnd, table, &down), c.command != 0 ? 1 : 0) << c.key;
        MSG up = Next();
        EXPECT_EQ(TranslateAccelerator(hwnd, table, &up), 0) << "a release is never a shortcut";
        std::vector<WPARAM> expected;
        if (c.command != 0) expected.push_back(c.command);
        EXPECT_EQ(CommandsSent(hwnd), expected) << c.key;
        if (c.command != 0) {
            // In the 16-bit layout of WM_COMMAND the high word of lParam tells the source, and 1
            // stands for an accelerator.
            EXPECT_EQ(HIWORD(Log().back().lParam), 1);
        }
    }
    // Space alone is a shortcut in the table above, so only the null table makes this fail.
    MSG none{hwnd, WM_KEYDOWN, VK_SPACE, 1, 0, {}};
    EXPECT_EQ(TranslateAccelerator(hwnd, 0, &none), 0);
}

TEST_F(Keyboard, MalformedTablesAreRefused) {
    static constexpr std::string_view kTables[] = {
        "VK_SPACE\n",  // no command
        "VK_NOSUCH 1\n", "\"OK\" 1\n", "\"!\" 1\n", "VK_F13 1\n",
        "VK_SPACE 70000\n",
        "VK_SPACE 1 CTRL\n",  // an unknown modifier
    };
    std::vector<platform::ResourceData> data;
    for (std::size_t i = 0; i < std::size(kTables); ++i)
        data.push_back({platform::ResourceType::Accelerators, static_cast<WORD>(9100 + i), kTables[i]});
    platform::RegisterResources(data.data(), data.size());
    for (std::size_t i = 0; i < std::size(kTables); ++i)
        EXPECT_EQ(LoadAccelerators(0, MAKEINTRESOURCE(static_cast<WORD>(9100 + i))), 0) << kTables[i];
    EXPECT_EQ(LoadAccelerators(0, MAKEINTRESOURCE(9999)), 0);
}

TEST_F(Keyboard, DroppedFilesReachOnlyAWindowThatAcceptsThem) {
    HWND hwnd = MakeWindow();
    platform::input::FilesDropped(hwnd, {"/tmp/a.fli"}, POINT{1, 2});
    MSG msg;
    // Other messages may be waiting, so only a WM_DROPFILES counts as a failure; msg is not read
    // when the peek finds nothing.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message == WM_DROPFILES);

    DragAcceptFiles(hwnd, TRUE);
    EXPECT_TRUE(platform::input::AcceptsFiles(hwnd));
    // 5 + 300 + 4 = 309 characters, longer than the 260 of MAX_PATH, so a fixed path buffer would
    // show up as a wrong length.
    const std::string longName = "/tmp/" + std::string(300, 'x') + ".flc";
    platform::input::FilesDropped(hwnd, {"/tmp/a.fli", longName}, POINT{1, 2});
    MSG dropped = Next();
    ASSERT_EQ(dropped.message, WM_DROPFILES);
    auto drop = static_cast<HDROP>(dropped.wParam);
    // Index 0xFFFF asks for the number of files; a real index with a null buffer asks for the
    // name's length without its ending zero.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), longName.size());
    char name[16];
    EXPECT_EQ(DragQueryFile(drop, 0, name, sizeof name), 10u);
    EXPECT_STREQ(name, "/tmp/a.fli");
    EXPECT_EQ(DragQueryFile(drop, 1, name, sizeof name), 15u);  // cut short, still ended
    EXPECT_EQ(std::strlen(name), 15u);
    // Two files have the indexes 0 and 1, so 2 is past the end and gives 0.
    EXPECT_EQ(DragQueryFile(drop, 2, name, sizeof name), 0u);
    DragFinish(drop);
    // DragFinish ends the handle's life, after which a query finds no files.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);

    DragAcceptFiles(hwnd, FALSE);
    platform::input::FilesDropped(hwnd, {"/tmp/a.fli"}, POINT{1, 2});
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message == WM_DROPFILES);
}

TEST_F(Keyboard, ADropStillQueuedIsLetGoWithItsWindow) {
    HWND hwnd = MakeWindow();
    DragAcceptFiles(hwnd, TRUE);
    platform::input::FilesDropped(hwnd, {"/tmp/a.fli"}, POINT{1, 2});
    MSG msg;
    // PM_NOREMOVE leaves the message in the queue. Once taken, the drop would be the program's to
    // finish, and destroying the window would not be tested.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_DROPFILES, WM_DROPFILES, PM_NOREMOVE));
    auto drop = static_cast<HDROP>(msg.wParam);
    DestroyWindow(hwnd);
    // The handle was copied out before the window went, so both checks ask about a drop that has
    // been released, not an empty one.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);
    EXPECT_EQ(platform::KindOf(drop), platform::HandleKind::None);
}

}  // namespace
