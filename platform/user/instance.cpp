#include "platform/user/instance.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/handles.h"
#include "platform/kernel/host.h"

namespace platform {
namespace {

std::string& Folder() {
    static auto* folder = new std::string;
    return *folder;
}

std::string BaseFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/zoetrix";
    return "/tmp/zoetrix-" + host::UserId();
}

// Copies of one executable file count each other; another build of the program is another
// program, whose classes this one could not use.
std::string ExecutableTag() {
    std::string identity = host::ExecutableIdentity();
    if (identity.empty()) return "unknown";
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(identity));
    return tag;
}

}  // namespace

ProgramInstance StartProgramInstance() {
    ProgramInstance result;
    result.instance = NewHandle(HandleKind::Instance);
    Folder().clear();
    std::string base = BaseFolderPath();
    std::string folder = base + "/" + ExecutableTag();
    if (!host::PrivateFolder(base) || !host::PrivateFolder(folder) ||
        (result.lockFile = host::OpenLockFile(folder + "/instances.lock")) < 0)
        return result;
    Folder() = folder;
    // Every running copy holds the lock shared: an exclusive one is had only by the first.
    bool first = host::TryLockExclusive(result.lockFile);
    host::LockShared(result.lockFile);
    // The other copy's handle means nothing here; it only has to be non-zero.
    if (!first) result.previous = NewHandle(HandleKind::Instance);
    return result;
}

void EndProgramInstance(ProgramInstance& instance) {
    host::CloseLock(instance.lockFile);
    instance.lockFile = -1;
}

const std::string& InstanceFolder() { return Folder(); }

}  // namespace platform
