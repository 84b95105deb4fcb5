#include "platform/user/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/handles.h"

namespace platform {
namespace {

std::string& Folder() {
    static auto* folder = new std::string;
    return *folder;
}

std::string BaseFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/zoetrix";
    return "/tmp/zoetrix-" + std::to_string(geteuid());
}

// Copies of one executable file count each other; another build of the program is another
// program, whose classes this one could not use.
std::string ExecutableTag() {
    struct stat info {};
    if (stat("/proc/self/exe", &info) != 0) return "unknown";
    std::string identity = std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
                           std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
                           std::to_string(info.st_mtim.tv_nsec);
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(identity));
    return tag;
}

// Ours, a real folder (not a link) and closed to everyone else.
bool SafeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

int OpenLock(const std::string& folder) {
    std::string path = folder + "/instances.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ProgramInstance StartProgramInstance() {
    ProgramInstance result;
    result.instance = NewHandle(HandleKind::Instance);
    Folder().clear();
    std::string base = BaseFolderPath();
    std::string folder = base + "/" + ExecutableTag();
    if (!SafeFolder(base) || !SafeFolder(folder) || (result.lockFile = OpenLock(folder)) < 0) return result;
    Folder() = folder;
    // Every running copy holds the lock shared: an exclusive one is had only by the first.
    bool first = flock(result.lockFile, LOCK_EX | LOCK_NB) == 0;
    while (flock(result.lockFile, LOCK_SH) != 0 && errno == EINTR) {
    }
    // The other copy's handle means nothing here; it only has to be non-zero.
    if (!first) result.previous = NewHandle(HandleKind::Instance);
    return result;
}

void EndProgramInstance(ProgramInstance& instance) {
    if (instance.lockFile >= 0) close(instance.lockFile);
    instance.lockFile = -1;
}

const std::string& InstanceFolder() { return Folder(); }

}  // namespace platform
