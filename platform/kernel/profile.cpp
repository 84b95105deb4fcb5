/*
 * Reads and writes single INI values, with an optional batch per file that holds writes back. A
 * read asks the batch first and the file second. A write changes an edit already held, joins an
 * open batch, or goes straight to the file. Batches() is the state they share: BeginProfileBatch
 * adds an entry, and the EndProfileBatch that matches the outermost begin removes it and writes
 * its edits in one go.
 */
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/ini_document.h"
#include "platform/win16.h"

namespace {

// Writes held for one settings file until its batch ends.
struct Batch {
    // Compared byte for byte, so "a.ini" and "./a.ini" would be two batches.
    std::string path;
    int depth = 0;
    std::vector<kernel_internal::IniEdit> edits;
};

std::vector<Batch>& Batches() {
    static std::vector<Batch> batches;
    return batches;
}

// The pointer leads into the vector: adding or erasing a batch makes it invalid.
Batch* FindBatch(LPCSTR path) {
    for (Batch& b : Batches()) {
        if (b.path == path) return &b;
    }
    return nullptr;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char may hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

kernel_internal::IniEdit* PendingEdit(LPCSTR path, LPCSTR section, LPCSTR key) {
    Batch* batch = FindBatch(path);
    if (batch == nullptr) return nullptr;
    for (auto& e : batch->edits) {
        if (SameName(e.section, section) && SameName(e.key, key)) return &e;
    }
    return nullptr;
}

// What a read sees: a write still held in a batch, else the file.
std::optional<std::string> Value(LPCSTR section, LPCSTR key, LPCSTR path) {
    // A held removal has no value, so the key reads as missing even while the file still has it.
    if (const auto* pending = PendingEdit(path, section, key)) return pending->value;
    return kernel_internal::ReadIniValue(path, section, key);
}

}  // namespace

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path) {
    auto fallback = static_cast<UINT>(defaultValue);
    if (section == nullptr || key == nullptr || path == nullptr) return fallback;
    auto value = Value(section, key, path);
    if (!value || value->empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    // Parsing stops at the first character that is no digit: "12abc" gives 12, "abc" the fallback.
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
        value = Value(section, key, path);
    const char* text = value ? value->c_str() : defaultValue != nullptr ? defaultValue : "";
    // With size 5, "volume" is cut to "volu" and the terminator takes the fifth byte.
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
    // The reader ends a key at the first '=', and a ']' could end the section name early, so such
    // names would not be found again.
    if (!OneLine(section) || !OneLine(key) || !OneLine(text) || std::strchr(section, ']') != nullptr ||
        std::strchr(key, '=') != nullptr)
        return FALSE;
    std::optional<std::string> value;
    if (text != nullptr) value = text;
    // Keeps one edit per key in a batch. With two, EditIniFile would put the first into the
    // existing line and append the second as a new key, and reads would find the older value.
    if (auto* pending = PendingEdit(path, section, key)) {
        pending->value = value;
        return TRUE;
    }
    if (Batch* batch = FindBatch(path)) {
        batch->edits.push_back({section, key, value});
        // Means held, not written: a failed write shows only in the result of EndProfileBatch.
        return TRUE;
    }
    return kernel_internal::EditIniFile(path, {{section, key, value}}) ? TRUE : FALSE;
}

void BeginProfileBatch(LPCSTR path) {
    if (path == nullptr || path[0] == '\0') return;
    Batch* batch = FindBatch(path);
    if (batch == nullptr) {
        batch = &Batches().emplace_back();
        batch->path = path;
    }
    ++batch->depth;
}

BOOL EndProfileBatch(LPCSTR path) {
    Batch* batch = path != nullptr ? FindBatch(path) : nullptr;
    if (batch == nullptr) return FALSE;
    if (--batch->depth > 0) return TRUE;
    // Edits and path are taken out first, because the erase below leaves `batch` dangling.
    std::vector<kernel_internal::IniEdit> edits = std::move(batch->edits);
    std::string file = batch->path;
    Batches().erase(Batches().begin() + (batch - Batches().data()));
    // A batch without edits succeeds and leaves the file untouched.
    return edits.empty() || kernel_internal::EditIniFile(file, edits) ? TRUE : FALSE;
}
