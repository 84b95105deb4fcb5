/*
 * Tests menu, dialog and icon resources by comparing the loaded records with values written out
 * here. Menus and icons are loaded through the Windows calls, then their handles are traded for
 * the platform's own records so that text, flags and pixels can be read. Dialog text is parsed
 * straight into a template, and layout is tested on a template built by hand. The last test
 * registers broken texts under numbers from 9000 up, apart from the 101 to 103 used by the other
 * tests, and expects a refusal for each.
 */
#include <string_view>

#include "platform/user/dialog_layout.h"
#include "platform/user/menu_record.h"
#include "platform/user/resources.h"
#include "tests/user/user_test_support.h"

namespace {

using platform::ControlKind;

// One menu entry with the popup it sits in; the defaulted comparison lets a whole menu be checked
// against a list in one EXPECT_EQ.
struct FlatItem {
    std::string popup;
    std::string text;  // empty for a separator
    WORD id;
    bool operator==(const FlatItem&) const = default;
};

// Goes exactly two levels down. Each entry of the bar must be a popup, since its record is used at
// once, and a popup nested inside one of them shows up as a single entry with id 0 while its
// contents are left out.
std::vector<FlatItem> Flatten(HMENU bar) {
    std::vector<FlatItem> items;
    for (const auto& popup : platform::FindMenu(bar)->items) {
        for (const auto& item : platform::FindMenu(popup.popup)->items) items.push_back({popup.text, item.text, item.id});
    }
    return items;
}

// The menu is compared as one ordered list, so an entry added, moved or renamed in the resource
// has to be changed here too.
TEST(Resources, MainMenuHasTheCommandsInOrder) {
    HMENU menu = LoadMenu(0, MAKEINTRESOURCE(101));
    ASSERT_NE(menu, 0);
    std::vector<FlatItem> expected{
        {"&File", "&Open\tCtrl+O", 40005},   {"&File", "&Next File\tPgDn", 40101},
        {"&File", "Pre&vious File\tPgUp", 40102}, {"&File", "&Recent Files", 0},
        {"&File", "&Save Frame As PNG...\tCtrl+S", 40041},
        {"&File", "Save Frame at &Window Size...\tCtrl+Shift+S", 40042},
        {"&File", "Export &as...\tCtrl+E", 40040}, {"&File", "", 0},
        {"&File", "P&roperties\tAlt+Enter", 40292}, {"&File", "", 0},
        {"&File", "E&xit\tCtrl+Q", 40007},   {"&Edit", "&Copy Frame\tCtrl+C", 40043},
        {"&Action", "&Run\tEnter", 40008},
        {"&Action", "&Pause\tSpace", 40009}, {"&Action", "&Stop\tEsc", 40010},
        {"&Action", "", 0},                  {"&Action", "&Next Frame\tRight", 40171},
        {"&Action", "Pre&vious Frame\tLeft", 40172}, {"&Action", "&First Frame\tHome", 40173},
        {"&Action", "&Last Frame\tEnd", 40174}, {"&Action", "", 0},
        {"&Action", "F&aster\t]", 40175},    {"&Action", "Slo&wer\t[", 40176},
        {"&Action", "Normal Spee&d\tBackspace", 40177}, {"&Action", "Sp&eed", 0},
        {"&Action", "Play &Once", 40178},    {"&Action", "Top &Most", 40013},
        {"&Action", "&Full Screen\tF11", 40201},
        {"&Action", "On-Screen &Display\tO", 40291},
        {"&Action", "", 0},
        {"&Action", "M&ute\tm", 40191},       {"&Action", "Volume Do&wn\t9", 40192},
        {"&Action", "Volume &Up\t0", 40193},
        {"&Action", "", 0},
        {"&Action", "&Tools", 40012},
        {"&View", "&Fit", 40301},            {"&View", "&Integer Fit\ti", 40302},
        {"&View", "", 0},                    {"&View", "Window Size 0.&5x\tAlt+0", 40310},
        {"&View", "Window Size &1x\tAlt+1", 40311}, {"&View", "Window Size &2x\tAlt+2", 40312},
        {"&View", "Window Size &3x\tAlt+3", 40313}, {"&View", "", 0},
        {"&View", "Correct &Aspect\ta", 40320},
        {"&Help", "&Info\tF1", 40014},
        {"&Help", "&About", 40011},
    };
    EXPECT_EQ(Flatten(menu), expected);
    // Flatten shows a separator only as empty text with id 0, so the flag is read from the record:
    // entry 7 of &File is the first empty row in the list above.
    EXPECT_TRUE(platform::FindMenu(platform::FindMenu(menu)->items[0].popup)->items[7].separator);

    // Positions count from 0 with separators included: popup 2 is &Action, after &File and &Edit,
    // and its entry 12 is Sp&eed. An entry inserted before either one shifts these numbers.
    const platform::Menu* action = platform::FindMenu(platform::FindMenu(menu)->items[2].popup);
    const platform::Menu* speed = platform::FindMenu(action->items[12].popup);
    ASSERT_NE(speed, nullptr);
    std::vector<std::pair<std::string, WORD>> rates;
    for (const auto& item : speed->items) rates.emplace_back(item.text, item.id);
    std::vector<std::pair<std::string, WORD>> expectedRates{{"1/8x", 40181}, {"1/4x", 40182}, {"1/2x", 40183},
                                                            {"1x", 40184},   {"2x", 40185},   {"4x", 40186},
                                                            {"8x", 40187}};
    EXPECT_EQ(rates, expectedRates);
}

TEST(Resources, MenusChangeByPositionAndDestroyWhatTheyDrop) {
    HMENU menu = LoadMenu(0, MAKEINTRESOURCE(101));
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetSubMenu(file, 0), 0);  // an item, not a popup
    EXPECT_EQ(GetSubMenu(file, -1), 0);
    EXPECT_EQ(GetSubMenu(file, GetMenuItemCount(file)), 0);
    EXPECT_EQ(GetMenuItemCount(0), -1);
    // Entry 3 is &Recent Files, which loads as a popup with no entries: its count is 0, while a
    // null menu gives -1.
    HMENU recent = GetSubMenu(file, 3);
    ASSERT_NE(recent, 0);
    EXPECT_EQ(GetMenuItemCount(recent), 0);

