// The keyboard shortcuts of the menu commands, and files dropped on the main window.
#include <fstream>

#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using platform::input::KeyModifiers;
using shelltest::ShellTest;
using shelltest::Shown;

// Queues key presses, menu commands and dropped files on the virtual clock, runs WinMain over
// them, and afterwards compares the frames shown, boxes, dialogs and help calls with what was
// expected. Everything passed to At has to be queued before RunWinMain, because its callbacks run
// while WinMain is running; the last one queued ends the program by a close or an exit. The
// callbacks read g_hwndMain only when their tick comes, as the window does not exist yet when they
// are queued. Playback from the command line shows frame 0 at tick 1000, so with a period of 100 a
// tick such as 1150 falls between frames 1 and 2.
class ShortcutsTest : public ShellTest {
protected:
    void KeyAt(DWORD tick, int key, KeyModifiers modifiers = {}) {
        backend().At(tick, [key, modifiers] {
            platform::input::KeyDown(g_hwndMain, key, modifiers);
            platform::input::KeyUp(g_hwndMain, key, modifiers);
        });
    }
    // The path is captured by copy, since the callback runs long after this call has returned.
    void DropAt(DWORD tick, std::string path) {
        backend().At(tick, [path] { platform::input::FilesDropped(g_hwndMain, {path}, POINT{5, 5}); });
    }
};

// The second flag is Ctrl; the order matters because the flags are given by position.
constexpr KeyModifiers kCtrl{false, true, false};

// The same session given once from the menu and once from the keyboard.
class ShortcutSessionTest : public ShortcutsTest, public ::testing::WithParamInterface<bool> {
protected:
    // Both ways use the same tick, so one expected timeline serves both parameters.
    void CommandAt(DWORD tick, WORD id, int key, KeyModifiers modifiers = {}) {
        if (GetParam()) KeyAt(tick, key, modifiers);
        else MenuAt(tick, id);
    }
};

// Pausing at 1150 holds back frame 2, due at 1200, until Space resumes at 1500; frame 2 and the
// ring frame 3 then come at once, and the next round goes on with frame 1 at 1600. Stop at 1650
// still lets the awaited frame 2 appear at 1700, and Exit at 2050 likewise lets frame 1 appear at
// 2100.
TEST_P(ShortcutSessionTest, EachShortcutGivesItsMenuCommandAlsoDuringPlayback) {
    WriteAnimation("anim.flc", 3, 100);
    CommandAt(1150, IDM_PAUSE, VK_SPACE);
    CommandAt(1160, IDM_INFO, VK_F1);
    CommandAt(1500, IDM_PAUSE, VK_SPACE);
    CommandAt(1650, IDM_STOP, VK_ESCAPE);
    CommandAt(1900, IDM_OPEN, 'O', kCtrl);  // idle again: the dialog, cancelled at once
    CommandAt(2000, IDM_RUN, VK_RETURN);
    CommandAt(2050, IDM_EXIT, 'Q', kCtrl);
    EXPECT_EQ(RunWinMain("anim.flc"), 0);
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1500}, {3, 1500}, {1, 1600}, {2, 1700},
                                              {0, 2000}, {1, 2100}}));
    EXPECT_EQ(backend().helps.size(), 1u);
    EXPECT_EQ(backend().fileDialogs.size(), 1u);
    EXPECT_TRUE(backend().messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ShortcutSessionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "keys" : "menu"; });

// A shortcut counts only with exactly its own modifiers. Frame 2 on time at 1200 shows that
// Ctrl+Space did not pause. The ring frame 3 shows that the modified Escape did not stop, as a
// Stop between frames 1 and 2 leaves that frame out in the session test above.
TEST_F(ShortcutsTest, KeysThatAreNoShortcutDoNothing) {
    WriteAnimation("anim.flc", 3, 100);
    KeyAt(1150, VK_SPACE, kCtrl);
    KeyAt(1160, 'O');
    KeyAt(1170, VK_ESCAPE, {true, false, false});
    CloseAt(1250);
    RunWinMain("anim.flc");
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}, {3, 1200}}));
    EXPECT_TRUE(backend().fileDialogs.empty());
}

