#include "platform/kernel/replaced_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/kernel/kernel_testing.h"

namespace {

constexpr char kTempPrefix[] = ".zoetrix-new-";
// What earlier versions called the settings' temporary files; theirs were locked the same way.
constexpr char kOldTempPrefix[] = ".zoetrix-ini-";
constexpr std::size_t kBufferSize = 1 << 16;

bool namedTemporaries = false;

bool HasPrefix(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

std::string RandomName() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bits[10] = {};
    if (::getrandom(bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bits));
        for (unsigned char& b : bits) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    }
    std::string name = kTempPrefix;
    for (unsigned char b : bits) name += kDigits[b % (sizeof kDigits - 1)];
    return name;
}

// A temporary file is held locked (flock) by the write that makes it, from before it has a
// name until it is renamed; one that can be locked belongs to a write that was killed.
void RemoveStaleTemps(int dir) {
    int listing = ::dup(dir);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (d == nullptr) {
        ::close(listing);
        return;
    }
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        if (!HasPrefix(e->d_name, kTempPrefix) && !HasPrefix(e->d_name, kOldTempPrefix)) continue;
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
// `mode` is given at creation, so the umask applies to it as to any new file.
int CreateTemp(int dir, mode_t mode, std::string& name) {
    name.clear();
    int fd = namedTemporaries ? -1 : ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        for (int tries = 0; tries < 16 && fd < 0; ++tries) {
            name = RandomName();
            fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            name.clear();
            return -1;
        }
    }
    ::flock(fd, LOCK_EX);
    // A named file is unlocked for a moment after it is made: another writer's clean-up may
    // have taken it for stale and removed it meanwhile.
    struct stat held {}, named {};
    if (!name.empty() && (::fstat(fd, &held) != 0 || ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                          held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
        ::close(fd);
        name.clear();
        return -1;
    }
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

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace kernel_testing {
void UseNamedTemporaries(bool named) { namedTemporaries = named; }
}  // namespace kernel_testing

bool ReplacedFile::Begin(const std::string& path) {
    Discard();
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") return false;
    struct stat old {};
    mode_t mode = 0666;
    bool replacing = false;
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Read-only, for everyone or for us: the write would fail, so it is not made.
        if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
        replacing = true;
    } else if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        replacing = true;
    }
    if (replacing) mode = old.st_mode & 07777;
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    RemoveStaleTemps(dir);
    std::string name;
    // Made with the mode it keeps (less the umask), so it is never open to more than the old
    // file; then given the old file's exact mode.
    int fd = CreateTemp(dir, mode, name);
    if (fd < 0 || (replacing && ::fchmod(fd, mode) != 0)) {
        if (!name.empty()) ::unlinkat(dir, name.c_str(), 0);
        if (fd >= 0) ::close(fd);
        ::close(dir);
        return false;
    }
    fd_ = fd;
    dir_ = dir;
    base_ = base;
    name_ = name;
    buffer_.reserve(kBufferSize);
    written_ = 0;
    failed_ = false;
    return true;
}

bool ReplacedFile::Flush() {
    if (!failed_ && !buffer_.empty() && !WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool ReplacedFile::Write(const void* bytes, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* data = static_cast<const char*>(bytes);
    if (buffer_.size() + size > kBufferSize) {
        if (!Flush()) return false;
        if (size >= kBufferSize) {
            if (!WriteAll(fd_, data, size)) failed_ = true;
            if (!failed_) written_ += size;
            return !failed_;
        }
    }
    buffer_.append(data, size);
    written_ += size;
    return true;
}

bool ReplacedFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = Flush() && ::fsync(fd_) == 0;
    ok = ok && (!name_.empty() || NameTemp(fd_, dir_, name_));
    ok = ok && ::renameat(dir_, name_.c_str(), dir_, base_.c_str()) == 0;
    if (ok) {
        name_.clear();
        ::fsync(dir_);
    }
    Discard();
    return ok;
}

void ReplacedFile::Discard() {
    if (fd_ >= 0 && !name_.empty()) ::unlinkat(dir_, name_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    if (dir_ >= 0) ::close(dir_);
    fd_ = dir_ = -1;
    name_.clear();
    base_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    failed_ = false;
}
