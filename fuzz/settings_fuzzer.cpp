// The settings reader and writer on arbitrary file contents.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id keeps fuzzers running in parallel from overwriting each other's file.
    static const std::string path = "/tmp/zoetrix-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // These results are ignored, since arbitrary contents have no expected value; the calls only
    // have to return.
    for (const char* key : {"X", "Y", "SizeX", "SizeY"}) GetPrivateProfileInt("Position", key, -32768, path.c_str());
    GetPrivateProfileInt("Attributes", "Top", 0, path.c_str());
    // The recent files' names, read as the program reads them: cut to the buffer, always ended.
    char name[257];
    for (const char* key : {"File1", "File8"}) {
        int length = GetPrivateProfileString("Recent", key, "", name, sizeof name, path.c_str());
        // The length excludes the terminator, so it can be at most 256 in this buffer of 257, with
        // the null right at that index.
        if (length < 0 || length >= static_cast<int>(sizeof name) || name[length] != '\0') __builtin_trap();
    }
    // From here on known values are written over the arbitrary contents and must read back,
    // whatever the file held before.
    WritePrivateProfileString("Recent", "File1", "/a b/c.flc", path.c_str());
    GetPrivateProfileString("Recent", "File1", "", name, sizeof name, path.c_str());
    if (std::string(name) != "/a b/c.flc") __builtin_trap();
    WritePrivateProfileString("Position", "X", "12", path.c_str());
    // The batch mixes two writes with a removal, as a null value deletes the key. X was written
    // before it and has to survive it.
    BeginProfileBatch(path.c_str());
    WritePrivateProfileString("Attributes", "Title", "0", path.c_str());
    WritePrivateProfileString("Recent", "File1", nullptr, path.c_str());
    WritePrivateProfileString("Position", "Y", "-7", path.c_str());
    EndProfileBatch(path.c_str());
    if (GetPrivateProfileInt("Position", "X", 0, path.c_str()) != 12) __builtin_trap();
    // A negative number comes back as its unsigned 16-bit pattern: 65536 - 7 = 65529, which is
    // 0xFFF9.
    if (GetPrivateProfileInt("Position", "Y", 0, path.c_str()) != 0xFFF9) __builtin_trap();
    // The default of 1 differs from the stored 0, so a lost write cannot pass for a good one.
    if (GetPrivateProfileInt("Attributes", "Title", 1, path.c_str()) != 0) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