// An empty command line leaves the program idle, so frame 0 comes at the tick of the drop, 1100,
// and not at 1000. The close at 1250 still lets the awaited frame 2 appear at 1300.
TEST_F(ShortcutsTest, AFileDroppedWhenIdleIsPlayed) {
    std::string dropped = WriteAnimation("dropped.flc", 3, 100);
    DropAt(1100, dropped);
    CloseAt(1250);
    RunWinMain("");
    EXPECT_EQ(std::string(g_flicPath), dropped);
    EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1100}, {1, 1200}, {2, 1300}}));
    EXPECT_TRUE(backend().messageBoxes.empty());
}

// In these rows "LONG" as the file and FILE in the box text are placeholders that the test body
// fills in.
struct RefusedDrop {
    const char* name;
    bool playing;  // dropped during playback
    const char* file;  // in the working directory
    const char* box;  // the box's text; null: none
};
std::ostream& operator<<(std::ostream& out, const RefusedDrop& c) { return out << c.name; }

class RefusedDropTest : public ShortcutsTest, public ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(RefusedDropTest, LeavesTheFileToPlayAsItWas) {
    const RefusedDrop& c = GetParam();
    WriteAnimation("anim.flc", 3, 100);
    WriteAnimation("other.flc", 3, 100);
    // The magic is the little-endian word at offset 4 of a FLIC header. Here those bytes are 'a'
    // (0x61) and 'n' (0x6E), which gives the 0x6E61 named in the expected box, so changing the
    // start of this text changes that message. The 200 dots take the file past the 128 bytes of a
    // header, so that it is refused for its magic and not for its length.
    std::ofstream(WorkDir() / "notes.txt") << "not an animation, just a long enough line of text for a header"
                                           << std::string(200, '.');
    std::string file = c.file;
    // The name alone has 304 characters. No such file is written; the row expects the drop to be
    // ignored without a box.
    if (file == "LONG") file = (WorkDir() / (std::string(300, 'x') + ".flc")).string();
    else file = (WorkDir() / file).string();
    DropAt(c.playing ? 1150 : 1050, file);
    if (c.playing) CloseAt(1250);
    else CloseAt(1150);
    RunWinMain(c.playing ? "anim.flc" : "");
    // A refused drop must leave the path alone: the file being played, or the default name when
    // the command line was empty.
    EXPECT_STREQ(g_flicPath, c.playing ? "anim.flc" : "clown.fli");
    if (c.box == nullptr) {
        EXPECT_TRUE(backend().messageBoxes.empty());
    } else {
        ASSERT_EQ(backend().messageBoxes.size(), 1u);
        // The box names the file where the text says FILE.
        std::string text = c.box;
        // The search is case-sensitive, so "Flic file" earlier in the text is not taken for the
        // placeholder. A text without FILE stays as it is.
        if (auto at = text.find("FILE"); at != std::string::npos) text.replace(at, 4, file);
        EXPECT_EQ(backend().messageBoxes[0].text, text);
        EXPECT_EQ(backend().messageBoxes[0].caption, "** Error **");
        EXPECT_EQ(backend().messageBoxes[0].flags, MB_ICONSTOP);
    }
    if (c.playing) EXPECT_EQ(Timeline(), (std::vector<Shown>{{0, 1000}, {1, 1100}, {2, 1200}, {3, 1200}}));
    else EXPECT_TRUE(Timeline().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDropTest,
    ::testing::Values(RefusedDrop{"while_playing", true, "other.flc", "Must STOP Flic before loading"},
                      RefusedDrop{"not_a_flic", false, "notes.txt",
                                  "Not a Flic file\nFILE is not a Flic file: its magic is 0x6E61, not 0xAF11 (FLI) or 0xAF12 (FLC)"},
                      RefusedDrop{"missing", false, "gone.flc", "Not a Flic file\nFILE: No such file"},
                      RefusedDrop{"name_too_long", false, "LONG", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
