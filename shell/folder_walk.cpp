#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

// A folder holding more names than this is walked as if it held only the first ones listed,
// so that one key press stays within a fraction of a second and a few megabytes.
constexpr std::size_t kMaxNames = 200000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Compares the digit runs that start at a and b by their values, however long they are, and
// moves both past their runs.
int CompareNumbers(const char*& a, const char*& b) {
    while (*a == '0') ++a;
    while (*b == '0') ++b;
    const char* endA = a;
    const char* endB = b;
    while (IsDigit(*endA)) ++endA;
    while (IsDigit(*endB)) ++endB;
    int result = 0;
    if (endA - a != endB - b) result = endA - a < endB - b ? -1 : 1;
    else if (int c = std::strncmp(a, b, static_cast<std::size_t>(endA - a)); c != 0) result = c < 0 ? -1 : 1;
    a = endA;
    b = endB;
    return result;
}

// The folder part of `path` with its slash ("" for a name in the current folder).
std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? std::string() : std::string(path, slash + 1);
}

// The names of the folder's files (not its sub-folders) whose full paths fit a path buffer.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    _finddata_t entry{};
    std::intptr_t search = _findfirst((folder + "*").c_str(), &entry);
    if (search == -1) return names;
    do {
        if ((entry.attrib & _A_SUBDIR) != 0) continue;
        if (folder.size() + std::strlen(entry.name) >= static_cast<std::size_t>(kPathSize)) continue;
        names.emplace_back(entry.name);
    } while (names.size() < kMaxNames && _findnext(search, &entry) == 0);
    _findclose(search);
    return names;
}

}  // namespace

int NaturalCompare(const char* a, const char* b) {
    const char* x = a;
    const char* y = b;
    while (*x != '\0' && *y != '\0') {
        if (IsDigit(*x) && IsDigit(*y)) {
            if (int c = CompareNumbers(x, y); c != 0) return c;
            continue;
        }
        if (Folded(*x) != Folded(*y)) return Folded(*x) < Folded(*y) ? -1 : 1;
        ++x;
        ++y;
    }
    if (*x != '\0' || *y != '\0') return *x != '\0' ? 1 : -1;
    // Names that differ only in case or leading zeros still need an order of their own.
    int c = std::strcmp(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

BOOL FindFolderFlic(const char* current, int step, char* found) {
    if (current == nullptr || current[0] == '\0' || step == 0) return FALSE;
    std::string folder = FolderOf(current);
    std::string own = current + folder.size();
    if (own.empty()) return FALSE;
    std::vector<std::string> names = FileNames(folder);
    if (names.empty()) return FALSE;
    auto less = [](const std::string& a, const std::string& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; };
    std::sort(names.begin(), names.end(), less);
    // Starting beside the current name (which may be gone by now), round to the current file
    // itself, headers are read only until a FLIC file turns up.
    const std::size_t n = names.size();
    std::size_t start = step > 0 ? static_cast<std::size_t>(std::upper_bound(names.begin(), names.end(), own, less) - names.begin())
                                 : static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), own, less) - names.begin());
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = step > 0 ? (start + i) % n : (start + n - 1 - i) % n;
        std::string path = folder + names[at];
        if (IsFlic(path.c_str())) {
            std::memcpy(found, path.c_str(), path.size() + 1);
            return TRUE;
        }
    }
    return FALSE;
}
