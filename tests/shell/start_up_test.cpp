// WinMain: the command line, the order of the posted start-up commands, a second instance.
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::Effect;
using shelltest::ShellTest;
using shelltest::WindowState;

// Runs WinMain with different command lines, settings and instance handles, and checks the window
// by a snapshot taken during the run and by the globals left after it. The caption check asks for
// the full WS_CAPTION mask because that value includes WS_BORDER, so a window with only a thin
// border would pass a plain non-zero test. The later tests pin the order of the posted start-up
// commands, what a second instance does with the settings file, and when the window class can be
// registered again.
bool HasCaption(const WindowState& s) { return (s.style & WS_CAPTION) == WS_CAPTION && s.hasMenu; }

struct LineCase {
    const char* line;
    const char* path;
    bool plays;
    bool captionless;
    bool topmost;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << '"' << c.line << '"'; }

class CommandLineTest : public ShellTest, public ::testing::WithParamInterface<LineCase> {};

// The snapshot at 1250 precedes the close at 1300, so it shows the window with the start-up modes
// applied. A file literally named anim.flcMT exists so that the line without a space can be seen
// to play it rather than anim.flc.
TEST_P(CommandLineTest, NameLettersAndRun) {
    const LineCase& c = GetParam();
    WriteAnimation("anim.flc", 3, 100);
    WriteAnimation("anim.flcMT", 3, 100);
    WriteAnimation("clown.fli", 3, 100);  // so that a Run posted by mistake would show
    WindowState seen;
    SnapshotAt(1250, seen);
    CloseAt(1300);
    EXPECT_EQ(RunWinMain(c.line), 0);
    EXPECT_STREQ(g_flicPath, c.path);
    std::vector<int> frames = FramesShown();
    if (c.plays) {
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0], 0);
    } else {
        EXPECT_TRUE(frames.empty());
    }
    EXPECT_EQ(HasCaption(seen), !c.captionless);
    EXPECT_EQ(seen.topmost, c.topmost);
    EXPECT_EQ(g_showTitle, c.captionless ? 0 : 1);
    EXPECT_EQ(g_topMost, c.topmost ? 1 : 0);
}

// Lines of one or two characters name no file, and the default path stays without being played.
// The letters go by position and case: M must come first and T second, so "T" alone does nothing
// while "-T" gives topmost, and small letters are ignored.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest,
                         ::testing::Values(LineCase{"", "clown.fli", false, false, false},
                                           LineCase{"a", "clown.fli", false, false, false},
                                           LineCase{"ab", "clown.fli", false, false, false},
                                           LineCase{"anim.flc", "anim.flc", true, false, false},
                                           LineCase{"anim.flc MT", "anim.flc", true, true, true},
                                           LineCase{"anim.flc M", "anim.flc", true, true, false},
                                           LineCase{"anim.flc T", "anim.flc", true, false, false},
                                           LineCase{"anim.flc -T", "anim.flc", true, false, true},
                                           LineCase{"anim.flc mt", "anim.flc", true, false, false},
                                           LineCase{"anim.flc -t", "anim.flc", true, false, false},
                                           LineCase{"anim.flcMT", "anim.flcMT", true, false, false}));

// The file clown.fli exists, so the empty frame list means that nothing was started, not that the
// default file was missing.
TEST_F(ShellTest, ShortLineStillRestoresTheSavedModes) {
    WriteAnimation("clown.fli", 3, 100);
    WriteIni("[Attributes]\nTop=1\nTitle=0\n");
    WindowState seen;
    SnapshotAt(1100, seen);
    CloseAt(1200);
    RunWinMain("ab");
    EXPECT_TRUE(FramesShown().empty());
    EXPECT_FALSE(HasCaption(seen));
    EXPECT_TRUE(seen.topmost);
}

TEST_F(ShellTest, RunComesFirstSoTopMostAndCaptionlessHappenDuringPlayback) {
    WriteAnimation("anim.flc", 3, 100);
    CloseAt(1150);
    RunWinMain("anim.flc MT");
    const auto& effects = backend().effects;
    // Stops the test here if there are fewer effects, as begin() + 3 would otherwise run past the
    // end.
    ASSERT_GE(effects.size(), 3u);
    // Frame 0 comes from Attach before the first wait, whose message pumping handles the rest.
    std::vector<Effect> first(effects.begin(), effects.begin() + 3);
    EXPECT_EQ(first, (std::vector<Effect>{{Effect::Frame, 0, 1000, true},
                                          {Effect::TopMost, 0, 1000, true},
                                          {Effect::Captionless, 0, 1000, true}}));
}

// The saved place, size and modes all differ from the defaults, so any use of the file by the
// second instance would show in the window. The second line asks for both modes by its letters,
// which must work without the settings.
TEST_F(ShellTest, SecondInstanceIgnoresAndKeepsTheSettingsFile) {
    const std::string saved = "[Position]\nX=200\nY=100\nSizeX=400\nSizeY=300\n[Attributes]\nTop=1\nTitle=0\n";
    WriteAnimation("anim.flc", 3, 100);
    ASSERT_TRUE(InitApplication(1));  // the first instance's class
    struct Run {
        const char* line;
        bool captionless, topmost;
    };
    for (Run run : {Run{"", false, false}, Run{"anim.flc MT", true, true}}) {
        WriteIni(saved);
        // Both rounds share one process, so the modes set by the one before are put back by hand.
        g_showTitle = 1;
        g_topMost = 0;
        WindowState seen;
        // The clock runs on from one round to the next, so these ticks are relative to the present
        // time and not fixed.
        SnapshotAt(GetTickCount() + 50, seen);
        CloseAt(GetTickCount() + 100);
        RunWinMain(run.line, 2);
        RECT normal = DefaultWindow();
        // The caption-less window has another size, so place and size are compared only for the
        // normal one.
        if (!run.captionless) {
            // The system's place for CW_USEDEFAULT, the default size.
            EXPECT_EQ(seen.rect.left, 64) << run.line;
            EXPECT_EQ(seen.rect.top, 48) << run.line;
            EXPECT_EQ(seen.rect.right - seen.rect.left, normal.right - normal.left) << run.line;
            EXPECT_EQ(seen.rect.bottom - seen.rect.top, normal.bottom - normal.top) << run.line;
        }
        EXPECT_EQ(HasCaption(seen), !run.captionless) << run.line;
        EXPECT_EQ(seen.topmost, run.topmost) << run.line;
        // An empty path is how a second instance is left without a settings file to read or write.
        EXPECT_STREQ(g_iniPath, "") << run.line;
        EXPECT_EQ(ReadIni(), saved) << run.line;  // nothing saved on close
    }
}

// What running WinMain more than once in a test relies on.
TEST_F(ShellTest, TheClassCanBeRegisteredAgainOnlyOnceItsWindowIsGone) {
    ASSERT_TRUE(InitApplication(1));
    // Registering a name that is already registered fails.
    EXPECT_FALSE(InitApplication(1));
    HWND hwnd = CreateWindow("Zoetrix", "Zoetrix", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr);
    ASSERT_NE(hwnd, 0);
    // A class cannot be removed while a window of it exists, so a further run has to destroy the
    // window first.
    EXPECT_FALSE(UnregisterClass("Zoetrix", 1));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass("Zoetrix", 1));
    EXPECT_FALSE(UnregisterClass("Zoetrix", 1));
    // With the class gone no window can be created from it, until the registration below succeeds
    // again.
    EXPECT_EQ(CreateWindow("Zoetrix", "Zoetrix", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr), 0);
    EXPECT_TRUE(InitApplication(1));
}

}  // namespace
