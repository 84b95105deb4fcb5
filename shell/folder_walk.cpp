#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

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

// A name counts when it ends in a FLIC extension (any case) and is a regular file whose path
// fits a path buffer. Devices, FIFOs and other names are never opened.
bool Counts(const std::string& folder, const _finddata_t& entry) {
    if (entry.attrib != 0) return false;  // a folder, a device, a FIFO
    std::size_t length = std::strlen(entry.name);
    if (folder.size() + length >= static_cast<std::size_t>(kPathSize) || length < 4) return false;
    const char* dot = entry.name + length - 4;
    if (*dot != '.') return false;
    char ext[4] = {};
    for (int i = 0; i < 3; ++i) ext[i] = static_cast<char>(Folded(dot[1 + i]));
    for (const char* flic : {"fli", "flc", "flx", "flh", "flt", "cel"})
        if (std::memcmp(ext, flic, 3) == 0) return true;
    return false;
}

// The order a step tries names in: those after the current one (before it, stepping back), then
// round from the other end, the current name itself last.
struct WalkOrder {
    std::string own;
    bool forward;
    bool operator()(const std::string& a, const std::string& b) const {
        int ga = Group(a);
        int gb = Group(b);
        if (ga != gb) return ga < gb;
        int c = NaturalCompare(a.c_str(), b.c_str());
        return forward ? c < 0 : c > 0;
    }
    int Group(const std::string& name) const {
        int c = NaturalCompare(name.c_str(), own.c_str());
        return (forward ? c > 0 : c < 0) ? 0 : 1;
    }
};

constexpr std::size_t kFirstRound = 32;

// The first `room` counting names of the folder in walk order, past `after` when given, in that
// order. One pass over the folder, keeping only the best `room`: however many names the folder
// holds and whatever order it lists them in, the nearest ones are the ones kept.
std::vector<std::string> NearestNames(const std::string& folder, const WalkOrder& order, const std::string* after,
                                      std::size_t room) {
    std::vector<std::string> best;  // a heap whose top is the worst name kept
    _finddata_t entry{};
    std::intptr_t search = _findfirst((folder + "*.*").c_str(), &entry);
    if (search == -1) return best;
    std::string name;
    do {
        if (!Counts(folder, entry)) continue;
        name.assign(entry.name);
        if (after != nullptr && !order(*after, name)) continue;
        if (best.size() == room) {
            if (!order(name, best.front())) continue;
            std::pop_heap(best.begin(), best.end(), order);
            best.back() = name;
        } else {
            best.push_back(name);
        }
        std::push_heap(best.begin(), best.end(), order);
    } while (_findnext(search, &entry) == 0);
    _findclose(search);
    std::sort_heap(best.begin(), best.end(), order);
    return best;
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
    WalkOrder order{own, step > 0};
    // Round to the current file itself, the nearest names first; only FLIC files by name are
    // opened, and only until one of them is a FLIC. Most steps end in the first round.
    std::string after;
    for (std::size_t room = kFirstRound;; room *= 2) {
        std::vector<std::string> names = NearestNames(folder, order, after.empty() ? nullptr : &after, room);
        for (const std::string& name : names) {
            std::string path = folder + name;
            if (IsFlic(path.c_str())) {
                std::memcpy(found, path.c_str(), path.size() + 1);
                return TRUE;
            }
        }
        if (names.size() < room) return FALSE;
        after = names.back();
    }
}
