#include "platform/kernel/ini_document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/kernel/replaced_file.h"

namespace kernel_internal {
namespace {

// Longer lines are never headers or keys of this program; they are only copied.
constexpr std::size_t kMaxUsableLine = 4096;
constexpr std::size_t kBlock = 1 << 16;

// One line of a file: its first byte, the end of its text (before "\r\n" or "\n") and the
// first byte of the next line. `text` is held only for short lines without NUL bytes, the
// only ones that can be section headers or keys.
struct Line {
    std::int64_t start = 0, textEnd = 0, end = 0;
    bool usable = true;
    bool ended = false;  // by a line break, not by the end of the file
    std::string text;
};

std::string Trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a "[name]" line, which may end in a "; comment", or nothing. The name ends at the
// first ']' after which the line holds only blanks or a comment.
std::optional<std::string> SectionName(const Line& line) {
    if (!line.usable) return std::nullopt;
    std::string t = Trim(line.text);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    for (auto close = t.find(']'); close != std::string::npos; close = t.find(']', close + 1)) {
        auto after = t.find_first_not_of(" \t", close + 1);
        if (after == std::string::npos || t[after] == ';') return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// The key of a "key=value" line that is not a comment, or nothing.
std::optional<std::string> KeyName(const Line& line) {
    if (!line.usable) return std::nullopt;
    auto eq = line.text.find('=');
    std::string t = Trim(line.text);
    if (eq == std::string::npos || t.empty() || t[0] == ';') return std::nullopt;
    return Trim(line.text.substr(0, eq));
}

bool Blank(const Line& line) { return line.usable && Trim(line.text).empty(); }

// Calls `each` for every line of the open file up to `size` bytes, in order, until it returns
// false; false when a read fails.
bool ScanLines(int fd, std::int64_t size, const std::function<bool(const Line&)>& each) {
    std::string block(kBlock, '\0');
    Line line;
    char last = '\0';  // the line's last byte so far
    std::int64_t pos = 0;
    auto add = [&](const char* p, std::size_t n) {
        if (n == 0) return;
        if (line.usable && std::memchr(p, '\0', n) != nullptr) line.usable = false;
        if (line.usable && line.text.size() + n > kMaxUsableLine) line.usable = false;
        if (line.usable) line.text.append(p, n);
        else line.text.clear();
        last = p[n - 1];
    };
    auto finish = [&](std::int64_t at, bool ended) {
        bool cr = last == '\r' && at > line.start;
        line.textEnd = at - (cr ? 1 : 0);
        line.end = at + (ended ? 1 : 0);
        line.ended = ended;
        if (cr && line.usable) line.text.pop_back();
        bool more = each(line);
        line = Line{};
        line.start = at + 1;
        last = '\0';
        return more;
    };
    while (pos < size) {
        ssize_t n = ::pread(fd, block.data(), static_cast<std::size_t>(std::min<std::int64_t>(kBlock, size - pos)), pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        std::size_t i = 0, got = static_cast<std::size_t>(n);
        while (i < got) {
            const char* nl = static_cast<const char*>(std::memchr(block.data() + i, '\n', got - i));
            std::size_t stop = nl != nullptr ? static_cast<std::size_t>(nl - block.data()) : got;
            add(block.data() + i, stop - i);
            if (nl == nullptr) break;
            if (!finish(pos + static_cast<std::int64_t>(stop), true)) return true;
            i = stop + 1;
        }
        pos += n;
    }
    if (pos > line.start) finish(pos, false);
    return true;
}

// The open settings file, read-only; -1 when there is none to read (missing, or not a plain
// file: a folder, a device, a pipe). `exists` tells a missing file from one that is there.
int OpenForReading(const std::string& path, std::int64_t& size, bool& exists) {
    exists = false;
    size = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        exists = errno != ENOENT && errno != ENOTDIR;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    exists = true;
    size = st.st_size;
    return fd;
}

// A part of the old file replaced: bytes [at, skipTo) give way to `text`.
struct Splice {
    std::int64_t at, skipTo;
    std::string text;
};

// What the edits change in the file, found in one pass over its lines.
class EditPlan {
public:
    explicit EditPlan(const std::vector<IniEdit>& edits) {
        for (const IniEdit& e : edits) {
            auto s = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& x) { return SameName(x.name, e.section); });
            if (s == sections_.end()) {
                s = sections_.insert(sections_.end(), Section{});
                s->name = e.section;
            }
            s->edits.push_back(&e);
            s->done.push_back(false);
        }
    }

    void See(const Line& line) {
        anyLine_ = true;
        lastBlank_ = Blank(line);
        lastEnded_ = line.ended;
        if (auto name = SectionName(line)) {
            current_ = nullptr;
            for (Section& s : sections_) {
                if (!s.seen && SameName(s.name, *name)) {
                    s.seen = true;
                    current_ = &s;
                    s.insertAt = line.end;
                    s.breakFirst = !line.ended;
                    break;
                }
            }
            return;
        }
        if (current_ == nullptr) return;
        bool removed = false;
        if (auto key = KeyName(line)) {
            for (std::size_t i = 0; i < current_->edits.size(); ++i) {
                const IniEdit& e = *current_->edits[i];
                if (current_->done[i] || !SameName(e.key, *key)) continue;
                current_->done[i] = true;
                if (e.value) splices_.push_back({line.start, line.textEnd, e.key + "=" + *e.value});
                else splices_.push_back({line.start, line.end, ""});
                removed = !e.value;
                break;
            }
        }
        // New keys go after the section's last non-blank line, so a blank line before the
        // next section stays where it is.
        if (!removed && !Blank(line)) {
            current_->insertAt = line.end;
            current_->breakFirst = !line.ended;
        }
    }

    // The splices in file order, new sections appended at `size`.
    std::vector<Splice> Finish(std::int64_t size) {
        std::string appended;
        bool lastBlank = !anyLine_ || lastBlank_;
        bool needBreak = anyLine_ && !lastEnded_;
        for (Section& s : sections_) {
            std::string keys;
            for (std::size_t i = 0; i < s.edits.size(); ++i) {
                if (!s.done[i] && s.edits[i]->value) keys += s.edits[i]->key + "=" + *s.edits[i]->value + "\n";
            }
            if (keys.empty()) continue;
            if (s.seen) {
                splices_.push_back({s.insertAt, s.insertAt, (s.breakFirst ? "\n" : "") + keys});
                continue;
            }
            if (needBreak) appended += "\n";
            if (!lastBlank) appended += "\n";
            appended += "[" + s.name + "]\n" + keys;
            needBreak = false;
            lastBlank = false;
        }
        if (!appended.empty()) splices_.push_back({size, size, appended});
        std::stable_sort(splices_.begin(), splices_.end(), [](const Splice& a, const Splice& b) {
            return a.at != b.at ? a.at < b.at : a.skipTo < b.skipTo;
        });
        return std::move(splices_);
    }

private:
    struct Section {
        std::string name;
        std::vector<const IniEdit*> edits;
        std::vector<bool> done;
        bool seen = false;
        std::int64_t insertAt = 0;
        bool breakFirst = false;
    };
    std::vector<Section> sections_;
    Section* current_ = nullptr;
    std::vector<Splice> splices_;
    bool anyLine_ = false, lastBlank_ = false, lastEnded_ = false;
};

// Bytes [from, to) of the old file into `out`.
bool CopyRange(int in, ReplacedFile& out, std::int64_t from, std::int64_t to) {
    std::string block(kBlock, '\0');
    while (from < to) {
        ssize_t n = ::pread(in, block.data(), static_cast<std::size_t>(std::min<std::int64_t>(kBlock, to - from)), from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (!out.Write(block.data(), static_cast<std::size_t>(n))) return false;
        from += n;
    }
    return true;
}

// The settings file's folder, locked (flock) from before the file is read until it has been
// replaced, so that two programs saving into one file do not lose each other's keys. The file
// itself cannot carry the lock: each save puts a new file in its place. A holder that never
// lets go (a stopped process) delays a save by kLockWaitMs, then the save goes on without it.
class FolderLock {
public:
    explicit FolderLock(const std::string& path) {
        auto slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int waited = 0; fd_ >= 0 && waited < kLockWaitMs; ++waited) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) break;
            ::usleep(1000);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    static constexpr int kLockWaitMs = 2000;
    int fd_ = -1;
};

}  // namespace

std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section, const std::string& key) {
    std::int64_t size = 0;
    bool exists = false;
    int fd = OpenForReading(path, size, exists);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> value;
    bool inside = false, seen = false;
    ScanLines(fd, size, [&](const Line& line) {
        if (auto name = SectionName(line)) {
            if (inside) return false;  // only the first section of the name counts
            inside = !seen && SameName(*name, section);
            seen = seen || inside;
            return true;
        }
        if (!inside) return true;
        auto name = KeyName(line);
        if (!name || !SameName(*name, key)) return true;
        value = Trim(line.text.substr(line.text.find('=') + 1));
        return false;
    });
    ::close(fd);
    return value;
}

bool EditIniFile(const std::string& path, const std::vector<IniEdit>& edits) {
    FolderLock lock(path);
    std::int64_t size = 0;
    bool exists = false;
    int fd = OpenForReading(path, size, exists);
    // A plain file that cannot be read would lose its contents: it is not replaced.
    struct stat st {};
    if (fd < 0 && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return false;
    EditPlan plan(edits);
    if (fd >= 0 && !ScanLines(fd, size, [&](const Line& line) {
            plan.See(line);
            return true;
        })) {
        ::close(fd);
        return false;
    }
    std::vector<Splice> splices = plan.Finish(fd >= 0 ? size : 0);
    ReplacedFile out;
    bool ok = out.Begin(path);
    std::int64_t cursor = 0;
    for (const Splice& s : splices) {
        ok = ok && (fd < 0 || CopyRange(fd, out, cursor, s.at)) && out.Write(s.text.data(), s.text.size());
        cursor = s.skipTo;
    }
    ok = ok && (fd < 0 || CopyRange(fd, out, cursor, size)) && out.Commit();
    if (fd >= 0) ::close(fd);
    return ok;
}

}  // namespace kernel_internal
