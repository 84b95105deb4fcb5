// Ours, not Windows': a file put in place of another in one step, written a piece at a time.
// Settings, GIF export and every other export write through it. Included by kernel.h.
//
//   ReplacedFile out;
//   if (!out.Begin(path)) ...;            // nothing was touched
//   while (...) if (!out.Write(bytes, n)) ...;
//   if (!out.Commit()) ...;               // path is the old file or the new one, never half
//
// Begin makes a temporary file in path's folder; Commit syncs it and renames it over path.
// Until then readers of path see the old file, and a cancelled, failed or killed write leaves
// the old file as it was. Where the system has them the temporary file has no name until the
// rename, so a killed write leaves nothing; elsewhere it is a hidden ".zoetrix-new-*" file that
// its writer holds locked, and the next Begin in that folder removes any such file nobody holds.
//
// The new file gets the old one's permissions when it replaces one, otherwise those a new file
// gets (0666 less the process's umask, which is never changed). A read-only path (no write bit,
// or not writable by us) is refused by Begin and left as it is. A link at path is replaced by
// the file, with the permissions of the file it pointed to.
#pragma once

#include <cstddef>
#include <string>

class ReplacedFile {
public:
    ReplacedFile() = default;
    ~ReplacedFile() { Discard(); }  // an uncommitted file is discarded
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Starts replacing `path` (an earlier unfinished replacement is discarded first). False
    // when path is read-only, names no file in a folder (empty, or ends in '/'), or the folder
    // cannot take a new file.
    bool Begin(const std::string& path);
    // Appends `size` bytes. False on a write error (disk full...): later writes fail too and
    // Commit then discards.
    bool Write(const void* bytes, std::size_t size);
    // Puts the file written in place of path. False on any error, the temporary file removed and
    // path left as it was. Afterwards the object can Begin again.
    bool Commit();
    // Removes the temporary file and leaves path as it was. Safe at any time.
    void Discard();

    bool Active() const { return fd_ >= 0; }  // between Begin and Commit or Discard
    std::size_t Written() const { return written_; }  // bytes appended since Begin

private:
    bool Flush();

    int fd_ = -1;  // the temporary file, locked
    int dir_ = -1;  // path's folder
    std::string base_;  // path's last component
    std::string name_;  // the temporary file's name in dir_; empty while it has none
    std::string buffer_;
    std::size_t written_ = 0;
    bool failed_ = false;
};
