// Menus from menu resources. The text format:
//   popup "&File"            a popup of the bar (or of an enclosing popup) ...
//     item "&Open" 40005     ... its items with their command ids,
//     separator
//   end
#include <unordered_map>

#include "platform/handles.h"
#include "platform/backend.h"
#include "platform/user/geometry.h"
#include "platform/user/menu_record.h"
#include "platform/user/resources.h"
#include "platform/user/text_tokens.h"
#include "platform/user/user_internal.h"

namespace {

using resource_text::Line;

// One parsed entry. The whole text becomes a tree of these before any menu handle is made, so a
// malformed resource is refused with nothing to undo.
struct MenuNode {
    platform::MenuItem item;
    std::vector<MenuNode> children;
    // Marks a popup while parsing, because item.popup stays 0 until Materialize has made the
    // submenu.
    bool popup = false;
};

// Made on first use and never destroyed, so it can still be used while the program exits. Only
// Materialize adds records, and it never stores one under handle 0.
std::unordered_map<HMENU, platform::Menu>& Menus() {
    static auto* menus = new std::unordered_map<HMENU, platform::Menu>;
    return *menus;
}

// Parses lines from `i` up to the matching "end" (nested) or to the last line (the bar).
bool ParseItems(const std::vector<Line>& lines, std::size_t& i, std::vector<MenuNode>& out, bool nested) {
    while (i < lines.size()) {
        // The index moves on before the line is looked at, so a nested call starts at the popup's
        // first child. Tokenize drops empty lines, so line[0] exists.
        const Line& line = lines[i++];
        const std::string& word = line[0].text;
        // Closes a popup; at bar level there is nothing to close, so a stray "end" fails the
        // parse.
        if (word == "end" && line.size() == 1) return nested;
        MenuNode node;
        if (word == "separator" && line.size() == 1) {
            node.item.separator = true;
        } else if (word == "item" && line.size() == 3 && line[1].quoted) {
            auto id = resource_text::Number(line[2]);
            // Zero is refused, and the upper limit keeps the id within a WORD: 65535 passes, 65536
            // fails.
            if (!id || *id <= 0 || *id > 0xFFFF) return false;
            node.item.text = line[1].text;
            node.item.id = static_cast<WORD>(*id);
        } else if (word == "popup" && line.size() == 2 && line[1].quoted) {
            node.popup = true;
            node.item.text = line[1].text;
            // Shares `i` with the nested call, which leaves it just past the matching "end";
            // parsing goes on with the popup's next sibling.
            if (!ParseItems(lines, i, node.children, true)) return false;
        } else {
            return false;
        }
        out.push_back(std::move(node));
    }
    // Running out of lines is the normal end of the bar, but inside a popup it means that "end" is
    // missing.
    return !nested;
}

// Turns parsed nodes into a menu record, submenus first, and returns its handle. It returns 0 when
// a handle can't be had at any level, with everything made so far released.
HMENU Materialize(const std::vector<MenuNode>& nodes) {
    HMENU handle = platform::NewHandle(platform::HandleKind::Menu);
    if (handle == 0) return 0;
    platform::Menu menu;
    for (const MenuNode& node : nodes) {
        platform::MenuItem item = node.item;
        if (node.popup && (item.popup = Materialize(node.children)) == 0) {
            // The half-built menu is stored so that DestroyMenuTree can find it and release its
            // handle and the submenus already finished. The failed submenu has cleaned up after
            // itself.
            Menus()[handle] = std::move(menu);
            user_internal::DestroyMenuTree(handle);
            return 0;
        }
        menu.items.push_back(std::move(item));
    }
    Menus()[handle] = std::move(menu);
    return handle;
}

}  // namespace

namespace platform {

// The pointer survives the adding of other menus, since the map does not move its elements, but
// not the destruction of this one.
const Menu* FindMenu(HMENU menu) {
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : &it->second;
}

}  // namespace platform

