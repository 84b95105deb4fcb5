// Accelerator tables from accelerator resources. The text format, one entry a line:
//   VK_SPACE 40009              a named key and the command id it sends,
//   "O" 40005 CONTROL           a letter or digit; SHIFT, CONTROL and ALT must be held,
//   "]" 40105                   or a bracket, by the key that types it on a US keyboard.
#include <unordered_map>
#include <vector>

#include "platform/handles.h"
#include "platform/user/resources.h"
#include "platform/user/text_tokens.h"
#include "platform/user/user_internal.h"

namespace {

// One parsed entry. The key is a virtual-key code as WM_KEYDOWN carries it in wParam, and a false
// flag means that modifier must be up.
struct Accelerator {
    int key = 0;
    WORD id = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

std::unordered_map<HACCEL, std::vector<Accelerator>>& Tables() {
    static auto* tables = new std::unordered_map<HACCEL, std::vector<Accelerator>>;
    return *tables;
}

std::optional<int> NamedKey(const std::string& name) {
    static const std::unordered_map<std::string, int> kNames = {
        {"VK_BACK", VK_BACK},   {"VK_TAB", VK_TAB},     {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
        {"VK_SPACE", VK_SPACE}, {"VK_LEFT", VK_LEFT},   {"VK_UP", VK_UP},         {"VK_RIGHT", VK_RIGHT},
        {"VK_DOWN", VK_DOWN},   {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT},
        {"VK_HOME", VK_HOME},   {"VK_END", VK_END},
    };
    if (auto it = kNames.find(name); it != kNames.end()) return it->second;
    // VK_F1 ... VK_F12
    if (name.size() >= 5 && name.size() <= 6 && name.compare(0, 4, "VK_F") == 0) {
        // The length check leaves one or two characters after the prefix: VK_F12 gives 12, and
        // VK_F1 + 12 - 1 is its code. VK_F0 and VK_F13 pass the length check but fail the range.
        auto n = resource_text::Number({name.substr(4), false});
        if (n && *n >= 1 && *n <= 12) return VK_F1 + *n - 1;
    }
    return std::nullopt;
}

// The codes of the keys A to Z and 0 to 9 equal their upper-case ASCII characters, so after
// folding, "o" yields 0x4F just as "O" does. Brackets have no such match and need their OEM codes.
std::optional<int> KeyOf(const resource_text::Token& token) {
    if (!token.quoted) return NamedKey(token.text);
    if (token.text.size() != 1) return std::nullopt;
    char c = token.text[0];
    if (c == '[') return VK_OEM_4;
    if (c == ']') return VK_OEM_6;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return std::nullopt;
}

std::optional<Accelerator> ParseEntry(const resource_text::Line& line) {
    if (line.size() < 2) return std::nullopt;
    auto key = KeyOf(line[0]);
    auto id = resource_text::Number(line[1]);
    // The id must fit the WORD it is narrowed to; 0 is refused along with negative numbers.
    if (!key || !id || *id <= 0 || *id > 0xFFFF) return std::nullopt;
    Accelerator entry{*key, static_cast<WORD>(*id)};
    for (std::size_t i = 2; i < line.size(); ++i) {
        const std::string& word = line[i].text;
        if (line[i].quoted) return std::nullopt;
        if (word == "SHIFT") entry.shift = true;
        else if (word == "CONTROL") entry.control = true;
        else if (word == "ALT") entry.alt = true;
        else return std::nullopt;
    }
    return entry;
}

}  // namespace

// One entry that does not parse rejects the whole resource. A failure is not remembered, so a
// later call tries again; only a finished table gets a handle.
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    // A resource is loaded once: later loads share its table.
    static auto* loaded = new std::unordered_map<WORD, HACCEL>;
    WORD id = platform::ResourceNumber(name);
    if (auto it = loaded->find(id); it != loaded->end()) return it->second;
    auto text = platform::FindResource(platform::ResourceType::Accelerators, id);
    if (!text) return 0;
    auto lines = resource_text::Tokenize(*text);
    if (!lines) return 0;
    std::vector<Accelerator> table;
    for (const auto& line : *lines) {
        auto entry = ParseEntry(line);
        if (!entry) return 0;
        table.push_back(*entry);
    }
    HACCEL handle = platform::NewHandle(platform::HandleKind::Accelerators);
    if (handle == 0) return 0;
    Tables()[handle] = std::move(table);
    (*loaded)[id] = handle;
    return handle;
}

// Returns 1 once a matching entry has sent its command, whatever the window answered, and 0 when
// the message was not used up here.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    auto it = Tables().find(table);
    if (it == Tables().end() || platform::FindWindow(hwnd) == nullptr) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    for (const Accelerator& entry : it->second) {
        // Modifiers must match both ways: an entry for O with CONTROL is passed over while Shift
        // is down too. The first match in resource order wins.
        if (entry.key != msg->wParam || entry.shift != shift || entry.control != control || entry.alt != alt) continue;
        // The 1 in the high word of lParam marks the command as an accelerator's, as in 16-bit
        // Windows.
        SendMessage(hwnd, WM_COMMAND, entry.id, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
