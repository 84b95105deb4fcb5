// Icons from icon resources, and the system cursors. The icon text format:
//   size 32 32
//   key . transparent        one character per colour (RRGGBB in hex, or transparent)
//   key k 000000
//   row ....kk....           one row per line, top row first, `width` characters each
#include <charconv>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/user/menu_record.h"
#include "platform/user/resources.h"
#include "platform/user/text_tokens.h"

namespace {

using resource_text::Line;

// Elements of an unordered_map keep their address when others are added, so a pointer from
// FindIcon survives later LoadIcon calls.
std::unordered_map<HICON, platform::Icon>& Icons() {
    static auto* icons = new std::unordered_map<HICON, platform::Icon>;
    return *icons;
}

// Pixels are ARGB: "FF8000" becomes 0xFFFF8000, fully opaque, while "transparent" is 0, which
// keeps it distinct from black, 0xFF000000.
std::optional<std::uint32_t> KeyColour(const std::string& text) {
    if (text == "transparent") return 0u;
    std::uint32_t rgb = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    // The end test is needed beside the length test: "12G456" has six characters, but parsing
    // stops after two without an error.
    if (text.size() != 6 || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return 0xFF000000u | rgb;
}

// Pixels are appended as the characters are read, so a failed row leaves some behind; ParseIcon
// then discards the icon.
bool AddRow(const std::string& row, const std::unordered_map<char, std::uint32_t>& keys, platform::Icon& icon) {
    if (static_cast<int>(row.size()) != icon.width) return false;
    for (char c : row) {
        auto it = keys.find(c);
        if (it == keys.end()) return false;
        icon.pixels.push_back(it->second);
    }
    return true;
}

std::optional<platform::Icon> ParseIcon(std::string_view text) {
    auto lines = resource_text::Tokenize(text);
    if (!lines || lines->empty() || (*lines)[0].size() != 3 || (*lines)[0][0].text != "size") return std::nullopt;
    platform::Icon icon;
    auto width = resource_text::Number((*lines)[0][1]);
    auto height = resource_text::Number((*lines)[0][2]);
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 256 || *height > 256) return std::nullopt;
    icon.width = *width;
    icon.height = *height;
    std::unordered_map<char, std::uint32_t> keys;
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const Line& line = (*lines)[i];
        if (line[0].text == "key" && line.size() == 3 && line[1].text.size() == 1) {
            auto colour = KeyColour(line[2].text);
            if (!colour) return std::nullopt;
            // Rows are translated as they are met, so a key has to stand above the first row using
            // it. Defining it again affects only later rows.
            keys[line[1].text[0]] = *colour;
        } else if (line[0].text != "row" || line.size() != 2 || !AddRow(line[1].text, keys, icon)) {
            return std::nullopt;
        }
    }
    // Each row was checked for width, so this catches too few or too many rows: 32 by 32 needs
    // exactly 1024 pixels.
    if (icon.pixels.size() != static_cast<std::size_t>(icon.width) * icon.height) return std::nullopt;
    return icon;
}

}  // namespace

namespace platform {

const Icon* FindIcon(HICON icon) {
    auto it = Icons().find(icon);
    return it == Icons().end() ? nullptr : &it->second;
}

}  // namespace platform

// Returns 0 if the resource is missing or malformed. The handle is taken only after parsing
// succeeds, so a bad icon uses none up.
HICON LoadIcon(HINSTANCE, LPCSTR name) {
    WORD id = platform::ResourceNumber(name);
    for (const auto& [handle, icon] : Icons()) {
        if (icon.resourceId == id) return handle;  // icons are shared, as resources are
    }
    auto text = platform::FindResource(platform::ResourceType::Icon, id);
    if (!text) return 0;
    auto icon = ParseIcon(*text);
    if (!icon) return 0;
    HICON handle = platform::NewHandle(platform::HandleKind::Icon);
    if (handle == 0) return 0;
    // This is what the search above compares, so without it each call would load the icon again
    // under another handle.
    icon->resourceId = id;
    Icons()[handle] = std::move(*icon);
    return handle;
}

// The handle is made on the first call and shared by all later ones; anything but IDC_ARROW with a
// null instance gives 0.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // The arrow is the only cursor the program shows; the backends draw it.
    static HCURSOR arrow = platform::NewHandle(platform::HandleKind::Cursor);
    return instance == 0 && name == IDC_ARROW ? arrow : 0;
}
