// Menus and icons as user/ keeps them; backends read them to build menu bars and images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

struct MenuItem {
    std::string text;  // with '&' before the mnemonic letter
    WORD id = 0;  // command id of an item
    HMENU popup = 0;  // the submenu of a popup entry
    bool separator = false;
    bool grayed = false;
    bool checked = false;  // shown with a check mark
};

struct Menu {
    std::vector<MenuItem> items;
};

struct Icon {
    WORD resourceId = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

const Menu* FindMenu(HMENU menu);
const Icon* FindIcon(HICON icon);

}  // namespace platform
