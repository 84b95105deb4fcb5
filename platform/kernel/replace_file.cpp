// A file replaced in one step: a temporary file beside it, one rename.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kernel/ini_document.h"

namespace kernel_internal {
namespace {

constexpr char kTempPrefix[] = ".zoetrix-ini-";

std::string RandomName() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bits[8] = {};
    if (::getrandom(bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bits));
        for (unsigned char& b : bits) b = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u);
    }
    std::string name = kTempPrefix;
    for (unsigned char b : bits) name += kDigits[b % (sizeof kDigits - 1)];
    return name;
}

// A temporary file is held locked (flock) by the save that writes it, from before it has a
// name until it is renamed; one that can be locked belongs to a save that was killed.
void RemoveStaleTemps(int dir) {
    int listing = ::dup(dir);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (d == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) != 0) continue;
        int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlinkat(dir, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// An unnamed file in `dir` where the system has them, else a named one; locked either way.
// `name` is empty for an unnamed one.
int CreateTemp(int dir, std::string& name) {
    name.clear();
    int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        for (int tries = 0; tries < 16 && fd < 0; ++tries) {
            name = RandomName();
            fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return -1;
    }
    ::flock(fd, LOCK_EX);
    return fd;
}

// Gives the unnamed file `fd` a temporary name in `dir`.
bool NameTemp(int fd, int dir, std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 16; ++tries) {
        name = RandomName();
        if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        // Without /proc; this needs the right to open files by handle.
        if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& fill) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return false;
    struct stat old {};
    mode_t mode = 0644;
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Read-only, for everyone or for us: the save is skipped as a write to it would fail.
        if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
        mode = old.st_mode & 07777;
    } else if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    RemoveStaleTemps(dir);
    std::string name;
    int fd = CreateTemp(dir, name);
    bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && fill(fd) && ::fsync(fd) == 0;
    ok = ok && (!name.empty() || NameTemp(fd, dir, name));
    ok = ok && ::renameat(dir, name.c_str(), dir, base.c_str()) == 0;
    if (!ok && !name.empty()) ::unlinkat(dir, name.c_str(), 0);
    if (fd >= 0) ::close(fd);
    if (ok) ::fsync(dir);
    ::close(dir);
    return ok;
}

}  // namespace kernel_internal