    EXPECT_TRUE(AppendMenu(recent, MF_STRING, 40111, "&1 a.flc"));
    EXPECT_TRUE(AppendMenu(recent, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenu(recent, MF_STRING | MF_GRAYED, 40112, "(none)"));
    // Each of these four is refused for one reason: no text, id 0 on a plain entry, an unknown
    // flag, a null menu. The size of 3 checked below shows that the refused calls on this popup
    // added nothing.
    EXPECT_FALSE(AppendMenu(recent, MF_STRING, 40113, nullptr));
    EXPECT_FALSE(AppendMenu(recent, MF_STRING, 0, "no id"));
    EXPECT_FALSE(AppendMenu(recent, 0x8000, 40113, "unknown flag"));
    EXPECT_FALSE(AppendMenu(0, MF_STRING, 40113, "no menu"));
    const auto& items = platform::FindMenu(recent)->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "&1 a.flc");
    EXPECT_FALSE(items[0].grayed);
    EXPECT_TRUE(items[1].separator);
    EXPECT_TRUE(items[2].grayed);

    // Three entries hold positions 0 to 2, so 3 is just past the end.
    EXPECT_FALSE(DeleteMenu(recent, 3, MF_BYPOSITION));
    EXPECT_FALSE(DeleteMenu(recent, 0, 0));  // by command: not offered
    EXPECT_TRUE(DeleteMenu(recent, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(recent), 2);
    int before = GetMenuItemCount(file);
    EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));  // the popup goes with its entry
    EXPECT_EQ(GetMenuItemCount(file), before - 1);
    // The old handle now behaves like no menu at all: -1 for its count and no record, where an
    // empty popup would give 0.
    EXPECT_EQ(GetMenuItemCount(recent), -1);
    EXPECT_EQ(platform::FindMenu(recent), nullptr);
}

TEST(Resources, AboutTemplateHoldsItsControlsInsideTheDialog) {
    auto text = platform::FindResource(platform::ResourceType::Dialog, 103);
    ASSERT_TRUE(text);
    auto about = platform::ParseDialogTemplate(*text);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->caption, "Zoetrix");
    EXPECT_EQ(about->fontName, "MS Sans Serif");
    EXPECT_EQ(about->fontPoints, 8);
    EXPECT_EQ(about->width, 137);
    EXPECT_EQ(about->height, 136);
    // Compared for equality, so an extra style bit fails as well as a missing one.
    EXPECT_EQ(about->style, WS_POPUP | WS_VISIBLE | DS_MODALFRAME | WS_CAPTION);
    EXPECT_EQ(about->style & WS_SYSMENU, 0u);

    int texts = 0, icons = 0;
    for (const auto& c : about->controls) {
        EXPECT_GE(c.x, 0) << c.text;
        EXPECT_GE(c.y, 0) << c.text;
        EXPECT_LE(c.x + c.width, about->width) << c.text;
        EXPECT_LE(c.y + c.height, about->height) << c.text;
        texts += c.kind == ControlKind::Text;
        icons += c.kind == ControlKind::Icon && c.iconId == 102;
    }
    EXPECT_EQ(texts, 2 + 5);
    EXPECT_EQ(icons, 2);
    // Controls are picked by position from here on: 0 is the button, 1 the description, 2 the
    // version line and 3 the rule.
    const auto& ok = about->controls[0];
    EXPECT_EQ(ok.kind, ControlKind::DefaultPushButton);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_EQ(std::tie(ok.x, ok.y, ok.width, ok.height), std::make_tuple(43, 114, 50, 14));
    EXPECT_EQ(about->controls[1].text, "Plays Fli and Flc animation files");
    // The rule follows the version line without an empty band between them.
    const auto& version = about->controls[2];
    const auto& rule = about->controls[3];
    ASSERT_EQ(rule.kind, ControlKind::GroupBox);
    EXPECT_LE(rule.y - (version.y + version.height), 2);
}

