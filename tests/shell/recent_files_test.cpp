// File > Recent Files and the [Recent] section of the settings.
#include <filesystem>

#include "platform/user/input.h"
#include "platform/user/menu_record.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

// Tests queue their input by tick first and then call RunWinMain, which runs the shell until the
// queued close. What the menus showed is gathered in `menus` on the way, one entry for each
// OpenMenuAt that ran, and checked afterwards.
class RecentFilesTest : public ShellTest {
protected:
    static HMENU FileMenu() { return GetSubMenu(GetMenu(g_hwndMain), 0); }
    // Both menus are found by position, so an item added to the File menu ahead of Recent Files
    // shifts the 3.
    static HMENU RecentMenu() { return GetSubMenu(FileMenu(), 3); }
    // Opens File > Recent Files at `tick` and notes its items as "text=id", grayed marked.
    void OpenMenuAt(DWORD tick) {
        // The handles are looked up inside the callback, because g_hwndMain is still 0 while the
        // test is queuing. MenuOpening has to come before the items are read, so that the shell
        // can fill the list first.
        backend().At(tick, [this] {
            platform::input::MenuOpening(g_hwndMain, FileMenu(), 0);
            std::vector<std::string> items;
            for (const auto& item : platform::FindMenu(RecentMenu())->items)
                items.push_back(item.text + "=" + std::to_string(item.id) + (item.grayed ? " grayed" : ""));
            menus.push_back(items);
        });
    }
    std::string Dir() const { return WorkDir().string() + "/"; }
    std::vector<std::vector<std::string>> menus;
};

// Files the user chose (the command line, Recent Files itself) come first, once; files reached
// by browsing the folder are not put there, so a browse pushes nothing out.
TEST_F(RecentFilesTest, FilesChosenComeFirstOnceAndBrowsingAddsNone) {
    for (const char* name : {"a.flc", "b.flc", "c.flc"}) WriteAnimation(name, 3, 100);
    // Note=kept and the sections on either side are there to show that rewriting the list leaves
    // foreign lines alone and in place.
    WriteIni("; mine\n[Position]\nX=10\n[Recent]\nNote=kept\nFile1=" + Dir() + "c.flc\n[Other]\nk=v\n");
    MenuAt(1150, IDM_NEXTFILE);   // b
    MenuAt(1450, IDM_NEXTFILE);   // c
    MenuAt(1750, IDM_PREVFILE);   // b again
    OpenMenuAt(2000);
    // The offset counts from 0: +1 is the line marked &2, whose id is 40112.
    MenuAt(2010, IDM_RECENTFILE + 1);  // c, chosen from the list: it comes first
    MenuAt(2300, IDM_NEXTFILE);   // a, wrapping round
    OpenMenuAt(2600);
    std::string ini;
    // Read before the close at 2650: closing writes more keys to [Position], and the exact
    // comparison of the text ahead of [Recent] would then fail.
    backend().At(2600, [this, &ini] { ini = ReadIni(); });
    CloseAt(2650);
    RunWinMain("a.flc");
    ASSERT_EQ(menus.size(), 2u);
    // b was reached twice by browsing and is missing; a came from the command line and c from the
    // file.
    EXPECT_EQ(menus[0], (std::vector<std::string>{"&1 " + Dir() + "a.flc=40111", "&2 " + Dir() + "c.flc=40112"}));
    EXPECT_EQ(menus[1], (std::vector<std::string>{"&1 " + Dir() + "c.flc=40111", "&2 " + Dir() + "a.flc=40112"}));
    // a plays last but stays second in the list, as it was reached by browsing.
    EXPECT_EQ(std::string(g_flicPath), Dir() + "a.flc");
    EXPECT_EQ(ini.substr(0, ini.find("[Recent]")), "; mine\n[Position]\nX=10\n");
    std::string recent = ini.substr(ini.find("[Recent]"));
    EXPECT_EQ(recent.substr(0, recent.find("[Other]")),
              "[Recent]\nNote=kept\nFile1=" + Dir() + "c.flc\nFile2=" + Dir() + "a.flc\n");
    EXPECT_NE(ini.find("[Other]\nk=v\n"), std::string::npos);
}

TEST_F(RecentFilesTest, EightAreKeptTheOldestDroppingOff) {
    std::string ini = "[Recent]\n";
    // The files must really exist, since the menu leaves out entries whose file is gone.
    for (int i = 0; i < 10; ++i) WriteAnimation("take" + std::to_string(i) + ".flc", 3, 100);
    for (int i = 1; i <= 8; ++i) ini += "File" + std::to_string(i) + "=" + Dir() + "take" + std::to_string(i) + ".flc\n";
    WriteIni(ini);
    OpenMenuAt(1100);
    CloseAt(1150);
    // take9 goes in front of the stored take1 to take8, so take1 to take7 move down to places 2 to
    // 8 and take8 drops off.
    RunWinMain("take9.flc");
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 8u);
    EXPECT_EQ(menus[0].front(), "&1 " + Dir() + "take9.flc=40111");
    EXPECT_EQ(menus[0].back(), "&8 " + Dir() + "take7.flc=40118");
    // 7 is the default handed in, so getting it back means the key is absent.
    EXPECT_EQ(GetPrivateProfileInt("Recent", "File9", 7, "zoetrix.ini"), 7u);
}

