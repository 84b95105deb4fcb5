#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "platform/handles.h"

namespace {

long g_filesOpened = 0;

std::unordered_map<HANDLE, int>& Files() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* files = new std::unordered_map<HANDLE, int>;
    return *files;
}

int Descriptor(HFILE file) {
    HANDLE h = static_cast<HANDLE>(file);
    if (file <= 0 || platform::KindOf(h) != platform::HandleKind::File) return -1;
    auto it = Files().find(h);
    return it == Files().end() ? -1 : it->second;
}

long ReadFully(int fd, void* buffer, long count) {
    auto* out = static_cast<char*>(buffer);
    long done = 0;
    while (done < count) {
        ssize_t got = ::read(fd, out + done, static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (path == nullptr || mode != OF_READ) return HFILE_ERROR;
    // Without O_NONBLOCK a FIFO named like a file waits for a writer for good, and a device
    // may wait for its line; only a regular file goes on, read in the ordinary blocking way.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return HFILE_ERROR;
    struct stat st {};
    int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return HFILE_ERROR;
    }
    HANDLE h = platform::NewHandle(platform::HandleKind::File);
    if (h == 0) {
        ::close(fd);
        return HFILE_ERROR;
    }
    Files()[h] = fd;
    ++g_filesOpened;
    return static_cast<HFILE>(h);
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
    LONG got = _hread(file, buffer, count);
    return got < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(got);
}

LONG _hread(HFILE file, LPVOID buffer, LONG count) {
    int fd = Descriptor(file);
    if (fd < 0 || count < 0) return -1;
    return static_cast<LONG>(ReadFully(fd, buffer, count));
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    int fd = Descriptor(file);
    if (fd < 0) return -1;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return -1;
    off_t pos = ::lseek(fd, offset, whence);
    // Positions past 2 GB cannot be told to the caller in a LONG.
    if (pos < 0 || pos > 0x7FFFFFFF) return -1;
    return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE file) {
    int fd = Descriptor(file);
    if (fd < 0) return HFILE_ERROR;
    ::close(fd);
    Files().erase(static_cast<HANDLE>(file));
    platform::ReleaseHandle(static_cast<HANDLE>(file));
    return 0;
}

namespace kernel_testing {
int OpenFiles() { return static_cast<int>(Files().size()); }
long FilesOpened() { return g_filesOpened; }
}  // namespace kernel_testing
