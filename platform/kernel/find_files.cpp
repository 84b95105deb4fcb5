/*
 * Lists the entries of one folder that match a wildcard, through the _findfirst, _findnext and
 * _findclose calls. Each search is an open directory stream with its pattern, kept in a table
 * under a handle. The first call opens the stream and returns the first match, later calls read on
 * from there, and the stream stays open until End closes it.
 */
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/handles.h"

namespace {

struct Search {
    DIR* dir = nullptr;
    std::string pattern;
};

std::unordered_map<HANDLE, Search>& Searches() {
    // Never destroyed, so searches can still be closed while statics are being torn down.
    static auto* searches = new std::unordered_map<HANDLE, Search>;
    return *searches;
}

Search* Find(std::intptr_t handle) {
    // The range is checked before the cast, so that a wide value is not cut down to some other
    // handle.
    if (handle <= 0 || handle > 0xFFFF) return nullptr;
    auto h = static_cast<HANDLE>(handle);
    if (platform::KindOf(h) != platform::HandleKind::FolderSearch) return nullptr;
    auto it = Searches().find(h);
    return it == Searches().end() ? nullptr : &it->second;
}

unsigned Attributes(DIR* dir, const dirent* entry) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        // Links are followed, as opening the name would follow them.
        struct stat st {};
        // A link whose target is gone fails here and is reported as a system entry, as are devices
        // and sockets.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) return _A_SYSTEM;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    return type == DT_DIR ? _A_SUBDIR : type == DT_REG ? 0 : _A_SYSTEM;
}

// The next matching entry into `data`; false at the end of the folder.
bool Advance(Search& search, _finddata_t* data) {
    while (const dirent* entry = ::readdir(search.dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // FNM_PERIOD keeps a leading dot from matching a wildcard: "*" passes over ".hidden",
        // while ".*" finds it.
        if (::fnmatch(search.pattern.c_str(), name, FNM_PERIOD) != 0) continue;
        std::size_t length = std::strlen(name);
        if (length >= sizeof data->name) continue;  // longer than any name the system allows
        std::memcpy(data->name, name, length + 1);
        data->attrib = Attributes(search.dir, entry);
        return true;
    }
    return false;
}

void End(HANDLE h) {
    auto it = Searches().find(h);
    if (it == Searches().end()) return;
    ::closedir(it->second.dir);
    Searches().erase(it);
    platform::ReleaseHandle(h);
}

}  // namespace

std::intptr_t _findfirst(const char* spec, _finddata_t* data) {
    if (spec == nullptr || data == nullptr || spec[0] == '\0') return -1;
    const char* slash = std::strrchr(spec, '/');
    std::string folder = slash == nullptr ? "." : slash == spec ? "/" : std::string(spec, slash);
    Search search;
    search.pattern = slash == nullptr ? spec : slash + 1;
    if (search.pattern.empty()) return -1;
    search.dir = ::opendir(folder.c_str());
    if (search.dir == nullptr) return -1;
    HANDLE h = platform::NewHandle(platform::HandleKind::FolderSearch);
    if (h == 0) {
        ::closedir(search.dir);
        return -1;
    }
    Search& kept = Searches()[h] = std::move(search);
    // With no match the caller gets no handle to close, so the search is ended here.
    if (!Advance(kept, data)) {
        End(h);
        return -1;
    }
    return h;
}

// Returns -1 at the end of the folder too, and the handle still needs _findclose.
int _findnext(std::intptr_t handle, _finddata_t* data) {
    Search* search = Find(handle);
    if (search == nullptr || data == nullptr) return -1;
    return Advance(*search, data) ? 0 : -1;
}

int _findclose(std::intptr_t handle) {
    if (Find(handle) == nullptr) return -1;
    End(static_cast<HANDLE>(handle));
    return 0;
}

namespace kernel_testing {
int OpenSearches() { return static_cast<int>(Searches().size()); }
}  // namespace kernel_testing
