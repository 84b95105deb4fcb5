/*
 * Turns POSIX clock, file and flock calls into plain results: a failure comes back as false, -1,
 * an empty string or nullopt. Folders, lock files and private files being read must belong to the
 * effective user. A lock is a descriptor: OpenLockFile yields it, TryLockExclusive and LockShared
 * act on it, and CloseLock ends its use.
 */
#include "platform/kernel/host.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

DWORD MonotonicTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and cut to 32 only on return: at 4294967 s and 296 ms the result is 0
    // again.
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<DWORD>(ms);
}

void SleepMilliseconds(DWORD ms) {
    // nanosleep refuses a nanosecond part of a full second or more, so 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // An interrupted sleep leaves the remaining time in `left`, so a signal does not restart the
    // whole wait.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform

static_assert(_MAX_PATH == PATH_MAX);

char* _getcwd(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    return ::getcwd(buffer, static_cast<std::size_t>(size));
}

namespace host {
namespace {

bool Ours(const struct stat& info) { return info.st_uid == geteuid(); }

}  // namespace

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ExecutableIdentity() {
    struct stat info {};
    if (stat("/proc/self/exe", &info) != 0) return {};
    // The separators keep neighbouring numbers apart: 1 and 23 must not read like 12 and 3.
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) +
           ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
}

std::string UserId() { return std::to_string(geteuid()); }

bool PrivateFolder(const std::string& path) {
    // A folder that already exists goes through the same checks as a new one.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && Ours(info) && (info.st_mode & 077) == 0;
}

int OpenLockFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    // Checks the descriptor, not the path, so the answer is about the file really opened.
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !Ours(info))) {
        close(fd);
        return -1;
    }
    return fd;
}

bool TryLockExclusive(int lock) { return flock(lock, LOCK_EX | LOCK_NB) == 0; }

void LockShared(int lock) {
    while (flock(lock, LOCK_SH) != 0 && errno == EINTR) {
    }
}

void CloseLock(int lock) {
    if (lock >= 0) close(lock);
}

std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t maxSize) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    bool trusted = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Ours(info) && (info.st_mode & 077) == 0 &&
                   static_cast<std::size_t>(info.st_size) <= maxSize;
    std::string text(trusted ? static_cast<std::size_t>(info.st_size) : 0, '\0');
    // An empty file counts as complete: it gives an empty string, not nullopt.
    bool complete = trusted && read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!complete) return std::nullopt;
    return text;
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
    // Being in the same folder keeps the rename within one file system.
    std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace host
