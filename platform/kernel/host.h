// The operating system's calls that the rest of the platform and the program's entry make,
// gathered here so that only the kernel (and the Qt backend) speaks POSIX.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win16.h"

namespace platform {

// Milliseconds of CLOCK_MONOTONIC, wrapping at 2^32.
DWORD MonotonicTickCount();
// Sleeps for `ms` milliseconds.
void SleepMilliseconds(DWORD ms);

}  // namespace platform

namespace host {

// Whether path names a regular file (links followed).
bool IsRegularFile(const std::string& path);
// Which executable file this process runs (device, inode, size and time of change); empty
// when that cannot be told. Two runs of the same file give the same text.
std::string ExecutableIdentity();
std::string UserId();

// Makes the folder (0700) when it is missing; true when it is a real folder, not a link, of
// this user and closed to everyone else.
bool PrivateFolder(const std::string& path);

// A lock file of this user, opened (made 0600 when missing) without following a link; -1 when
// it cannot be had or is not a regular file of ours.
int OpenLockFile(const std::string& path);
// An exclusive lock if nobody holds one, without waiting; true when had.
bool TryLockExclusive(int lock);
// A shared lock, waiting for it (over an exclusive one of our own it is a downgrade).
void LockShared(int lock);
void CloseLock(int lock);

// The whole of a regular file of this user that nobody else may read or write, not reached
// through a link and of at most maxSize bytes; nothing otherwise.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t maxSize);
// Replaces path by a 0600 file holding text, through path + ".new" and a rename.
bool WritePrivateFile(const std::string& path, const std::string& text);

}  // namespace host
