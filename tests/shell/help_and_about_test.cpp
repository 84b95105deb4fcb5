// The About box, the help file and the window's icon.
#include "platform/user/menu_record.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::Effect;
using shelltest::ShellTest;

TEST_F(ShellTest, AboutEndsOnOkOrCancelAndInfoShowsTheHelpFile) {
    // Answers are taken in the order queued: the box opened at 1100 gets Cancel, the one at 1200
    // gets OK.
    backend().dialogAnswers.push_back({IDCANCEL, 10});
    backend().dialogAnswers.push_back({IDOK, 10});
    MenuAt(1100, IDM_ABOUT);
    MenuAt(1200, IDM_ABOUT);
    MenuAt(1300, IDM_INFO);
    HWND main = 0;
    // Read while the program runs, because the window is created inside RunWinMain and the owner
    // checks come after it has returned.
    backend().At(1050, [&main] { main = g_hwndMain; });
    CloseAt(1400);
    RunWinMain("");
    ASSERT_EQ(backend().dialogs.size(), 2u);
    for (const auto& d : backend().dialogs) EXPECT_EQ(d.owner, main);
    ASSERT_FALSE(backend().effects.empty());
    EXPECT_EQ(backend().effects.back(), (Effect{Effect::Destroyed, 0, 1400, false}));  // both boxes ended
    ASSERT_EQ(backend().helps.size(), 1u);
    EXPECT_EQ(backend().helps[0].owner, main);
    EXPECT_EQ(std::filesystem::path(backend().helps[0].path).filename(), "zoetrix.hlp");
    for (const char* topic : {"Open", "Pause", "Top Most", "Double-click", "zoetrix.ini", "MT"})
        EXPECT_NE(backend().helps[0].text.find(topic), std::string::npos) << topic;
}

TEST_F(ShellTest, TheWindowIconIsTheProgramIcon) {
    HICON icon = 0;
    backend().At(1050, [&icon] { icon = platform::FindWindow(g_hwndMain)->windowClass->icon; });
    CloseAt(1100);
    RunWinMain("");
    // Checked by itself because the comparison below would also hold if both handles were 0.
    EXPECT_NE(icon, 0);
    EXPECT_EQ(icon, LoadIcon(0, MAKEINTRESOURCE(IDI_ZOETRIX)));
    const platform::Icon* image = platform::FindIcon(icon);
    ASSERT_NE(image, nullptr);
    // A literal on purpose of the check: renumbering IDI_ZOETRIX would still pass the handle
    // comparison above, but fails here.
    EXPECT_EQ(image->resourceId, 102);
}

}  // namespace