// Horizontal units are quarters of the font's width and vertical ones eighths of its height,
// rounded to the nearest pixel with halves going up. With a 7 by 15 font, x 24 gives 42 exactly, y
// 2 gives 3.75 and so 4, width 88 gives 154, and height 17 gives 31.875 and so 32.
TEST(Resources, LayoutTurnsDialogUnitsIntoPixelsOfTheFont) {
    platform::DialogTemplate dialog;
    dialog.width = 137;
    dialog.height = 148;
    dialog.controls.push_back({ControlKind::Text, platform::TextAlign::Center, "t", -1, 0, 24, 2, 88, 17});
    auto layout = platform::LayOutDialog(103, dialog, {7, 15});
    EXPECT_EQ(layout.dialog.width, 240);  // 137 * 7 / 4 = 239.75
    EXPECT_EQ(layout.dialog.height, 278);  // 148 * 15 / 8 = 277.5
    const auto& c = layout.dialog.controls[0];
    EXPECT_EQ(std::tie(c.x, c.y, c.width, c.height), std::make_tuple(42, 4, 154, 32));
}

TEST(Resources, ProgramIconIsAFullImage) {
    HICON icon = LoadIcon(0, MAKEINTRESOURCE(102));
    ASSERT_NE(icon, 0);
    // Loading the same number again must give the same handle, not a second one.
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(102)), icon);
    const platform::Icon* image = platform::FindIcon(icon);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->pixels.size(), 32u * 32u);
    EXPECT_EQ(image->pixels[0] >> 24, 0u);  // a transparent corner
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(9999)), 0);
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
}

TEST(Resources, MalformedResourcesAreRefused) {
    static constexpr std::string_view kMenus[] = {
        "popup \"&File\"\n item \"&Open\" 40005\n",  // no end
        "item \"&Open\"\n",  // no id
        "item \"&Open\" 70000\n",  // id out of range
        "end\n",  // end outside a popup
        "popup \"&File\n end\n",  // open quote
        "menu \"&File\"\n",  // unknown word
    };
    static constexpr std::string_view kDialogs[] = {
        "caption \"x\"\n",  // no size first
        "dialog 10 -1\n",
        "dialog 10 10\nctext \"a\" -1 1 2 3\n",  // a field short
        "dialog 10 10\nctext \"a\" -1 1 2 3 x\n",
        "dialog 10 10\nicon \"a\" -1 1 2 3 4\n",  // icon names a resource number
        "dialog 10 10\nstyle popup fancy\n",
        "dialog 10 10\nfont x \"MS Sans Serif\"\n",
    };
    // Size is width then height: 2 1 asks for one row of two keys.
    static constexpr std::string_view kIcons[] = {
        "size 2 1\nkey . transparent\nrow ...\n",  // row too long
        "size 2 2\nkey . transparent\nrow ..\n",  // a row missing
        "size 2 1\nrow ..\n",  // unknown key
        "size 2 1\nkey . 12345\nrow ..\n",  // short colour
    };
    // The three kinds reuse the same numbers from 9000, so a lookup has to match the type as well
    // as the number.
    std::vector<platform::ResourceData> data;
    for (std::size_t i = 0; i < std::size(kMenus); ++i)
        data.push_back({platform::ResourceType::Menu, static_cast<WORD>(9000 + i), kMenus[i]});
    for (std::size_t i = 0; i < std::size(kDialogs); ++i)
        data.push_back({platform::ResourceType::Dialog, static_cast<WORD>(9000 + i), kDialogs[i]});
    for (std::size_t i = 0; i < std::size(kIcons); ++i)
        data.push_back({platform::ResourceType::Icon, static_cast<WORD>(9000 + i), kIcons[i]});
    platform::RegisterResources(data.data(), data.size());

    for (std::size_t i = 0; i < std::size(kMenus); ++i)
        EXPECT_EQ(LoadMenu(0, MAKEINTRESOURCE(static_cast<WORD>(9000 + i))), 0) << kMenus[i];
    for (std::size_t i = 0; i < std::size(kDialogs); ++i)
        EXPECT_FALSE(platform::ParseDialogTemplate(kDialogs[i])) << kDialogs[i];
    for (std::size_t i = 0; i < std::size(kIcons); ++i)
        EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(static_cast<WORD>(9000 + i))), 0) << kIcons[i];
    // Number 9001 is the dialog with a height of -1; a template that does not parse makes the call
    // return -1 instead of opening a box.
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(9001), 0, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }), -1);
}

}  // namespace
