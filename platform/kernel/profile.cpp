#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/ini_document.h"
#include "platform/win16.h"

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path) {
    auto fallback = static_cast<UINT>(defaultValue);
    if (section == nullptr || key == nullptr || path == nullptr) return fallback;
    auto value = kernel_internal::IniDocument::Load(path).Get(section, key);
    if (!value || value->empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(value->c_str(), &end, 10);
    // Damaged values read as missing ones.
    if (end == value->c_str() || errno == ERANGE) return fallback;
    return static_cast<UINT>(number);
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR path) {
    if (buffer == nullptr || size <= 0) return 0;
    std::optional<std::string> value;
    if (section != nullptr && key != nullptr && path != nullptr)
        value = kernel_internal::IniDocument::Load(path).Get(section, key);
    const char* text = value ? value->c_str() : defaultValue != nullptr ? defaultValue : "";
    std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

namespace {

// A line break inside a name or value would write lines of its own into the file.
bool OneLine(LPCSTR s) { return s == nullptr || std::strpbrk(s, "\r\n") == nullptr; }

}  // namespace

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR path) {
    if (section == nullptr || key == nullptr || path == nullptr || path[0] == '\0') return FALSE;
    if (!OneLine(section) || !OneLine(key) || !OneLine(text) || std::strchr(section, ']') != nullptr ||
        std::strchr(key, '=') != nullptr)
        return FALSE;
    auto doc = kernel_internal::IniDocument::Load(path);
    if (text == nullptr) doc.Remove(section, key);
    else doc.Set(section, key, text);
    return kernel_internal::ReplaceFile(path, doc.Text()) ? TRUE : FALSE;
}
