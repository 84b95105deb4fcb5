// The player's command-line options: the table of what each gives and each error, then the
// options in a running program (the file list, the frame to open paused at, the modes).
#include "shell/start_options.h"

#include <fstream>

#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

// Checks the option parser on its own, then the parsed options in a running player. The parser
// turns a list of arguments into a StartOptions or an error text; SetStartOptions hands that
// result over before WinMain starts, and the run is then observed through globals, the caption and
// the current path.
struct OptionCase {
    std::vector<std::string> args;
    const char* error;  // null: accepted
};

TEST(StartOptions, EachOptionAndEachError) {
    const OptionCase cases[] = {
        {{"--fullscreen", "--once", "--integer", "--aspect", "a.fli"}, nullptr},
        {{"--rate", "1/8"}, nullptr},
        {{"--rate=0.5"}, nullptr},
        {{"--frame", "10", "a.fli"}, nullptr},
        {{"--window-scale", "0.5"}, nullptr},
        {{"--bogus"}, "zoetrix: unknown option '--bogus'"},
        {{"a.fli", "--fulscreen"}, "zoetrix: unknown option '--fulscreen'"},
        {{"--rate"}, "zoetrix: --rate needs a value"},
        {{"--rate", "3"}, "zoetrix: --rate takes 1/8, 1/4, 1/2, 1, 2, 4 or 8, not '3'"},
        {{"--frame", "0"}, "zoetrix: --frame takes a frame number from 1, not '0'"},
        {{"--frame", "-2"}, "zoetrix: --frame takes a frame number from 1, not '-2'"},
        {{"--frame", "99999999999999999999"}, "zoetrix: --frame takes a frame number from 1, not '99999999999999999999'"},
        {{"--window-scale", "4"}, "zoetrix: --window-scale takes 0.5, 1, 2 or 3, not '4'"},
        {{"--once=1"}, "zoetrix: --once takes no value"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Fresh for each row, so that nothing left by an earlier row can pass for this row's
        // result.
        StartOptions o;
        std::string error;
        bool ok = ParseStartOptions(c.args, o, error);
        EXPECT_EQ(ok, c.error == nullptr);
        // An accepted row must also leave the error text empty.
        EXPECT_EQ(error, c.error != nullptr ? c.error : "");
    }
    StartOptions o;
    std::string error;
    ASSERT_TRUE(ParseStartOptions({"--rate", "1/8", "--frame=10", "--window-scale", "3", "b.fli", "--", "--x.fli"}, o, error));
    // The rate is kept as a power of two, so 1/8 is -3 and 2 is 1. The window scale is kept in
    // halves, so 3 is 6.
    EXPECT_EQ(o.rateShift, -3);
    EXPECT_EQ(o.frame, 10);
    EXPECT_EQ(o.windowHalves, 6);
    EXPECT_EQ(o.files, (std::vector<std::string>{"b.fli", "--x.fli"}));  // after "--" a name
    // The same object is parsed into again: the files of the previous call must be replaced, not
    // added to, and MT must land in the letters instead of the file list.
    ASSERT_TRUE(ParseStartOptions({"--once", "a.fli", "MT"}, o, error));  // FILE [MT] beside options
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.fli"}));
    EXPECT_EQ(o.letters, "MT");
}

class StartOptionsRun : public ShellTest {
protected:
    void TearDown() override {
        // The options and the modes they set are global, so they are cleared here to keep them
        // from the next test.
        SetStartOptions(nullptr);
        g_playOnce = g_rateShift = 0;
        ShellTest::TearDown();
    }
};

TEST_F(StartOptionsRun, FramePausedOnceAndTheFileListInItsOrder) {
    WriteAnimation("a.flc", 12, 100);
    WriteAnimation("b.flc", 3, 100);
    WriteAnimation("c.flc", 3, 100);
    StartOptions o;
    std::string error;
    ASSERT_TRUE(ParseStartOptions({"--frame", "10", "--once", "--rate", "2", "a.flc", "c.flc"}, o, error));
    SetStartOptions(&o);
    CaptionAt(1500);  // long after: still paused there
    // Start values that neither option can give, so a callback that never ran fails the checks
    // below.
    std::int16_t once = -1, rate = -9;
    backend().At(1510, [&] {
        once = g_playOnce;
        rate = g_rateShift;
        // Posted, so the command is handled by the message loop after this callback returns; the
        // path is therefore read later, at 1700.
        PostMessage(g_hwndMain, WM_COMMAND, IDM_NEXTFILE, 0);  // after a.flc the list's c.flc, not b.flc
    });
    std::string next;
    backend().At(1700, [&] { next = g_flicPath; });
    CloseAt(1800);
    RunWinMain("a.flc");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], "Zoetrix - a.flc - 10/12");
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(next, "c.flc");
    // The run's options are not the settings' choice.
    EXPECT_EQ(ReadIni().find("Once="), std::string::npos);
}

}  // namespace