TEST_F(RecentFilesTest, ChoosingOnePlaysItAsNextFileDoes) {
    std::string a = WriteAnimation("a.flc", 3, 100);
    std::string b = WriteAnimation("b.flc", 3, 100, 24, 12);
    WriteIni("[Recent]\nFile1=" + b + "\nFile2=" + a + "\n");
    OpenMenuAt(1100);
    // The command line puts a in front of the stored b, a, which leaves b second, at offset 1.
    MenuAt(1150, IDM_RECENTFILE + 1);  // b, while a (now the first) plays
    std::string playing;
    // Copied during the run, before the command for the missing eighth entry is sent at 1460.
    backend().At(1450, [&playing] { playing = std::string(g_flicPath) + (g_playing ? " playing" : ""); });
    MenuAt(1460, IDM_RECENTFILE + 7);  // no such entry
    CloseAt(1500);
    RunWinMain("a.flc");
    EXPECT_EQ(playing, b + " playing");
    EXPECT_EQ(g_player.flicWidth, 24);
}

TEST_F(RecentFilesTest, TheMenuLeavesOutWhatIsGoneTooLongOrTwiceAndQuotesAmpersands) {
    std::string a = WriteAnimation("a&b.flc", 3, 100);
    std::string gone = Dir() + "gone.flc";
    // This comes to kPathSize + 5 characters, more than a stored path may have.
    std::string tooLong = "/" + std::string(kPathSize, 'x') + ".flc";
    // Besides the missing and the overlong path there are an empty value, a repeat of File3, a gap
    // at 6 and 7 and a folder; only a is left.
    WriteIni("[Recent]\nFile1=" + gone + "\nFile2=" + tooLong + "\nFile3=" + a + "\nFile4=\nFile5=" + a +
             "\nFile8=/tmp\n");
    OpenMenuAt(1100);
    backend().At(1150, [this] { WriteAnimation("gone.flc", 3, 100); });
    OpenMenuAt(1200);  // the file back: forgotten all the same
    CloseAt(1300);
    RunWinMain("");
    ASSERT_EQ(menus.size(), 2u);
    // The ampersand is doubled because a single one in menu text marks the access key.
    EXPECT_EQ(menus[0], (std::vector<std::string>{"&1 " + Dir() + "a&&b.flc=40111"}));
    EXPECT_EQ(menus[1], menus[0]);
}

TEST_F(RecentFilesTest, NoneYetShowsAGrayedLine) {
    OpenMenuAt(1100);
    CloseAt(1200);
    RunWinMain("");
    ASSERT_EQ(menus.size(), 1u);
    // The placeholder uses the id of the first entry.
    EXPECT_EQ(menus[0], (std::vector<std::string>{"(none)=40111 grayed"}));
    EXPECT_EQ(ReadIni().find("[Recent]"), std::string::npos);
}

// Full paths of 254 and 257 characters, named from the working folder by shorter ones.
TEST_F(RecentFilesTest, APathThatDoesNotFitIsNotStored) {
    // With the two slashes and the 8 characters of long.flc the full path is kPathSize + 1 long;
    // s.flc, 3 shorter, comes to kPathSize - 2 and fits. The working folder itself must be shorter
    // than kPathSize - 9, or the unsigned subtraction wraps.
    std::string folder(kPathSize - 8 - WorkDir().string().size() - 1, 'd');
    std::filesystem::create_directory(WorkDir() / folder);
    WriteAnimation(folder + "/long.flc", 3, 100);
    WriteAnimation(folder + "/s.flc", 3, 100);
    ASSERT_EQ((WorkDir() / folder / "long.flc").string().size(), static_cast<std::size_t>(kPathSize + 1));
    std::string afterLong;
    // Looked at before s.flc is dropped at 1400, while long.flc is the only file opened so far.
    backend().At(1100, [&afterLong] {
        char first[kPathSize + 1] = "";
        GetPrivateProfileString("Recent", "File1", "", first, sizeof first, "zoetrix.ini");
        afterLong = first;
    });
    MenuAt(1150, IDM_STOP);
    backend().At(1400, [folder] { platform::input::FilesDropped(g_hwndMain, {folder + "/s.flc"}, POINT{5, 5}); });
    CloseAt(1600);
    RunWinMain((folder + "/long.flc").c_str());
    EXPECT_EQ(afterLong, "");
    // Reports the text of an unexpected box, which a bare count would hide.
    for (const auto& box : backend().messageBoxes) ADD_FAILURE() << box.text;
    // The shell keeps the name as it was given, relative to the working folder, while the settings
    // hold the full path.
    EXPECT_EQ(std::string(g_flicPath), folder + "/s.flc");
    EXPECT_EQ(GetPrivateProfileInt("Recent", "File2", 7, "zoetrix.ini"), 7u);
    char first[kPathSize + 1] = "";
    GetPrivateProfileString("Recent", "File1", "", first, sizeof first, "zoetrix.ini");
    EXPECT_EQ(std::string(first), (WorkDir() / folder / "s.flc").string());
}

}  // namespace