namespace user_internal {

void DestroyMenuTree(HMENU menu) {
    auto it = Menus().find(menu);
    if (it == Menus().end()) return;
    // The items are moved out and the record erased before the recursion, which changes the map
    // itself. Plain items carry popup 0, which is never found, so the recursion stops there.
    std::vector<platform::MenuItem> items = std::move(it->second.items);
    Menus().erase(it);
    platform::ReleaseHandle(menu);
    for (const auto& item : items) DestroyMenuTree(item.popup);
}

}  // namespace user_internal

HMENU GetSubMenu(HMENU menu, int position) {
    const platform::Menu* record = platform::FindMenu(menu);
    if (record == nullptr || position < 0 || static_cast<std::size_t>(position) >= record->items.size()) return 0;
    return record->items[static_cast<std::size_t>(position)].popup;
}

// An unknown menu gives -1, to tell it from an empty one, which gives 0.
int GetMenuItemCount(HMENU menu) {
    const platform::Menu* record = platform::FindMenu(menu);
    return record == nullptr ? -1 : static_cast<int>(record->items.size());
}

// Adds plain items and separators only: any other flag makes the call fail and leaves the menu
// unchanged. A separator ignores `id` and `text`.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    auto it = Menus().find(menu);
    if (it == Menus().end() || (flags & ~(MF_GRAYED | MF_SEPARATOR)) != 0) return FALSE;
    platform::MenuItem item;
    if ((flags & MF_SEPARATOR) != 0) {
        item.separator = true;
    } else {
        if (text == nullptr || id == 0) return FALSE;
        item.text = text;
        item.id = id;
        item.grayed = (flags & MF_GRAYED) != 0;
    }
    it->second.items.push_back(std::move(item));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    auto it = Menus().find(menu);
    if (it == Menus().end() || flags != MF_BYPOSITION || position >= it->second.items.size()) return FALSE;
    // Read before the erase, which destroys the entry. The submenu goes with its entry; for a
    // plain item this is 0 and nothing more happens.
    HMENU popup = it->second.items[position].popup;
    it->second.items.erase(it->second.items.begin() + position);
    user_internal::DestroyMenuTree(popup);
    return TRUE;
}

namespace {

// The item with command id `id` in `menu` or its popups, or null.
platform::MenuItem* ItemById(HMENU menu, UINT id, int depth = 0) {
    // Searches depth first and returns the first match; an entry that opens a popup is searched
    // but never matched itself. The depth limit bounds the recursion. The pointer leads into the
    // items vector, so it must not be kept across AppendMenu or DeleteMenu.
    auto it = Menus().find(menu);
    if (it == Menus().end() || depth > 16) return nullptr;
    for (platform::MenuItem& item : it->second.items) {
        if (item.popup != 0) {
            if (platform::MenuItem* found = ItemById(item.popup, id, depth + 1)) return found;
        } else if (!item.separator && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    platform::MenuItem* item = ItemById(menu, id);
    // No such item gives all bits set, which is neither of the two states returned below.
    if (item == nullptr) return static_cast<DWORD>(-1);
    DWORD was = item->checked ? MF_CHECKED : MF_UNCHECKED;
    item->checked = (flags & MF_CHECKED) != 0;
    return was;
}

UINT GetMenuState(HMENU menu, UINT id, UINT) {
    const platform::MenuItem* item = ItemById(menu, id);
    // All bits set includes MF_CHECKED, so a caller must compare with this value before testing
    // that bit.
    if (item == nullptr) return static_cast<UINT>(-1);
    return item->checked ? MF_CHECKED : 0;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    auto text = platform::FindResource(platform::ResourceType::Menu, platform::ResourceNumber(name));
    if (!text) return 0;
    auto lines = resource_text::Tokenize(*text);
    std::vector<MenuNode> bar;
    std::size_t i = 0;
    // Fails on an unclosed quote or a malformed line, before any handle has been made.
    if (!lines || !ParseItems(*lines, i, bar, false)) return 0;
    return Materialize(bar);
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND hwnd, const RECT*) {
    if (platform::FindMenu(menu) == nullptr || !user_internal::AcceptsInput(hwnd)) return FALSE;
    platform::CurrentBackend().TrackPopup(hwnd, menu, POINT{user_geometry::Clamp16(x), user_geometry::Clamp16(y)});
    return TRUE;
}
